// The part's text pass reads and writes one stretch of complete paragraphs at a
// time. Held here to the pass that reads the whole part first (WholePartTextPass.h)
// over random parts: nested text boxes, loose elements, unclosed and stray
// paragraph tags, stand-ins before and after the elements, references.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "DocxInternal.h"
#include "RandomParts.h"
#include "WholePartTextPass.h"
#include "common/Unicode.h"

namespace {

using namespace ParvelleDocuments;
using ParvelleEngine::CleanOptions;

// Lines and columns (and the tallies of the last line) are placed by stepping
// over UTF-8 lead bytes, which for text that is not UTF-8 need not agree with the
// scalar count of the indices: there (never the case for text the module reads,
// which it repairs first) only the rest of each finding is compared.
std::vector<ParvelleEngine::Finding> unplaced(std::vector<ParvelleEngine::Finding> findings) {
    for (auto& f : findings) f.line = f.col = 0;
    return findings;
}

void expectSame(const PartTextPass& a, const PartTextPass& b, bool wellFormed = true) {
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.cleanedText, b.cleanedText);
    if (wellFormed) EXPECT_EQ(a.findings, b.findings);
    else EXPECT_EQ(unplaced(a.findings.toVector()), unplaced(b.findings.toVector()));
}

// The counts a pass keeps of its text, counted again from the text.
void expectTallies(const PartTextPass& pass) {
    const std::u32string text = Common::toCodePoints(pass.text);
    const auto lastBreak = text.rfind(U'\n');
    EXPECT_EQ(pass.length, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(pass.lineBreaks, std::count(text.begin(), text.end(), U'\n'));
    EXPECT_EQ(pass.lastLineLength, static_cast<std::int64_t>(lastBreak == std::u32string::npos ? text.size() : text.size() - lastBreak - 1));
}

TEST(DocxTextPassStream, EqualsTheWholePartPass) {
    std::mt19937 rng(8);
    for (int round = 0; round < 6000; ++round) {
        const CleanOptions options = RandomParts::options(round, rng);
        std::string xml = RandomParts::part(rng);
        // Now and then bytes that are not UTF-8 (a stray byte, a cut sequence):
        // the elements around them are spread as the code points they decode to.
        const bool wellFormed = round % 5 != 4;
        if (!wellFormed) {
            static const std::vector<std::string> bad = {"\xFF", "\xE2\x80", "\xC3", "\x80\x80", "\xED\xA0\x80"};
            const std::size_t at = rng() % (xml.size() + 1);
            xml.insert(at, bad[rng() % bad.size()]);
        }
        SCOPED_TRACE(xml);
        const PartTextPass reference = Reference::wholePartTextPass(xml, options, true);
        const PartTextPass rewritten = cleanDocxPartText(xml, options, true);
        expectSame(rewritten, reference, wellFormed);
        EXPECT_EQ(rewritten.xml, reference.xml);
        EXPECT_EQ(rewritten.changedNodes, reference.changedNodes);
        // Without the XML: the same texts and findings.
        const PartTextPass read = cleanDocxPartText(xml, options, false);
        expectSame(read, reference, wellFormed);
        EXPECT_TRUE(read.xml.empty());
        if (wellFormed) expectTallies(read);
        // Into a byte buffer: the same XML, after what the buffer held.
        std::vector<std::uint8_t> bytes = {'#'};
        const PartTextPass intoBytes = cleanDocxPartText(xml, options, bytes);
        expectSame(intoBytes, reference, wellFormed);
        if (wellFormed) expectTallies(intoBytes);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "#" + reference.xml);
        // For an analysis: the cleaned text after what the buffer held, and the text as the part's cleaned text.
        std::string joined = "#";
        const PartTextPass analysed = cleanDocxPartTextInto(xml, options, joined);
        EXPECT_EQ(joined, "#" + reference.cleanedText);
        EXPECT_EQ(analysed.text, reference.text);
        EXPECT_EQ(analysed.cleanedText, reference.text);
        if (wellFormed) {
            EXPECT_EQ(analysed.findings, reference.findings);
            expectTallies(analysed);
        } else {
            EXPECT_EQ(unplaced(analysed.findings.toVector()), unplaced(reference.findings.toVector()));
        }
        // Packed as it is written: the same XML once inflated.
        DeflateStream packer;
        const PartTextPass packed = cleanDocxPartText(xml, options, packer);
        expectSame(packed, reference, wellFormed);
        const std::vector<std::uint8_t> deflated = packer.finish();
        const std::vector<std::uint8_t> inflated = inflateRaw(deflated, 1 << 20);
        EXPECT_EQ(std::string(inflated.begin(), inflated.end()), reference.xml);
        EXPECT_EQ(packer.size(), reference.xml.size());
        if (HasFailure()) break;
    }
}

// Paragraphs of runs with tabs and breaks between their elements, and edits before,
// between and after them: the text read without the XML is the one the XML is
// rewritten to, whether the stand-ins lie in the stretch the clean left alone or
// in the changed middle (dropped there, or kept where the cleaned middle has
// their character from the text), and whether the edits lie in one element or
// spread over several.
TEST(DocxTextPassStream, StandInsAtTheEndsOfAnEditedParagraph) {
    static const std::vector<std::string> pieces = {"ab", " ", "  ", "\u200B", "\u00A0", "\u0430", "\t", "\n", "\u2019",
                                                    "x", "&#x200B;", "\u05D0", "\uFF21", " \u2014 ", "\u200D"};
    static const std::vector<std::string> standIns = {"<w:tab/>", "<w:br/>", "<w:cr/>"};
    std::mt19937 rng(11);
    for (int round = 0; round < 4000; ++round) {
        const CleanOptions options = round % 2 == 0 ? CleanOptions::max() : CleanOptions();
        std::string xml = "<w:document><w:body>";
        const int paragraphs = 1 + static_cast<int>(rng() % 3);
        for (int p = 0; p < paragraphs; ++p) {
            xml += "<w:p>";
            const int runs = 1 + static_cast<int>(rng() % 5);
            for (int r = 0; r < runs; ++r) {
                xml += "<w:r>";
                const int parts = 1 + static_cast<int>(rng() % 3);
                for (int k = 0; k < parts; ++k) {
                    if (rng() % 3 == 0) {
                        xml += standIns[rng() % standIns.size()];
                        continue;
                    }
                    std::string text;
                    for (int n = static_cast<int>(rng() % 4); n >= 0; --n) text += pieces[rng() % pieces.size()];
                    xml += "<w:t xml:space=\"preserve\">" + text + "</w:t>";
                }
                xml += "</w:r>";
            }
            xml += "</w:p>";
        }
        xml += "</w:body></w:document>";
        SCOPED_TRACE(xml);
        const PartTextPass reference = Reference::wholePartTextPass(xml, options, true);
        const PartTextPass rewritten = cleanDocxPartText(xml, options, true);
        const PartTextPass read = cleanDocxPartText(xml, options, false);
        expectSame(rewritten, reference);
        expectSame(read, reference);
        EXPECT_EQ(read.cleanedText, rewritten.cleanedText);
        if (HasFailure()) break;
    }
}

}  // namespace
