// Voice corpus import speed and memory.
//
// Mailbox: 50 000 messages, about 200 MiB, shaped like real mail (see
// SampleMailbox.h), every fifth from the user, read and imported as a whole
// (read, filter, redact, store). Target: at least 50 MB/s, with the peak
// resident memory under the file's size (run it alone to see that peak:
// --benchmark_filter=BM_ImportMailbox). Python's mailbox package parses the
// same mailbox beside it; target: the import at ten times its speed or more
// (the counter import_speedup).
// Chat export: 200 000 messages in 10 channels and 2 000 day files.
//
// The inputs are generated once into a private temporary folder, which is
// removed at exit.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>

#include "VoiceEngine/ChatExportReader.h"
#include "VoiceEngine/CorpusStore.h"
#include "VoiceEngine/MailboxReader.h"
#include "SampleMailbox.h"

namespace fs = std::filesystem;
using namespace VoiceEngine;

namespace {

// VOICE_BENCH_MAIL_MIB scales the mailbox (messages in proportion), for
// example 2048 for a 2 GiB mailbox.
std::uintmax_t mailMiB() {
    const char* env = std::getenv("VOICE_BENCH_MAIL_MIB");
    const long v = env ? std::atol(env) : 0;
    return v > 0 ? static_cast<std::uintmax_t>(v) : 200;
}
const std::uintmax_t kMailTarget = mailMiB() << 20;
const int kMailMessages = static_cast<int>(50000 * mailMiB() / 200);
constexpr int kChatMessages = 200000;

const char* kWords[] = {"the", "plan", "we", "should", "meet", "next", "week", "about", "budget", "and", "I",
                        "think", "that", "it", "would", "be", "good", "to", "send", "report", "before", "Friday",
                        "team", "really", "work", "on", "this", "together", "soon", "because", "numbers", "look"};

std::string sentence(std::mt19937& rng, int words) {
    std::string s;
    for (int i = 0; i < words; ++i) {
        if (i) s += ' ';
        s += kWords[rng() % std::size(kWords)];
    }
    return s + ".";
}

struct Inputs {
    fs::path dir;
    fs::path mailbox;
    fs::path chat;
    Inputs() {
        std::string tmpl = (fs::temp_directory_path() / "voice-import-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        mailbox = dir / "mail.mbox";
        chat = dir / "chat";
        writeMailbox();
        writeChat();
    }
    ~Inputs() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void writeMailbox() {
        std::ofstream out(mailbox, std::ios::binary);
        BenchSamples::SampleMailbox::write(out, kMailTarget, kMailMessages);
    }

    void writeChat() {
        std::mt19937 rng(11);
        fs::create_directories(chat);
        std::ofstream(chat / "users.json") << "[{\"id\": \"U1\", \"name\": \"me\"}, {\"id\": \"U2\", \"name\": \"you\"}]";
        const int channels = 10, days = 200, perDay = kChatMessages / (channels * days);
        for (int c = 0; c < channels; ++c) {
            const fs::path folder = chat / ("channel-" + std::to_string(c));
            fs::create_directories(folder);
            for (int d = 0; d < days; ++d) {
                std::ofstream out(folder / ("2024-" + std::to_string(1000 + d) + ".json"));
                out << "[";
                for (int m = 0; m < perDay; ++m) {
                    out << (m ? ",\n" : "\n") << "{\"type\": \"message\", \"user\": \"" << (m % 3 ? "U2" : "U1")
                        << "\", \"text\": \"" << sentence(rng, 14) << " <@U2> &amp; <https://x.example/a?b=" << m
                        << "|link>\", \"ts\": \"" << 1700000000 + c * 100000 + d * 100 + m << ".000100\"}";
                }
                out << "\n]\n";
            }
        }
    }
};

Inputs& inputs() {
    static Inputs in;
    return in;
}

long peakRssKiB() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void report(benchmark::State& state, std::uintmax_t bytes, long rssBefore) {
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * static_cast<std::int64_t>(state.iterations()));
    state.counters["file_MiB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["peak_rss_MiB"] = static_cast<double>(peakRssKiB()) / 1024.0;
    state.counters["rss_growth_MiB"] = static_cast<double>(peakRssKiB() - rssBefore) / 1024.0;
}

void BM_ReadMailbox(benchmark::State& state) {
    const auto& in = inputs();
    const std::uintmax_t bytes = fs::file_size(in.mailbox);
    const long before = peakRssKiB();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto result = VoiceImporter::readMbox(in.mailbox, std::string(BenchSamples::SampleMailbox::kUser));
        rows = result.rows.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = static_cast<double>(rows);
    report(state, bytes, before);
}

// Seconds of the last whole mailbox import, for the comparison with Python.
double mailboxImportSeconds = 0;

void BM_ImportMailbox(benchmark::State& state) {
    const auto& in = inputs();
    const std::uintmax_t bytes = fs::file_size(in.mailbox);
    const long before = peakRssKiB();
    const VoiceCorpusStore store(in.dir / "corpus-mail");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto result = store.importMessages(in.mailbox, VoiceImportFormat::mbox,
                                           std::string(BenchSamples::SampleMailbox::kUser), {}, false);
        mailboxImportSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["read"] = static_cast<double>(result.report.reader.read);
        state.counters["no_text_part"] = static_cast<double>(result.report.reader.noTextPart);
        state.counters["kept"] = static_cast<double>(result.report.filters.kept);
        benchmark::DoNotOptimize(result);
    }
    report(state, bytes, before);
}

void BM_MailboxSenders(benchmark::State& state) {
    const auto& in = inputs();
    const std::uintmax_t bytes = fs::file_size(in.mailbox);
    const long before = peakRssKiB();
    for (auto _ : state) benchmark::DoNotOptimize(VoiceImporter::mboxSenders(in.mailbox));
    report(state, bytes, before);
}

std::uintmax_t folderBytes(const fs::path& dir) {
    std::uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

void BM_ImportChatExport(benchmark::State& state) {
    const auto& in = inputs();
    const std::uintmax_t bytes = folderBytes(in.chat);
    const long before = peakRssKiB();
    const VoiceCorpusStore store(in.dir / "corpus-chat");
    for (auto _ : state) {
        auto result = store.importMessages(in.chat, VoiceImportFormat::slackExport, std::string("me"), {}, false);
        state.counters["messages_seen"] = static_cast<double>(result.report.reader.messagesSeen);
        state.counters["kept"] = static_cast<double>(result.report.filters.kept);
        benchmark::DoNotOptimize(result);
    }
    report(state, bytes, before);
}

// Hostile mailboxes, each of one message from the user, written to a folder of
// their own. Each case runs at n and 4n so that the growth shows.
struct OneMessage {
    fs::path dir;
    fs::path mailbox;
    explicit OneMessage(const std::string& headersAndBody) {
        std::string tmpl = (fs::temp_directory_path() / "voice-import-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        mailbox = dir / "one.mbox";
        std::ofstream(mailbox, std::ios::binary) << "From me@example.com Tue Mar  5 09:04:09 2024\nFrom: me@example.com\n"
                                                 << headersAndBody;
    }
    ~OneMessage() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// An HTML message of n KiB of "<" (no ">" anywhere): its text is the whole of it.
void BM_HostileHtmlMessage(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0)) << 10;
    const OneMessage message("Content-Type: text/html\n\nhello there " + std::string(n, '<') + "\n");
    const long before = peakRssKiB();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(VoiceImporter::readMbox(message.mailbox, std::string("me@example.com")));
        } catch (const VoiceImportError&) {
        }
    }
    report(state, fs::file_size(message.mailbox), before);
}

// One message from the user of n MiB of plain text, imported whole: far past
// the longest message a row may hold, so that it is dropped for its length.
// Target: 1 GiB imports with a peak under 256 MiB.
void BM_LargeMessage(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0)) << 20;
    std::string tmpl = (fs::temp_directory_path() / "voice-import-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    const fs::path dir = tmpl;
    {
        std::mt19937 rng(5);
        std::string block;
        while (block.size() < (1u << 20)) block += sentence(rng, 12) + "\n";
        std::ofstream out(dir / "one.mbox", std::ios::binary);
        out << "From me@example.com Tue Mar  5 09:04:09 2024\nFrom: me@example.com\nSubject: Long\n"
            << "Content-Type: text/plain; charset=utf-8\n\n";
        for (std::size_t written = 0; written < n; written += block.size()) out << block;
    }
    const long before = peakRssKiB();
    const VoiceCorpusStore store(dir / "corpus");
    for (auto _ : state) {
        try {
            auto result = store.importMessages(dir / "one.mbox", VoiceImportFormat::mbox, std::string("me@example.com"), {},
                                               false);
            state.counters["length_dropped"] = static_cast<double>(result.report.filters.lengthDropped);
            benchmark::DoNotOptimize(result);
        } catch (const VoiceImportError&) {
            state.counters["refused"] = 1;
        }
    }
    report(state, fs::file_size(dir / "one.mbox"), before);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Python's mailbox package parsing the same mailbox (every message read into
// its email object), for comparison with the import above: import_speedup is
// Python's time over the import's; skipped without python3.
void BM_PythonMailboxParse(benchmark::State& state) {
    const auto& in = inputs();
    const std::uintmax_t bytes = fs::file_size(in.mailbox);
    const std::string command = "python3 -c 'import mailbox, sys\nfor m in mailbox.mbox(sys.argv[1]): pass' '" +
                                in.mailbox.string() + "' 2>/dev/null";
    if (std::system("python3 -c 'import mailbox' 2>/dev/null") != 0) {
        state.SkipWithError("python3 is not available");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("python3 failed");
            return;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    if (mailboxImportSeconds > 0) state.counters["import_speedup"] = seconds / mailboxImportSeconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * static_cast<std::int64_t>(state.iterations()));
    state.counters["file_MiB"] = static_cast<double>(bytes) / (1 << 20);
}

}  // namespace

BENCHMARK(BM_LargeMessage)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(256)->Arg(1024);
BENCHMARK(BM_HostileHtmlMessage)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1024)->Arg(4096);

BENCHMARK(BM_ReadMailbox)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MailboxSenders)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportMailbox)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PythonMailboxParse)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ImportChatExport)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
