/*
 * Tests for inspectDocx, which takes a list of ZIP entries and returns a DocxReport of counts and
 * flags. Each part is routed by its name: the main document body feeds the formatting and
 * tracked-change counts, settings adds rsids, and docProps, comments, media, embeddings and the
 * VBA project set the other fields. A fuzz test holds the body counts to referenceCounts, which
 * rescans the whole text with the ICU patterns from DocxPatterns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "documents/Docx.h"
#include "documents/XmlText.h"

using namespace ParvelleDocuments;

namespace {

// Copies the string's bytes unchanged, so a test can feed bytes that are not valid UTF-8. The
// entry is deflated and uses ZipEntry's default time, date and attributes.
ZipEntry part(std::string name, std::string data) {
    return ZipEntry{std::move(name), std::vector<std::uint8_t>(data.begin(), data.end()), ZipCompression::deflate,
                    ZipEntry::dosEpochTime, ZipEntry::dosEpochDate, ZipEntry::defaultExternalAttr};
}

}  // namespace

TEST(DocxInspect, EmptyPackage) { EXPECT_TRUE(inspectDocx({}).isEmpty()); }

// Traced counts: the bare, spaced and "true" vanish elements count, while "false" and "0" do not.
// Only "<w:ins w:id" and "<w:del w:id" are tracked changes; "<w:ins>", "<w:insideH/>" and
// "<w:delText>" are not. This matches the plain "<w:ins " and "<w:del " substring counts used in
// the fuzz test.
TEST(DocxInspect, BodyCounts) {
    const std::string body =
        "<w:vanish/><w:vanish /><w:vanish w:val=\"true\"/><w:vanish w:val=\"false\"/><w:vanish w:val=\"0\"/>"
        "<w:color w:val=\"FFFFFF\"/><w:color w:val=\"ffffff\" w:themeColor=\"background1\"/>"
        "<w:color w:themeColor=\"background1\" w:val=\"FFFFFF\"/><w:color w:val=\"FfFfFf\"/>"
        "<w:sz w:val=\"4\"/><w:sz w:val=\"0004\"/><w:sz w:val=\"5\"/><w:sz w:val=\"99999999999999999999999\"/><w:szCs w:val=\"2\"/>"
        "<w:ins w:id=\"1\"><w:ins><w:insideH/><w:del w:id=\"2\"><w:delText>x</w:delText>"
        "<w:p w:rsidR=\"00A1B2C3\" w:rsidRPr=\"00A1B2C3\"><w:r w:rsidR=\"00a1b2c3\">";
    // rsids are compared as exact strings. The body's 00A1B2C3 and the settings' 00A1B2C3 merge
    // into one, but 00a1b2c3 stays separate, and 11111111 comes only from settings.
    const std::string settings = "<w:rsids><w:rsid w:val=\"00A1B2C3\"/><w:rsid w:val=\"11111111\"/></w:rsids>";
    const DocxReport r = inspectDocx({part("word/document.xml", body), part("word/settings.xml", settings)});
    EXPECT_EQ(r.hiddenRuns, 3);
    EXPECT_EQ(r.whiteTextRuns, 2);
    // By the rule in referenceCounts, "4" and "0004" are tiny: after leading zeros they are one
    // digit below 5. "5" and the 23-digit value are not tiny.
    EXPECT_EQ(r.tinyTextRuns, 2);
    EXPECT_EQ(r.trackedInsertions, 1);
    EXPECT_EQ(r.trackedDeletions, 1);
    EXPECT_EQ(r.rsids, 3);  // 00A1B2C3, 00a1b2c3, 11111111
}

TEST(DocxInspect, OtherPartsAndNames) {
    // Media, embeddings, macros and custom properties count by part name alone, since those parts
    // are empty here. The comment counts even though its element is never closed.
    const DocxReport r = inspectDocx({
        part("docProps/core.xml", "<dc:creator>Ann &amp; Bo</dc:creator><cp:keywords></cp:keywords><dc:title>T</dc:title>"),
        part("docProps/app.xml", "<Company> </Company><Application/>"),
        part("word/comments.xml", "<w:comments><w:comment w:id=\"0\"><w:commentReference/></w:comments>"),
        part("word/vbaProject.bin", ""),
        part("word/media/image1.png", ""),
        part("word/media/image2.png", ""),
        part("word/embeddings/oleObject1.bin", ""),
        part("docProps/custom.xml", ""),
    });
    // Only creator, with &amp; unescaped, and the space-only Company are expected. The empty
    // keywords, the self-closed Application and the title are not reported.
    EXPECT_EQ(r.metadata, (std::vector<DocxMetadataEntry>{{"dc:creator", "Ann & Bo"}, {"Company", " "}}));
    EXPECT_EQ(r.comments, 1);
    EXPECT_TRUE(r.macros);
    EXPECT_TRUE(r.customProps);
    EXPECT_EQ(r.media, 2);
    EXPECT_EQ(r.embeddings, 1);
    EXPECT_EQ(r.hiddenRuns, 0);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_EQ(DocxReport::fromJson(r.toJson()), r);
    // JSON holding just one field does not parse into a report.
    EXPECT_EQ(DocxReport::fromJson("{\"hiddenRuns\":1}"), std::nullopt);
}

TEST(DocxInspect, BadUtf8BodyIsRepaired) {
    // The leading 0xFF byte is repaired before scanning, so the vanish element after it still
    // counts.
    const DocxReport r = inspectDocx({part("word/document.xml", "\xFF<w:vanish/>")});
    EXPECT_EQ(r.hiddenRuns, 1);
}

TEST(DocxInspect, PartNamesAndRoles) {
    EXPECT_TRUE(isDocxTextPart("word/header12.xml"));
    EXPECT_TRUE(isDocxTextPart("word/footer.xml"));
    EXPECT_TRUE(isDocxTextPart("word/header\u0663.xml"));  // any Nd digit
    EXPECT_FALSE(isDocxTextPart("word/styles.xml"));
    EXPECT_FALSE(isDocxTextPart("word/glossary/document.xml"));
    // Part names are matched case-sensitively, and the glossary's document is not a text part.
    EXPECT_FALSE(isDocxTextPart("word/Document.xml"));
    EXPECT_EQ(documentPartRoleOf("word/header3.xml"), DocumentPartRole::header);
    EXPECT_EQ(documentPartRoleOf("word/comments.xml"), DocumentPartRole::comments);
    // Names with no known role fall back to comments.
    EXPECT_EQ(documentPartRoleOf("anything"), DocumentPartRole::comments);
    EXPECT_EQ(documentPartRoleFromRaw("footnotes"), DocumentPartRole::footnotes);
    EXPECT_EQ(documentPartRoleFromRaw("Body"), std::nullopt);
    // Input order is kept, with the footer ahead of the document; styles is filtered out.
    EXPECT_EQ(docxTextParts({part("word/footer1.xml", ""), part("word/styles.xml", ""), part("word/document.xml", "")}),
              (std::vector<std::string>{"word/footer1.xml", "word/document.xml"}));
}

namespace {

// The counts by a scan of the whole body with the ICU patterns, as the reference.
DocxReport referenceCounts(const std::string& body) {
    // The body is converted to UTF-16 once. Each call of each runs one pattern over all of it and
    // calls f for every match.
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(body);
    auto each = [&](const icu::RegexPattern& p, auto f) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(p.matcher(text, status));
        while (m->find(status)) f(*m);
    };
    DocxReport r;
    std::set<std::string> rsids;
    each(DocxPatterns::rsidAttr(), [&](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        std::string s;
        m.group(status).toUTF8String(s);
        // Takes the text between the first two quotes of the match. For w:rsidR="00A1B2C3" that is
        // 00A1B2C3. The set then drops repeats.
        const auto q = s.find('"');
        rsids.insert(s.substr(q + 1, s.find('"', q + 1) - q - 1));
    });
    r.rsids = static_cast<std::int64_t>(rsids.size());
    each(DocxPatterns::vanish(), [&](icu::RegexMatcher&) { ++r.hiddenRuns; });
    each(DocxPatterns::whiteText(), [&](icu::RegexMatcher&) { ++r.whiteTextRuns; });
    each(DocxPatterns::tinySize(), [&](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        std::string d;
        m.group(1, status).toUTF8String(d);
        // For "0004", first is 3 and one digit '4' remains, so the size counts. For "00", first is
        // npos, so an all-zero size also counts.
        const auto first = d.find_first_not_of('0');
        if (first == std::string::npos || (d.size() - first == 1 && d[first] < '5')) ++r.tinyTextRuns;
    });
    return r;
}

}  // namespace

// Each round joins up to 23 fragments, so elements and attribute values are often split across
// pieces. Whitespace variants such as no-break, em, ideographic and next-line spaces test which
// separators the patterns accept. The fixed seed makes every failure repeatable, and each ASSERT
// stops at the first mismatch and prints the body.
TEST(DocxInspect, AnchoredScansAgreeWithWholeTextPatterns) {
    const std::vector<std::string> pieces = {
        "<w:vanish/>", "<w:vanish ", "w:val=\"true\"", "w:val=\"1\"", "/>", " ", "\u00A0", "\u2003", "<w:color ",
        "w:val=\"FFFFFF\"", "w:val=\"ffffff\"", " x=\"1\"", "<w:sz ", "w:val=\"", "4", "0", "7\"", "\"", ">", "<",
        " w:rsidR=\"00A1B2C3\"", "w:rsidRPr=", "\"0011AaBb\"", "w:rsid", "  ", "\t", "<w:p", "<w:vanish",
        "<w:ins ", "<w:del ", "<w:insert", "<w:szCs ", "<w:", "<w:colo", "\u0085", "\u3000", "\u1680", "\u200A",
        "\u200B", "w:rsidRDefault=\"", "w:rsidDel=", "w:rsidX=\"", "w:rsidSect=\"", "w:rsidTr=\"", "w:rsidP=\"",
        "1234567", "89abcdef\"", "0011AaBb", "w:val=\"on\"", "w:val=\"0\"", "w:val=\"tru", "e\"", "<w:color w:val=\"FFFFFF\"",
        "<w:vanish w:val=\"1\"", "/", "w", ":", "<w:sz w:val=\"", "00", "w:rsidR=\"00A1B2C3\""};
    std::mt19937 rng(5);
    for (int round = 0; round < 20000; ++round) {
        std::string body;
        const int n = static_cast<int>(rng() % 24);
        for (int i = 0; i < n; ++i) body += pieces[rng() % pieces.size()];
        const DocxReport mine = inspectDocx({part("word/document.xml", body)});
        const DocxReport ref = referenceCounts(body);
        ASSERT_EQ(mine.hiddenRuns, ref.hiddenRuns) << body;
        ASSERT_EQ(mine.whiteTextRuns, ref.whiteTextRuns) << body;
        ASSERT_EQ(mine.tinyTextRuns, ref.tinyTextRuns) << body;
        ASSERT_EQ(mine.rsids, ref.rsids) << body;
        ASSERT_EQ(mine.trackedInsertions, ParvelleDocuments::countOccurrences(body, "<w:ins ")) << body;
        ASSERT_EQ(mine.trackedDeletions, ParvelleDocuments::countOccurrences(body, "<w:del ")) << body;
    }
}
