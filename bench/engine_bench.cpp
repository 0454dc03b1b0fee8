// Throughput of the text engine over three kinds of generated input, at 1 MiB
// and 2 MiB (the pair shows whether the cost grows linearly):
//   prose        English prose with no findings to speak of;
//   mixed        mixed-script text dense with findings: Cyrillic look-alikes in
//                Latin words, ZWJ emoji, Persian with ZWNJ, bidi marks beside
//                Hebrew, flag tag sequences, unusual spaces and quotes;
//   adversarial  one single line holding 100 000 joiners in a row, 50 000 tag
//                characters in a row, a long run of blanks not followed by a
//                line end, and one very long word of look-alike letters.
// Sizes scale every part with the target size. Rates are per CPU second.
//
// A text dense with findings makes result lists of tens of MiB. glibc hands
// blocks of 32 MiB and more straight back to the kernel when they are freed
// (and trims the heap when much is freed at once), so each call then pays a
// page fault per 4 KiB page of its result, which on a virtual machine can cost
// more than the clean itself. To measure the engine with the heap kept, set
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295
// in the environment of build/bench/engine_bench.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/Unicode.h"
#include "engine/Engine.h"

namespace {

using namespace ParvelleEngine;

constexpr std::size_t MiB = 1024 * 1024;

void appendCp(std::string& s, char32_t cp) { Common::appendUtf8(s, cp); }

// Cuts the text to at most `bytes`, at a code point boundary.
void cutTo(std::string& s, std::size_t bytes) {
    if (s.size() <= bytes) return;
    std::size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
}

std::string prose(std::size_t bytes) {
    static const std::array<const char*, 48> words{
        "the",      "quiet",   "river",    "carried", "small",   "boats",   "past",     "old",
        "houses",   "where",   "people",   "had",     "lived",   "for",     "many",     "years",
        "and",      "nobody",  "remembered", "who",   "first",   "built",   "them",     "but",
        "everyone", "agreed",  "that",     "morning", "light",   "made",    "walls",    "look",
        "warmer",   "than",    "they",     "were",    "in",      "winter",  "evenings", "a",
        "letter",   "arrived", "with",     "news",    "about",   "market",  "prices",   "again",
    };
    std::mt19937 rng(1);
    std::string s;
    s.reserve(bytes + 64);
    int inSentence = 0;
    int inParagraph = 0;
    while (s.size() < bytes) {
        std::string w = words[rng() % words.size()];
        if (inSentence == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
        s += w;
        ++inSentence;
        if (inSentence > 8 && rng() % 6 == 0) {
            s += rng() % 5 == 0 ? "?" : ".";
            inSentence = 0;
            if (++inParagraph > 5 && rng() % 3 == 0) {
                s += "\n\n";
                inParagraph = 0;
            } else {
                s += ' ';
            }
        } else {
            s += rng() % 12 == 0 ? ", " : " ";
        }
    }
    cutTo(s, bytes);
    return s;
}

std::string mixed(std::size_t bytes) {
    std::mt19937 rng(2);
    std::string s;
    s.reserve(bytes + 64);
    const std::u32string fragments[] = {
        U"p\u0430yp\u0430l \u0441\u043Ede ",                         // Cyrillic look-alikes in Latin words
        U"\U0001F468\u200D\U0001F469\u200D\U0001F467 ",              // ZWJ family
        U"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 ",        // Persian with ZWNJ
        U"\u05E9\u05DC\u05D5\u05DD\u200F \u200Eok\u200E ",           // bidi marks
        U"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F ",  // flag tags
        U"a\u00A0b\u2009c \u201Cquoted\u201D \u2014 \u2026 ",        // spaces and punctuation
        U"zero\u200Bwidth\u00ADsoft \u2764\uFE0F ",                  // invisibles, selectors
        U"\u043F\u0430\u0440\u043E\u043B\u044C plain words here\n",  // Cyrillic word, line end
        U"\u2502 quoted line\u3000end  \r\n",                       // gutter, ideographic space
    };
    while (s.size() < bytes) {
        for (char32_t cp : fragments[rng() % std::size(fragments)]) appendCp(s, cp);
    }
    cutTo(s, bytes);
    return s;
}

std::string adversarial(std::size_t bytes) {
    const std::size_t scale = bytes / MiB;  // 1 or 2
    std::string s;
    s.reserve(bytes + 64);
    appendCp(s, 0x1F468);
    for (std::size_t i = 0; i < 100000 * scale; ++i) appendCp(s, 0x200D);  // 300 KB of joiners
    appendCp(s, 0x1F3F4);
    for (std::size_t i = 0; i < 50000 * scale; ++i) appendCp(s, 0xE0061);  // 200 KB of tags, no cancel
    s += " x";
    s.append(100000 * scale, ' ');  // blanks not followed by a line end
    s += "x ";
    // The rest: one word of look-alike letters with no ASCII letter in it,
    // which the look-alike rule must search around.
    while (s.size() + 2 <= bytes) appendCp(s, 0x0430);
    while (s.size() < bytes) s += ' ';
    return s;
}

const std::string& input(int kind, int mib) {
    static std::map<std::pair<int, int>, std::string> cache;
    auto& text = cache[{kind, mib}];
    if (text.empty()) {
        const std::size_t bytes = static_cast<std::size_t>(mib) * MiB;
        text = kind == 0 ? prose(bytes) : kind == 1 ? mixed(bytes) : adversarial(bytes);
    }
    return text;
}

const char* kindName(int kind) { return kind == 0 ? "prose" : kind == 1 ? "mixed" : "adversarial"; }

template <class F>
void run(benchmark::State& state, F&& op) {
    const int kind = static_cast<int>(state.range(0));
    const int mib = static_cast<int>(state.range(1));
    const std::string& text = input(kind, mib);
    state.SetLabel(std::string(kindName(kind)) + " " + std::to_string(mib) + " MiB");
    for (auto _ : state) {
        auto out = op(text);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_find(benchmark::State& state) {
    run(state, [](const std::string& t) { return find(t); });
    state.counters["findings"] = static_cast<double>(find(input(static_cast<int>(state.range(0)),
                                                                 static_cast<int>(state.range(1))))
                                                          .size());
}
void BM_cleanNone(benchmark::State& state) {
    run(state, [](const std::string& t) { return clean(t, CleanOptions::none()); });
}
void BM_cleanMax(benchmark::State& state) {
    run(state, [](const std::string& t) { return clean(t, CleanOptions::max()); });
}
void BM_nfc(benchmark::State& state) {
    run(state, [](const std::string& t) { return nfc(std::string_view(t)); });
}
void BM_nfkc(benchmark::State& state) {
    run(state, [](const std::string& t) { return nfkc(std::string_view(t)); });
}

// A document's paragraphs: the 1 MiB prose or mixed text (range 0) cut into
// pieces of about 170 bytes (at code point boundaries), each cleaned on its
// own with cleanInto and one scratch, every switch off or on (range 1).
void BM_cleanParagraphs(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool max = state.range(1) != 0;
    const std::string& text = input(kind, 1);
    std::vector<std::string_view> paragraphs;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + 170);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        paragraphs.push_back(std::string_view(text).substr(at, end - at));
        at = end;
    }
    const CleanOptions options = max ? CleanOptions::max() : CleanOptions::none();
    CleanResult out;
    CleanScratch scratch;
    for (auto _ : state) {
        for (auto p : paragraphs) {
            cleanInto(p, options, out, scratch);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetLabel(std::string(kindName(kind)) + (max ? " every switch on" : " every switch off"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void inputs(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 3; ++kind) {
        for (int mib : {1, 2}) b->Args({kind, mib});
    }
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_find)->Apply(inputs);
BENCHMARK(BM_cleanNone)->Apply(inputs);
BENCHMARK(BM_cleanMax)->Apply(inputs);
BENCHMARK(BM_nfc)->Apply(inputs);
BENCHMARK(BM_nfkc)->Apply(inputs);
BENCHMARK(BM_cleanParagraphs)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
