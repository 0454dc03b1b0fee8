// Analyse and clean of a 20 MiB .docx (24 text parts, short paragraphs of many
// runs, a hidden character every few hundred bytes) and of a 20 MiB Markdown
// file. Goals: a 20 MiB docx analysed in under 1 s and cleaned in under 2 s on
// one core, with a memory peak under 10 x the file size ("peak_rss_x_file").

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <random>
#include <string>
#include <vector>

#include "documents/Documents.h"

namespace {

using namespace ParvelleDocuments;

constexpr std::size_t MiB = 1024 * 1024;

// Words of random letters (poorly compressible, like real text in many
// languages), with the odd zero-width space, no-break space or look-alike.
class TextSource {
public:
    std::string word() {
        std::string w;
        const int len = 2 + static_cast<int>(rng_() % 9);
        for (int i = 0; i < len; ++i) w += static_cast<char>('a' + rng_() % 26);
        switch (rng_() % 64) {
        case 0: w.insert(w.size() / 2, "\u200B"); break;
        case 1: w += "\u00A0"; break;
        case 2: w.insert(1, "\u0430"); break;
        case 3: w += "\u2019s"; break;
        default: break;
        }
        return w;
    }
    std::uint32_t next() { return static_cast<std::uint32_t>(rng_()); }

private:
    std::mt19937 rng_{20240611};
};

std::string paragraphXml(TextSource& src) {
    std::string p = "<w:p w:rsidR=\"00A1B2C3\"><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>";
    const int runs = 3 + static_cast<int>(src.next() % 8);
    for (int r = 0; r < runs; ++r) {
        p += "<w:r><w:rPr>";
        if (src.next() % 3 == 0) p += "<w:b/>";
        p += "</w:rPr><w:t xml:space=\"preserve\">";
        const int words = 1 + static_cast<int>(src.next() % 6);
        for (int w = 0; w < words; ++w) p += src.word() + " ";
        p += "</w:t></w:r>";
        if (src.next() % 16 == 0) p += "<w:r><w:tab/></w:r>";
    }
    return p + "</w:p>";
}

std::vector<std::uint8_t> makeDocx(std::size_t target) {
    TextSource src;
    std::vector<std::string> names = {"word/document.xml", "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml"};
    for (int i = 1; i <= 10; ++i) {
        names.push_back("word/header" + std::to_string(i) + ".xml");
        names.push_back("word/footer" + std::to_string(i) + ".xml");
    }
    // Grow the parts until the compressed package reaches the target size.
    std::vector<std::string> xml(names.size(), "<w:document><w:body>");
    std::vector<std::uint8_t> bytes;
    std::size_t rounds = 0;
    for (;;) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::size_t share = i == 0 ? 60 : 4;  // the body holds most of the text
            for (std::size_t k = 0; k < share * 20; ++k) xml[i] += paragraphXml(src);
        }
        if (++rounds % 4 != 0) continue;
        std::vector<ZipEntry> entries;
        entries.push_back({"[Content_Types].xml", {'<', 'T', '/', '>'}, ZipCompression::deflate, 0, 0x21, 0x01800000});
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string full = xml[i] + "</w:body></w:document>";
            entries.push_back({names[i], {full.begin(), full.end()}, ZipCompression::deflate, 0, 0x21, 0x01800000});
        }
        bytes = writeZip(entries);
        if (bytes.size() >= target) return bytes;
    }
}

std::string makeMarkdown(std::size_t target) {
    TextSource src;
    std::string md;
    md.reserve(target + 4096);
    while (md.size() < target) {
        if (src.next() % 12 == 0) md += "\n## " + src.word() + " " + src.word() + "\n\n";
        std::string line;
        const int words = 6 + static_cast<int>(src.next() % 14);
        for (int w = 0; w < words; ++w) line += src.word() + (src.next() % 9 == 0 ? "  " : " ");
        md += line + "\n";
    }
    return md;
}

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

double peakRssBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

ParvelleEngine::CleanOptions everySwitch() { return ParvelleEngine::CleanOptions::max(); }

void report(benchmark::State& state, std::size_t fileBytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
    state.counters["file_MiB"] = static_cast<double>(fileBytes) / MiB;
    state.counters["peak_rss_x_file"] = peakRssBytes() / static_cast<double>(fileBytes);
}

void BM_AnalyzeDocx(benchmark::State& state) {
    const auto& bytes = docx();
    for (auto _ : state) benchmark::DoNotOptimize(analyzeDocument(bytes, "bench.docx", everySwitch()));
    report(state, bytes.size());
}

void BM_CleanDocx(benchmark::State& state) {
    const auto& bytes = docx();
    for (auto _ : state) benchmark::DoNotOptimize(cleanDocument(bytes, "bench.docx", everySwitch(), DocumentExtras::none()));
    report(state, bytes.size());
}

void BM_AnalyzeMarkdown(benchmark::State& state) {
    const auto& bytes = markdown();
    for (auto _ : state) benchmark::DoNotOptimize(analyzeDocument(bytes, "bench.md", everySwitch()));
    report(state, bytes.size());
}

void BM_CleanMarkdown(benchmark::State& state) {
    const auto& bytes = markdown();
    for (auto _ : state) benchmark::DoNotOptimize(cleanDocument(bytes, "bench.md", everySwitch(), DocumentExtras::none()));
    report(state, bytes.size());
}

}  // namespace

// Peak memory is measured per process: run one benchmark at a time
// (--benchmark_filter) to read its own peak.
BENCHMARK(BM_AnalyzeDocx)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CleanDocx)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AnalyzeMarkdown)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CleanMarkdown)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
