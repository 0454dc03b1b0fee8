// Analyse and clean of a 20 MiB .docx (24 text parts, short paragraphs of many
// runs, a hidden character every few hundred bytes) and of a 20 MiB Markdown
// file. Goals: a 20 MiB docx analysed in under 1 s and cleaned in under 2 s on
// one core, with a memory peak under 10 x the file size ("peak_x_file").
//
// The peak is the resident high-water mark above what the process held before
// the case, after the heap has handed freed memory back. Run one case per
// process (--benchmark_filter) for the cost of a first document in a fresh
// process: every page is then new to it, which costs time as well.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

#include "SampleDocuments.h"
#include "documents/Documents.h"

namespace {

using namespace ParvelleDocuments;
using namespace BenchSamples;

constexpr std::size_t MiB = 1024 * 1024;

const std::vector<std::uint8_t>& docx() {
    static const auto bytes = makeDocx(20 * MiB);
    return bytes;
}

const std::vector<std::uint8_t>& markdown() {
    static const auto bytes = [] {
        const std::string md = makeMarkdown(20 * MiB);
        return std::vector<std::uint8_t>(md.begin(), md.end());
    }();
    return bytes;
}

// Resident memory from /proc/self/status ("VmRSS" now, "VmHWM" the peak).
double statusBytes(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kib = 0;
    const std::size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') kib = std::atof(line + keyLength + 1);
    }
    std::fclose(f);
    return kib * 1024.0;
}

// Starts a new peak measurement: the kernel resets the high-water mark. Heap
// memory freed by an earlier case is first handed back to the system, so that
// this case's peak is not hidden in pages the process still holds.
double resetPeak() {
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return statusBytes("VmRSS");
}

// Argument 1: every switch on; 0: the switches all off (the default clean).
ParvelleEngine::CleanOptions optionsOf(const benchmark::State& state) {
    return state.range(0) ? ParvelleEngine::CleanOptions::max() : ParvelleEngine::CleanOptions::none();
}

// The peak above the memory held before the run (the fixture), per file byte.
void report(benchmark::State& state, std::size_t fileBytes, double baseline) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
    state.counters["file_MiB"] = static_cast<double>(fileBytes) / MiB;
    state.counters["peak_x_file"] = (statusBytes("VmHWM") - baseline) / static_cast<double>(fileBytes);
    state.counters["peak_MiB"] = (statusBytes("VmHWM") - baseline) / MiB;
}

// The uncompressed size of the package's entries.
double unpackedMiB(const std::vector<std::uint8_t>& bytes) {
    double total = 0;
    for (const auto& e : readZip(bytes, ZipLimits::default_())) total += static_cast<double>(e.data.size());
    return total / MiB;
}

void BM_AnalyzeDocx(benchmark::State& state) {
    const auto& bytes = docx();
    state.counters["xml_MiB"] = unpackedMiB(bytes);
    const double baseline = resetPeak();
    for (auto _ : state) benchmark::DoNotOptimize(analyzeDocument(bytes, "bench.docx", optionsOf(state)));
    report(state, bytes.size(), baseline);
}

void BM_CleanDocx(benchmark::State& state) {
    const auto& bytes = docx();
    const double baseline = resetPeak();
    for (auto _ : state) benchmark::DoNotOptimize(cleanDocument(bytes, "bench.docx", optionsOf(state), DocumentExtras::none()));
    report(state, bytes.size(), baseline);
}

void BM_AnalyzeMarkdown(benchmark::State& state) {
    const auto& bytes = markdown();
    const double baseline = resetPeak();
    for (auto _ : state) benchmark::DoNotOptimize(analyzeDocument(bytes, "bench.md", optionsOf(state)));
    report(state, bytes.size(), baseline);
}

void BM_CleanMarkdown(benchmark::State& state) {
    const auto& bytes = markdown();
    const double baseline = resetPeak();
    for (auto _ : state) benchmark::DoNotOptimize(cleanDocument(bytes, "bench.md", optionsOf(state), DocumentExtras::none()));
    report(state, bytes.size(), baseline);
}

// A Word package whose body part is this XML.
std::vector<std::uint8_t> wordPackage(const std::string& xml) {
    return writeZip({{"[Content_Types].xml", {'<', 'T', '/', '>'}, ZipCompression::deflate, 0, 0x21, 0x01800000},
                     {"word/document.xml", {xml.begin(), xml.end()}, ZipCompression::deflate, 0, 0x21, 0x01800000}},
                    9);
}

// Hostile packages, small on disk. Each case runs at n and 4n so that the
// growth shows: time and peak grow with the input, never faster.

// A package whose one text node holds n MiB of "&" (analysed): every "&" starts
// a reference that never ends.
void BM_HostileAmpersands(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0)) * MiB;
    const std::string xml = "<w:document><w:body><w:p><w:r><w:t>" + std::string(n, '&') + "</w:t></w:r></w:p></w:body></w:document>";
    const auto bytes = wordPackage(xml);
    state.counters["xml_MiB"] = static_cast<double>(state.range(0));
    const double baseline = resetPeak();
    for (auto _ : state) benchmark::DoNotOptimize(analyzeDocument(bytes, "amp.docx", ParvelleEngine::CleanOptions::none()));
    report(state, bytes.size(), baseline);
}

// Documents that are nothing but findings, at n and 4n MiB of text: a package
// whose one text node holds soft hyphens (two bytes each) or controls (one
// byte each), up to the size the reader lets a package unpack to (128 MiB), and
// a plain text of zero-width spaces or controls up to the size gate (25 MiB).
// Analysed (Arg 0) and cleaned (Arg 1); each finding is counted exactly.
std::vector<std::uint8_t> denseDocx(std::size_t mib, std::string_view unit) {
    std::string text;
    text.reserve(mib * MiB);
    while (text.size() + unit.size() <= mib * MiB - 1024) text += unit;
    const std::string xml = "<w:document><w:body><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:body></w:document>";
    text = std::string();
    return wordPackage(xml);
}

std::vector<std::uint8_t> denseText(std::size_t mib, std::string_view unit) {
    std::string text;
    while (text.size() + unit.size() <= std::min<std::size_t>(mib * MiB, maxDocumentBytes)) text += unit;
    return {text.begin(), text.end()};
}

void runDense(benchmark::State& state, const std::vector<std::uint8_t>& bytes, const char* name) {
    const auto options = ParvelleEngine::CleanOptions::none();
    std::size_t findings = 0;
    const double baseline = resetPeak();
    for (auto _ : state) {
        if (state.range(1) == 0) findings = analyzeDocument(bytes, name, options).result.findings.size();
        else findings = cleanDocument(bytes, name, options, DocumentExtras::none()).result.findings.size();
    }
    report(state, bytes.size(), baseline);
    state.counters["findings_M"] = static_cast<double>(findings) / 1e6;
}

void BM_HostileSoftHyphens(benchmark::State& state) {
    runDense(state, denseDocx(static_cast<std::size_t>(state.range(0)), "\u00AD"), "shy.docx");
}
void BM_HostileControls(benchmark::State& state) {
    runDense(state, denseDocx(static_cast<std::size_t>(state.range(0)), "\x01"), "controls.docx");
}
void BM_HostileZeroWidthText(benchmark::State& state) {
    runDense(state, denseText(static_cast<std::size_t>(state.range(0)), "\u200B"), "zwsp.txt");
}
void BM_HostileControlText(benchmark::State& state) {
    runDense(state, denseText(static_cast<std::size_t>(state.range(0)), "\x01"), "controls.txt");
}

// A package of n thousand empty deflate parts, read whole: no part's data may
// hold memory it does not use.
void BM_HostileEmptyParts(benchmark::State& state) {
    std::vector<ZipEntry> entries;
    for (std::int64_t i = 0; i < state.range(0) * 1000; ++i)
        entries.push_back({"e" + std::to_string(i), {}, ZipCompression::deflate, 0, 0x21, 0x01800000});
    const auto bytes = writeZip(entries, 9);
    ZipLimits limits;
    limits.entryCount = 65534;
    state.counters["parts"] = static_cast<double>(entries.size());
    const double baseline = resetPeak();
    for (auto _ : state) benchmark::DoNotOptimize(readZip(bytes, limits));
    report(state, bytes.size(), baseline);
}

}  // namespace

BENCHMARK(BM_HostileAmpersands)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1)->Arg(4);
BENCHMARK(BM_HostileEmptyParts)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(4)->Arg(16);
BENCHMARK(BM_HostileSoftHyphens)->Unit(benchmark::kMillisecond)->Iterations(1)->ArgsProduct({{32, 128}, {0, 1}});
BENCHMARK(BM_HostileControls)->Unit(benchmark::kMillisecond)->Iterations(1)->ArgsProduct({{32, 128}, {0, 1}});
BENCHMARK(BM_HostileZeroWidthText)->Unit(benchmark::kMillisecond)->Iterations(1)->ArgsProduct({{6, 25}, {0, 1}});
BENCHMARK(BM_HostileControlText)->Unit(benchmark::kMillisecond)->Iterations(1)->ArgsProduct({{6, 25}, {0, 1}});

BENCHMARK(BM_AnalyzeDocx)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(1);
BENCHMARK(BM_CleanDocx)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(1);
BENCHMARK(BM_AnalyzeMarkdown)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(1);
BENCHMARK(BM_CleanMarkdown)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
