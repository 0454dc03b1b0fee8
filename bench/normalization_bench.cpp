// NFC and NFKC throughput (MB/s of UTF-8 input) on prose, mixed scripts and
// adversarial inputs, at 1 MiB and 2 MiB to show that the cost is linear.

#include <benchmark/benchmark.h>

#include <string>

#include "common/Unicode.h"
#include "engine/Normalization.h"

namespace {

constexpr std::size_t mebibyte = 1 << 20;

std::string repeatTo(const std::string& unit, std::size_t size) {
    std::string out;
    out.reserve(size + unit.size());
    while (out.size() < size) out += unit;
    return out;
}

std::string prose(std::size_t size) {
    return repeatTo(
        "The quick brown fox jumps over the lazy dog, and then it rests for a while in the "
        "shade of the old oak tree. Nothing much happens after that; the afternoon is quiet.\n",
        size);
}

std::string mixed(std::size_t size) {
    // Precomposed and decomposed Latin, Greek, Cyrillic, Hangul, Persian with ZWNJ,
    // compatibility characters (ligatures, fullwidth forms, no-break spaces).
    return repeatTo(
        "Caf\u00E9 cafe\u0301 na\u00EFve \u1E9B\u0323 \u03AC\u0345 \u043F\u0430\u0440\u043E\u043B"
        "\u044C \uD55C\uAD6D\uC5B4 \u1100\u1161\u11A8 \u0645\u06CC\u200C\u062E\u0648\u0627\u0647"
        "\u0645 \uFB01\uFB03 \uFF21\uFF42\uFF43 1\u00A0000 \u2460 \u00BD \u212B\n",
        size);
}

std::string manyMarks(std::size_t size) {
    // One starter followed by a long run of marks of alternating classes.
    std::u32string cps = U"a";
    while (cps.size() * 2 < size) cps += (cps.size() % 2 == 0) ? U'\u0301' : U'\u0323';
    return Common::fromCodePoints(cps);
}

std::string hangulJamo(std::size_t size) { return repeatTo("\u1100\u1161\u11A8", size); }

template <std::string (*Make)(std::size_t), std::string (*Normalize)(std::string_view)>
void run(benchmark::State& state) {
    const std::string input = Make(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string out = Normalize(input);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}

std::string nfcOf(std::string_view s) { return ParvelleEngine::nfc(s); }
std::string nfkcOf(std::string_view s) { return ParvelleEngine::nfkc(s); }

}  // namespace

BENCHMARK(run<prose, nfcOf>)->Name("nfc/prose")->Arg(mebibyte)->Arg(2 * mebibyte);
BENCHMARK(run<prose, nfkcOf>)->Name("nfkc/prose")->Arg(mebibyte)->Arg(2 * mebibyte);
BENCHMARK(run<mixed, nfcOf>)->Name("nfc/mixed")->Arg(mebibyte)->Arg(2 * mebibyte);
BENCHMARK(run<mixed, nfkcOf>)->Name("nfkc/mixed")->Arg(mebibyte)->Arg(2 * mebibyte);
BENCHMARK(run<manyMarks, nfcOf>)->Name("nfc/marks")->Arg(mebibyte)->Arg(2 * mebibyte);
BENCHMARK(run<hangulJamo, nfkcOf>)->Name("nfkc/jamo")->Arg(mebibyte)->Arg(2 * mebibyte);

BENCHMARK_MAIN();
