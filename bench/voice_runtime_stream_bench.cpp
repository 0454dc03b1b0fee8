// A streamed chat of 100 000 tokens from the fake model server, read to its
// end. Reports tokens per second and how far the resident memory grew while
// reading (it should stay flat: lines are parsed as they arrive and only the
// reply's pieces are kept).

#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include "FakeOllamaServer.h"
#include "VoiceRuntime/OllamaClient.h"

namespace {

constexpr int tokenCount = 100'000;

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

struct Outcome {
    std::size_t tokens = 0;
    std::size_t contentBytes = 0;
    double peakGrowthMiB = 0.0;
};

QCoro::Task<> consume(VoiceRuntime::OllamaClient* client, Outcome* out, QEventLoop* loop) {
    VoiceRuntime::ChatRequest request;
    request.model = "gemma4:12b";
    request.keepAlive = "10m";
    const double before = residentMiB();
    try {
        auto stream = client->chatStream(request);
        auto it = co_await stream.begin();
        while (it != stream.end()) {
            if ((*it).kind == VoiceRuntime::OllamaChatEvent::Kind::token) {
                if (++out->tokens % 10'000 == 0) {
                    out->peakGrowthMiB = std::max(out->peakGrowthMiB, residentMiB() - before);
                }
            } else {
                out->contentBytes = (*it).reply.content.size();
            }
            co_await ++it;
        }
    } catch (...) {
        out->tokens = 0;
    }
    out->peakGrowthMiB = std::max(out->peakGrowthMiB, residentMiB() - before);
    loop->quit();
}

void BM_StreamedChat100kTokens(benchmark::State& state) {
    FakeOllama::Server server;
    VoiceRuntime::OllamaClient client(server.url(), 600.0);
    Outcome last;
    for (auto _ : state) {
        int sent = 0;
        FakeOllama::Answer answer;
        answer.kind = FakeOllama::Answer::Kind::stream;
        answer.generate = [&sent]() -> std::optional<QByteArray> {
            if (sent >= tokenCount) {
                return std::nullopt;
            }
            QByteArray batch;
            for (int i = 0; i < 256 && sent < tokenCount; ++i, ++sent) {
                batch += R"({"model":"gemma4:12b","created_at":"2026-12-14T09:00:00Z","message":{"role":"assistant","content":"tok )" +
                         QByteArray::number(sent) + R"("},"done":false})" "\n";
            }
            return batch;
        };
        server.enqueue("POST", "/api/chat", answer);
        Outcome outcome;
        QEventLoop loop;
        auto task = consume(&client, &outcome, &loop);
        loop.exec();
        if (outcome.tokens != tokenCount) {
            state.SkipWithError("stream did not deliver every token");
            break;
        }
        last = outcome;
    }
    state.SetItemsProcessed(state.iterations() * tokenCount);
    state.counters["tokens_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * tokenCount, benchmark::Counter::kIsRate);
    state.counters["rss_growth_MiB"] = last.peakGrowthMiB;
    state.counters["reply_MiB"] = static_cast<double>(last.contentBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StreamedChat100kTokens)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident high-water mark from now on: the kernel's mark is reset first.
double resetPeakMiB() {
    if (std::ofstream clear("/proc/self/clear_refs"); clear) {
        clear << "5";
    }
    return residentMiB();
}
double peakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

// A server whose answer starts with `head` and goes on with 1 MiB pieces of
// `filler`, n MiB in all (`raw`: the bytes are the whole answer, else the
// body of a chunked one); the streamed chat must fail without holding them.
void hostileStream(benchmark::State& state, const QByteArray& head, char filler, bool raw) {
    FakeOllama::Server server;
    VoiceRuntime::OllamaClient client(server.url(), 600.0);
    const int pieces = static_cast<int>(state.range(0));
    double growth = 0;
    for (auto _ : state) {
        int sent = 0;
        FakeOllama::Answer answer;
        answer.kind = FakeOllama::Answer::Kind::stream;
        answer.raw = raw;
        answer.generate = [&]() -> std::optional<QByteArray> {
            if (sent == pieces) {
                return std::nullopt;
            }
            return (sent++ == 0 ? head : QByteArray()) + QByteArray(1 << 20, filler);
        };
        server.enqueue("POST", "/api/chat", answer);
        Outcome outcome;
        QEventLoop loop;
        const double before = resetPeakMiB();
        auto task = consume(&client, &outcome, &loop);
        loop.exec();
        growth = peakMiB() - before;
    }
    state.counters["sent_MiB"] = pieces;
    state.counters["peak_growth_MiB"] = growth;
}

// A chunked body whose trailer never ends.
void BM_HostileTrailer(benchmark::State& state) {
    hostileStream(state, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n{\r\n0\r\n", 't', true);
}
// A body of one line that never ends.
void BM_HostileEndlessLine(benchmark::State& state) { hostileStream(state, "", 'x', false); }

BENCHMARK(BM_HostileTrailer)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_HostileEndlessLine)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
