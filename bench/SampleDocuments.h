#pragma once
// Sample documents for the benchmarks: a Word package and a Markdown file of
// about a target size, made of words of random letters (poorly compressible,
// like real text in many languages) with the odd hidden character.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "documents/Zip.h"

namespace BenchSamples {

using ParvelleDocuments::writeZip;
using ParvelleDocuments::ZipCompression;
using ParvelleDocuments::ZipEntry;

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

inline std::string paragraphXml(TextSource& src) {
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

inline std::vector<std::uint8_t> makeDocx(std::size_t target) {
    TextSource src;
    std::vector<std::string> names = {"word/document.xml", "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml"};
    for (int i = 1; i <= 10; ++i) {
        names.push_back("word/header" + std::to_string(i) + ".xml");
        names.push_back("word/footer" + std::to_string(i) + ".xml");
    }
    std::vector<std::string> xml(names.size(), "<w:document><w:body>");
    std::size_t uncompressed = 0;
    std::size_t goal = 2 * target;  // first guess; corrected by the ratio actually reached
    for (;;) {
        while (uncompressed < goal) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                const std::size_t share = i == 0 ? 60 : 4;  // the body holds most of the text
                for (std::size_t k = 0; k < share; ++k) {
                    const std::string p = paragraphXml(src);
                    uncompressed += p.size();
                    xml[i] += p;
                }
            }
        }
        std::vector<ZipEntry> entries;
        entries.push_back({"[Content_Types].xml", {'<', 'T', '/', '>'}, ZipCompression::deflate, 0, 0x21, 0x01800000});
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string full = xml[i] + "</w:body></w:document>";
            entries.push_back({names[i], {full.begin(), full.end()}, ZipCompression::deflate, 0, 0x21, 0x01800000});
        }
        // Packed like Word and zlib's default pack a package (level 6), whatever
        // level the module itself writes at: the same 20 MiB holds the same text.
        auto bytes = writeZip(entries, 6);
        if (bytes.size() >= target) return bytes;
        goal = static_cast<std::size_t>(static_cast<double>(uncompressed) * static_cast<double>(target) /
                                        static_cast<double>(bytes.size()) * 1.02);
    }
}

inline std::string makeMarkdown(std::size_t target) {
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

// A package like most large Word files: a few MiB of text and pictures
// (incompressible, stored) making up the rest of the target size.
inline std::vector<std::uint8_t> makeMediaDocx(std::size_t target, std::size_t textBytes) {
    TextSource src;
    std::string body = "<w:document><w:body>";
    while (body.size() < textBytes) body += paragraphXml(src);
    body += "</w:body></w:document>";
    std::vector<ZipEntry> entries;
    entries.push_back({"[Content_Types].xml", {'<', 'T', '/', '>'}, ZipCompression::deflate, 0, 0x21, 0x01800000});
    entries.push_back({"word/document.xml", {body.begin(), body.end()}, ZipCompression::deflate, 0, 0x21, 0x01800000});
    const std::size_t textPacked = writeZip(entries, 6).size();
    const std::size_t pictures = target > textPacked ? target - textPacked : 0;
    for (int i = 0; i < 6; ++i) {
        std::vector<std::uint8_t> picture(pictures / 6);
        for (auto& b : picture) b = static_cast<std::uint8_t>(src.next());
        entries.push_back({"word/media/image" + std::to_string(i + 1) + ".png", std::move(picture),
                           ZipCompression::stored, 0, 0x21, 0x01800000});
    }
    return writeZip(entries, 6);
}

}  // namespace BenchSamples
