// Profile statistics (and the profile text written from them) for a corpus
// of N messages of about 100 words each: 100 000 messages are 10 M words.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VoiceEngine/ProfileStatistics.h"
#if __has_include("VoiceEngine/ProfileText.h")
#include "VoiceEngine/ProfileText.h"
#define PARVELLE_HAVE_PROFILE_TEXT 1
#endif

namespace {

// A deterministic mix of what real chat and mail hold: plain words, names,
// contractions, shorthand, numbers, money, links, paths, lists and shouting.
std::vector<std::string> corpus(std::size_t messages) {
    static const char* const vocab[] = {
        "the",    "deploy", "build",  "we",     "should", "ship",    "it",     "today",  "dont",   "can't",
        "I'm",    "also",   "check",  "the",    "logs",   "tomorrow", "because", "realy", "thnks",  "ok",
        "lets",   "go",     "with",   "option", "two",    "worth",   "it?",    "why",    "not",    "btw",
        "u",      "Anna",   "Smith",  "said",   "-",      "->",      "(maybe)", "42",    "$15",    "v1.2.3",
        "https://example.com/a?b=1", "/usr/local/bin", "and",  "then",   "so",     "REALLY", "GREAT",  "it\u2019s",
        "fine.",  "done!",  "right?", "again,", "we're",  "tbh",     "idk",    "a",      "to",     "of",
    };
    constexpr std::size_t vocabSize = sizeof(vocab) / sizeof(vocab[0]);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<std::string> out;
    out.reserve(messages);
    for (std::size_t i = 0; i < messages; ++i) {
        std::string m;
        if (i % 7 == 0) m += "hey ";
        if (i % 11 == 0) m += "1. first\n2. second\n";
        for (int w = 0; w < 100; ++w) {
            m += vocab[next() % vocabSize];
            m += (next() % 9 == 0) ? ". " : " ";
        }
        if (i % 5 == 0) m += "thanks";
        out.push_back(std::move(m));
    }
    return out;
}

void BM_ProfileStats(benchmark::State& state) {
    const auto messages = corpus(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto st = VoiceEngine::VoiceStats::profileStats(messages);
        benchmark::DoNotOptimize(st);
#ifdef PARVELLE_HAVE_PROFILE_TEXT
        auto text = VoiceEngine::VoiceProfile::render(
            VoiceEngine::VoiceProfile::sections(st, std::nullopt, VoiceEngine::VoicePronoun::they, std::nullopt));
        benchmark::DoNotOptimize(text);
#endif
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["words"] = static_cast<double>(state.range(0)) * 100;
}

// The measures of one message of n KiB made of reasoning-block and image-tag
// openings that never close. Runs at n and 4n so that the growth shows.
void BM_UnclosedTagsMessage(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0)) << 10) text += "<think> [Image ";
    for (auto _ : state) benchmark::DoNotOptimize(VoiceEngine::VoiceStats::styleVector(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_UnclosedTagsMessage)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProfileStats)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
