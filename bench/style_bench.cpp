// Speed of the prose-style analysis on ordinary prose and on inputs built to
// make backtracking patterns slow. Each case runs at 1x and 2x size: the 2x
// time must stay close to twice the 1x time. BM_DocxText is the text of a
// 20 MiB Word package (29 MB, one paragraph, one sentence) as the clean-files
// window analyses it; its goal is 0.7 s wall time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/Style.h"

#if STYLE_BENCH_DOCUMENTS
#include <vector>

#include "SampleDocuments.h"
#include "documents/Documents.h"
#endif

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Deterministic English-like prose with paragraphs, varied sentence lengths,
// some tell words, dashes, lists and numbers.
std::string prose(std::size_t bytes) {
    static const char* const sentences[] = {
        "The committee met on Tuesday to review the budget for the new library wing.",
        "Nobody agreed.",
        "However, the plan to delve into the costs was robust, and it covered staff, books, and furniture.",
        "I think we'll need at least 3 more weeks, maybe 4, before Maria signs off on it.",
        "It's not the money, it's the timing that worries the board \u2014 and the weather.",
        "Furthermore, a variety of local groups said they would help with the move in March.",
        "We walked down to the river after lunch and watched the boats for an hour or so.",
        "Prices rose by 12.5% in 2023, which surprised almost everyone in Dr. Smith's office.",
        "Short one.",
        "The report may be late; it often is, and various people typically blame the printer.",
    };
    std::string out;
    out.reserve(bytes + 256);
    std::uint32_t state = 12345;
    int inParagraph = 0;
    while (out.size() < bytes) {
        state = state * 1664525u + 1013904223u;
        out += sentences[(state >> 16) % (sizeof sentences / sizeof *sentences)];
        if (++inParagraph >= 3 + static_cast<int>((state >> 8) % 4)) {
            out += "\n\n";
            inParagraph = 0;
        } else {
            out += ' ';
        }
    }
    return out;
}

std::string oneWord(std::size_t bytes) { return std::string(bytes, 'a') + "."; }
std::string dots(std::size_t count) { return std::string(count, '.'); }
std::string letterSentences(std::size_t count) {
    std::string out;
    out.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        out += static_cast<char>('A' + i % 26);
        out += ". ";
    }
    return out;
}

// Inputs on which the patterns themselves would rescan: blank lines (the
// list and heading patterns), a hyphenated word before a comma (the list-of-three
// pattern) and a chain of abbreviations (the sentence split).
std::string blankLines(std::size_t bytes) {
    std::string out;
    out.reserve(bytes);
    while (out.size() < bytes) out += out.size() % 7 ? "\n" : " \n";
    return out;
}
std::string hyphenated(std::size_t bytes) {
    std::string out;
    out.reserve(bytes + 2);
    while (out.size() < bytes) out += "a-";
    return out + "a, b";
}
std::string abbreviationChain(std::size_t bytes) {
    std::string out;
    out.reserve(bytes + 16);
    while (out.size() < bytes) out += "Dr. ";
    return out + "Smith.";
}

void run(benchmark::State& state, const std::string& text) {
    // Compile the shared patterns before timing.
    static const bool warm = !ParvelleEngine::analyzeStyle("Warm up. It's done.").observations.empty() || true;
    benchmark::DoNotOptimize(warm);
    for (auto _ : state) {
        auto report = ParvelleEngine::analyzeStyle(text);
        benchmark::DoNotOptimize(report);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_Prose(benchmark::State& state) { run(state, prose(static_cast<std::size_t>(state.range(0)) * kMiB)); }
void BM_OneLongWord(benchmark::State& state) { run(state, oneWord(static_cast<std::size_t>(state.range(0)) * kMiB)); }
void BM_Dots(benchmark::State& state) { run(state, dots(static_cast<std::size_t>(state.range(0)) * 500000)); }
void BM_OneLetterSentences(benchmark::State& state) {
    run(state, letterSentences(static_cast<std::size_t>(state.range(0)) * 100000));
}

void BM_BlankLines(benchmark::State& state) { run(state, blankLines(static_cast<std::size_t>(state.range(0)) * kMiB)); }
void BM_HyphenatedWord(benchmark::State& state) {
    run(state, hyphenated(static_cast<std::size_t>(state.range(0)) * kMiB));
}
void BM_AbbreviationChain(benchmark::State& state) {
    run(state, abbreviationChain(static_cast<std::size_t>(state.range(0)) * kMiB));
}

#if STYLE_BENCH_DOCUMENTS
void BM_DocxText(benchmark::State& state) {
    static const std::string text = [] {
        const std::vector<std::uint8_t> bytes = BenchSamples::makeDocx(20 * kMiB);
        return ParvelleDocuments::analyzeDocument(bytes, "a.docx", {}).text();
    }();
    run(state, text);
}
#endif

}  // namespace

#if STYLE_BENCH_DOCUMENTS
BENCHMARK(BM_DocxText)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(BM_Prose)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLongWord)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dots)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLetterSentences)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankLines)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HyphenatedWord)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbbreviationChain)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
