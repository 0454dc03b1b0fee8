// The analysis and the clean of a whole package, held to a plain form of both:
// every text part read whole by the reference pass, the positions placed over
// the joined text, and the report counted from the package's entries.

#include <gtest/gtest.h>

#include <random>
#include <algorithm>
#include <variant>

#include "DocxFixtures.h"
#include "DocxInternal.h"
#include "RandomParts.h"
#include "Utf8.h"
#include "WholePartTextPass.h"
#include "common/Unicode.h"

namespace {

using namespace ParvelleDocuments;
using ParvelleEngine::CleanOptions;

// A part long enough that its text is sized from its first stretches.
std::string longPart(std::mt19937& rng) {
    std::string xml;
    while (xml.size() < 100 * 1024) xml += RandomParts::part(rng);
    return xml;
}

// The analysis and the clean with the package's entries worked on several at a
// time (a thread for each entry) give what they give on one thread, down to the
// bytes of the package written, or fail with the same error.
void expectAlikeOnThreads(const std::vector<std::uint8_t>& pkg, const CleanOptions& options, const DocumentExtras& extras) {
    const ZipThreads one{1}, several{4, 1};
    DocumentAnalysis a1, a4;
    analyzeDocx(pkg, options, one, a1);
    analyzeDocx(pkg, options, several, a4);
    EXPECT_EQ(a4.parts, a1.parts);
    EXPECT_EQ(a4.result, a1.result);
    EXPECT_EQ(a4.report, a1.report);

    const auto clean = [&](const ZipThreads& threads) -> std::variant<CleanedDocument, DocumentError> {
        try {
            CleanedDocument c;
            cleanDocx(pkg, options, extras, threads, c);
            return c;
        } catch (const DocumentError& e) {
            return e;
        }
    };
    const auto c1 = clean(one), c4 = clean(several);
    ASSERT_EQ(c4.index(), c1.index());
    if (const auto* e = std::get_if<DocumentError>(&c1)) {
        EXPECT_EQ(std::get<DocumentError>(c4), *e);
        return;
    }
    const auto& x = std::get<CleanedDocument>(c1);
    const auto& y = std::get<CleanedDocument>(c4);
    EXPECT_EQ(y.bytes, x.bytes);
    EXPECT_EQ(y.result, x.result);
    EXPECT_EQ(y.parts, x.parts);
    EXPECT_EQ(y.report, x.report);
    EXPECT_EQ(y.changedNodes, x.changedNodes);
    EXPECT_EQ(y.changedParts, x.changedParts);
}

TEST(DocumentAnalysis, EqualsThePartsReadWhole) {
    static const std::vector<std::string> names = {"word/document.xml", "word/header1.xml", "word/footer2.xml",
                                                   "word/footnotes.xml", "word/comments.xml", "word/styles.xml",
                                                   "word/settings.xml", "docProps/core.xml"};
    std::mt19937 rng(21);
    for (int round = 0; round < 400; ++round) {
        const CleanOptions options = RandomParts::options(round, rng);
        std::vector<std::string> picked = names;
        std::shuffle(picked.begin(), picked.end(), rng);
        picked.resize(1 + rng() % 4);
        // Every Word package has its body.
        if (std::find(picked.begin(), picked.end(), names.front()) == picked.end()) picked[rng() % picked.size()] = names.front();
        std::vector<DocxFixtures::Part> parts;
        bool badUtf8 = false;
        for (const auto& name : picked) {
            std::string xml = round % 25 == 0 && name == picked.front() ? longPart(rng) : RandomParts::part(rng);
            if (name == "word/settings.xml") xml += "<w:rsids><w:rsid w:val=\"00AB12CD\"/></w:rsids>";
            if (rng() % 12 == 0) {
                const std::size_t at = rng() % (xml.size() + 1);
                xml = xml.substr(0, at) + '\xFF' + xml.substr(at);
                badUtf8 = true;
            }
            parts.push_back({name, xml});
        }
        const auto pkg = DocxFixtures::package(parts);
        SCOPED_TRACE(round);

        // The plain form.
        const std::vector<ZipEntry> entries = readZip(pkg, ZipLimits::default_());
        std::string joinedText, joinedCleaned;
        std::vector<ParvelleEngine::Finding> joinedFindings;
        std::vector<PartTextPass> references;
        std::vector<std::string> textParts;
        for (const auto& e : entries) {
            if (!isDocxTextPart(e.name)) continue;
            const std::string xml = detail::decodeRepairing(e.data);
            PartTextPass ref = Reference::wholePartTextPass(xml, options, false);
            const auto offset = static_cast<std::int64_t>(Common::codePointCount(joinedText));
            for (auto f : ref.findings) {
                f.index += offset;
                joinedFindings.push_back(f);
            }
            joinedText += ref.text;
            joinedCleaned += ref.cleanedText;
            references.push_back(std::move(ref));
            textParts.push_back(e.name);
        }
        Reference::placeFindings(joinedText, joinedFindings);

        const DocumentAnalysis a = analyzeDocument(pkg, "d.docx", options);
        ASSERT_EQ(a.parts.size(), references.size());
        std::int64_t offset = 0;
        for (std::size_t i = 0; i < references.size(); ++i) {
            const auto& p = a.parts[i];
            const auto length = static_cast<std::int64_t>(Common::codePointCount(references[i].text));
            EXPECT_EQ(p.name, textParts[i]);
            EXPECT_EQ(p.text, references[i].text);
            EXPECT_EQ(p.cleanedText, references[i].text);
            EXPECT_EQ(p.findings, references[i].findings);
            EXPECT_EQ(p.summary, ParvelleEngine::summarize(references[i].findings));
            EXPECT_EQ(p.range, (HalfOpenRange{offset, offset + length}));
            offset += length;
        }
        EXPECT_EQ(a.text(), joinedText);
        EXPECT_EQ(a.result.text, joinedCleaned);
        EXPECT_EQ(a.result.findings, joinedFindings);
        EXPECT_EQ(a.result.summary, ParvelleEngine::summarize(joinedFindings));
        EXPECT_EQ(a.report, inspectDocx(entries));

        expectAlikeOnThreads(pkg, options, round % 2 ? DocumentExtras::none() : DocumentExtras{true, round % 4 == 0});

        if (!badUtf8) {
            // The extras change other parts, or how a text part is written, never the texts.
            const DocumentExtras extras = round % 3 == 0 ? DocumentExtras::none() : DocumentExtras{rng() % 2 == 0, rng() % 2 == 0};
            const CleanedDocument c = cleanDocument(pkg, "d.docx", options, extras);
            // The package written part by part holds what the rewrite of the whole package gives.
            const DocxRewrite whole = rewriteDocx(entries, options, extras);
            EXPECT_EQ(readZip(c.bytes, ZipLimits::default_()), whole.entries);
            EXPECT_EQ(c.changedParts, whole.changedParts);
            EXPECT_EQ(c.result.text, joinedCleaned);
            EXPECT_EQ(c.result.findings, joinedFindings);
            ASSERT_EQ(c.parts.size(), references.size());
            for (std::size_t i = 0; i < references.size(); ++i) {
                EXPECT_EQ(c.parts[i].text, references[i].text);
                EXPECT_EQ(c.parts[i].cleanedText, references[i].cleanedText);
                EXPECT_EQ(c.parts[i].range, a.parts[i].range);
            }
        }
        if (HasFailure()) break;
    }
}

}  // namespace
