/*
 * Tests the document front end and the Word rewrite. On the front end it covers classification by
 * file extension, the size gate and the UTF-8 gate, and cleaning of plain text and Markdown. For
 * .docx it covers the split into text parts and their coordinates, the errors for packages that
 * are not Word documents or are damaged, and how paragraphs, runs, soft-hyphen elements, tracked
 * deletions and XML references are read and written back. Packages are built in memory with the
 * DocxFixtures helpers and read back with readZip; runTexts shows how a clean spread its changes
 * over the text elements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "DocxFixtures.h"
#include "documents/Documents.h"
#include "documents/XmlText.h"
#include "engine/Clean.h"

using namespace ParvelleDocuments;
using namespace DocxFixtures;
using ParvelleEngine::Action;
using ParvelleEngine::CleanOptions;
using ParvelleEngine::Kind;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Returns the first entry with that name, or the text "(missing)" so that a failing assertion
// shows the part was absent.
std::string partXml(const std::vector<std::uint8_t>& package, const std::string& name) {
    for (const auto& e : readZip(package, {}))
        if (e.name == name) return std::string(e.data.begin(), e.data.end());
    return "(missing)";
}

// findTextNodes gives the text nodes in document order and nodeText reads each one, so the result
// shows the text of each element after a clean.
std::vector<std::string> runTexts(const std::string& xml) {
    std::vector<std::string> out;
    for (const auto& n : findTextNodes(xml)) out.push_back(nodeText(xml, n));
    return out;
}

// Only the named switches are set to true; every other key keeps the value of a default
// CleanOptions.
CleanOptions with(std::initializer_list<const char*> names) {
    CleanOptions o;
    for (const char* n : names) o[n] = true;
    return o;
}

}  // namespace

// Only the last extension counts, in any letter case: "a.docx.txt" is text, "archive.tar.gz" is
// ".gz", and ".docx" alone is still docx. A name with no dot gives "", a trailing dot gives ".",
// and a combining mark after "txt" leaves the extension unmatched.
TEST(DocumentFront, Classification) {
    using S = DocumentFormatSupport;
    EXPECT_EQ(classifyDocument("Report.DOCX"), S::supported(DocumentFormat::docx));
    EXPECT_EQ(classifyDocument("notes.markdown"), S::supported(DocumentFormat::markdown));
    EXPECT_EQ(classifyDocument("notes.MD"), S::supported(DocumentFormat::markdown));
    EXPECT_EQ(classifyDocument("a.docx.txt"), S::supported(DocumentFormat::text));
    EXPECT_EQ(classifyDocument(".docx"), S::supported(DocumentFormat::docx));
    EXPECT_EQ(classifyDocument("page.HTML"), S::notPortedYet(".html"));
    EXPECT_EQ(classifyDocument("page.htm"), S::notPortedYet(".htm"));
    EXPECT_EQ(classifyDocument("archive.tar.gz"), S::unsupported(".gz"));
    EXPECT_EQ(classifyDocument("README"), S::unsupported(""));
    EXPECT_EQ(classifyDocument("end."), S::unsupported("."));
    EXPECT_EQ(classifyDocument("x.txt\u0301"), S::unsupported(".txt\u0301"));
    EXPECT_EQ(DocumentError::unsupportedFormat("").description(), "Parvelle does not clean files with no extension.");
    EXPECT_EQ(DocumentError::unsupportedFormat(".gz").description(), "Parvelle does not clean .gz files.");
    EXPECT_EQ(DocumentError::notPortedYet(".odt").description(), ".odt files are not supported by the Mac app yet.");
    // ".clean" goes before the last extension; with no dot, or with only a leading dot as in
    // ".profile", it goes at the end, even though classifyDocument does read ".docx" as an
    // extension.
    EXPECT_EQ(cleanedFileName("report.docx"), "report.clean.docx");
    EXPECT_EQ(cleanedFileName("a.b.c"), "a.b.clean.c");
    EXPECT_EQ(cleanedFileName("README"), "README.clean");
    EXPECT_EQ(cleanedFileName(".profile"), ".profile.clean");
}

TEST(DocumentFront, SizeGateAndEncoding) {
    // One byte over maxDocumentBytes; the expected error below shows the limit is 26214400.
    std::vector<std::uint8_t> big(static_cast<std::size_t>(maxDocumentBytes) + 1, 'a');
    try {
        analyzeDocument(big, "big.pdf", {});
        FAIL();
    } catch (const DocumentError& e) {
        // A .pdf of this size fails on its format and not on its size, so the format is checked
        // before the size.
        EXPECT_EQ(e.kind(), DocumentError::Kind::unsupportedFormat);
    }
    try {
        analyzeDocument(big, "big.txt", {});
        FAIL();
    } catch (const DocumentError& e) {
        EXPECT_EQ(e, DocumentError::tooLarge(26214401, 26214400));
        EXPECT_EQ(e.description(), "This file is 26214401 bytes; Parvelle reads up to 26214400.");
    }
    big.pop_back();
    // Exactly 26214400 bytes is accepted, so the limit is inclusive.
    EXPECT_EQ(analyzeDocument(big, "big.txt", {}).byteCount, 26214400);
    try {
        // Plain text that is not valid UTF-8 is refused outright; it is not repaired as a .docx
        // part is.
        analyzeDocument(bytesOf("a\xFF"), "x.txt", {});
        FAIL();
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.description(), "This file is not valid UTF-8, so its text cannot be read.");
    }
}

TEST(DocumentFront, PlainText) {
    // Empty input still gives one part, named "text", with the empty range [0, 0) and no change.
    const auto empty = cleanDocument({}, "e.txt", {}, {});
    EXPECT_TRUE(empty.bytes.empty());
    EXPECT_FALSE(empty.changed());
    ASSERT_EQ(empty.parts.size(), 1u);
    EXPECT_EQ(empty.parts[0].name, "text");
    EXPECT_EQ(empty.parts[0].range, (HalfOpenRange{0, 0}));

    const auto md = cleanDocument(bytesOf("# Title\n\nplain"), "n.md", {}, {});
    EXPECT_EQ(md.bytes, bytesOf("# Title\n\nplain"));
    EXPECT_TRUE(md.changedParts.empty());

    // One zero-width space is removed: the part is named "markdown" and charDelta is 1, one code
    // point fewer.
    const auto dirty = cleanDocument(bytesOf("a\u200Bb"), "n.md", {}, {});
    EXPECT_EQ(dirty.bytes, bytesOf("ab"));
    EXPECT_EQ(dirty.changedParts, std::vector<std::string>{"markdown"});
    EXPECT_EQ(dirty.charDelta(), 1);
    EXPECT_EQ(dirty.result.summary.removed, 1);
}

TEST(DocumentFront, DocxPartsAndCoordinates) {
    const auto pkg = package({
        {"word/document.xml", body(paragraph({"Hi"}))},
        {"word/styles.xml", "<w:styles/>"},
        {"word/footer1.xml", body(paragraph({"Y\u200Bo"}) + paragraph({"a\nb\u200B"}))},
    });
    const auto a = analyzeDocument(pkg, "d.docx", {});
    EXPECT_EQ(a.text(), "HiY\u200Boa\nb\u200B");
    ASSERT_EQ(a.parts.size(), 2u);
    EXPECT_EQ(a.parts[1].role, DocumentPartRole::footer);
    EXPECT_EQ(a.parts[1].range, (HalfOpenRange{2, 9}));
    ASSERT_EQ(a.parts[1].findings.size(), 2u);
    EXPECT_EQ(a.parts[1].findings[0].index, 1);
    EXPECT_EQ(a.parts[1].findings[1].index, 6);
    EXPECT_EQ(a.parts[1].findings[1].line, 2);
    EXPECT_EQ(a.parts[1].findings[1].col, 2);
    EXPECT_EQ(a.result.findings[0].index, 3);
    EXPECT_EQ(a.result.findings[0].line, 1);
    EXPECT_EQ(a.result.findings[0].col, 4);
    EXPECT_EQ(a.result.findings[1].index, 8);
    EXPECT_EQ(a.result.findings[1].line, 2);
    EXPECT_EQ(a.result.findings[1].col, 2);
    // The analysis's result already holds the cleaned text, while the part's cleanedText stays its
    // original text.
    EXPECT_EQ(a.result.text, "HiYoa\nb");
    EXPECT_EQ(a.parts[1].cleanedText, a.parts[1].text);
    ASSERT_TRUE(a.report.has_value());

    const auto c = cleanDocument(pkg, "d.docx", {}, {});
    EXPECT_TRUE(c.changed());
    EXPECT_EQ(c.changedParts, std::vector<std::string>{"word/footer1.xml"});
    // Two text nodes lose one character each, so the clean counts 2 changed nodes, and charDelta
    // is 2.
    EXPECT_EQ(c.changedNodes, 2);
    EXPECT_EQ(c.result.findings, a.result.findings);
    EXPECT_EQ(c.parts[1].cleanedText, "Yoa\nb");
    EXPECT_EQ(c.parts[1].changedNodes, 2);
    EXPECT_TRUE(c.parts[1].xmlChanged);
    EXPECT_FALSE(c.parts[0].xmlChanged);
    EXPECT_EQ(c.charDelta(), 2);
    EXPECT_EQ(partXml(c.bytes, "word/styles.xml"), "<w:styles/>");
}

// A document of nothing but findings: each held in a few bytes, and once, by
// the part and the document alike; the counts are exact.
TEST(DocumentFront, FindingsAreHeldCompactlyAndOnce) {
    // 2000 soft hyphens on one line in the body, and 1000 lines of a zero-width space each in the
    // header, give 3000 findings in all.
    std::string shy, zwsp;
    for (int i = 0; i < 2000; ++i) shy += "\u00AD";
    for (int i = 0; i < 1000; ++i) zwsp += "\u200B\n";
    const auto pkg = package({{"word/document.xml", body(paragraph({shy}))}, {"word/header1.xml", body(paragraph({zwsp}))}});
    const DocumentAnalysis analysis = analyzeDocument(pkg, "d.docx", {});
    const CleanedDocument cleaned = cleanDocument(pkg, "d.docx", {}, {});
    for (const bool cleaning : {false, true}) {
        const auto& a = cleaning ? cleaned.result : analysis.result;
        const auto& parts = cleaning ? cleaned.parts : analysis.parts;
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(a.findings.size(), 3000u);
        EXPECT_EQ(a.summary.removed + a.summary.foundNotTargeted, 3000);
        // That bounds storage at about 3 bytes a finding plus a fixed 512 bytes, so each finding
        // is held in compact form.
        EXPECT_LE(a.findings.storageBytes(), 3u * 3000u + 512u);
        // Each part's findings share storage with the document's list rather than holding a second
        // copy.
        for (const auto& p : parts) EXPECT_TRUE(p.findings.sharesStorage(a.findings)) << p.name;
        EXPECT_EQ(parts[0].findings.size(), 2000u);
        EXPECT_EQ(parts[1].findings[999].line, 1000);
        EXPECT_EQ(a.findings[2999].line, 1000);
        EXPECT_EQ(a.findings[2000].col, 2001);  // the header's first line goes on from the body's
        EXPECT_EQ(a.findings[2999].name, "ZERO WIDTH SPACE");
    }
}

TEST(DocumentFront, DocxWithoutTextAndBadPackages) {
    // An empty paragraph still makes document.xml a text part, with empty text; the clean changes
    // nothing but still writes a package.
    const auto pkg = package({{"word/document.xml", body("<w:p/>")}, {"word/styles.xml", "<w:styles/>"}});
    const auto a = analyzeDocument(pkg, "d.docx", {});
    ASSERT_EQ(a.parts.size(), 1u);
    EXPECT_EQ(a.text(), "");
    const auto c = cleanDocument(pkg, "d.docx", {}, {});
    EXPECT_FALSE(c.changed());
    EXPECT_FALSE(c.bytes.empty());
    // A ZIP archive renamed to .docx is no Word document: without the body, or
    // without the content types every package lists, it is refused, not cleaned.
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> notWord = {
        {package({{"word/styles.xml", "<w:styles/>"}}), "word/document.xml"},
        {writeZip({DocxFixtures::entry("notes.txt", "plain"), DocxFixtures::entry("word/header1.xml", body(paragraph({"x"})))}),
         "word/document.xml"},
        {writeZip({DocxFixtures::entry("word/document.xml", body(paragraph({"x\u200B"})))}), "[Content_Types].xml"},
        {writeZip({}), "word/document.xml"},
    };
    for (const auto& [bytes, missing] : notWord) {
        for (const bool clean : {false, true}) {
            try {
                if (clean) cleanDocument(bytes, "d.docx", {}, {});
                else analyzeDocument(bytes, "d.docx", {});
                ADD_FAILURE() << missing << clean;
            } catch (const DocumentError& e) {
                EXPECT_EQ(e, DocumentError::notWordDocument(missing));
                EXPECT_EQ(e.description(), "This package is not a Word document: it has no " + missing + ".");
            }
        }
    }
    // Bytes that are no ZIP at all fail with the zip kind, because the end-of-central-directory
    // record is missing.
    try {
        analyzeDocument(bytesOf("not a zip at all, not even close"), "d.docx", {});
        FAIL();
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.kind(), DocumentError::Kind::zip);
        EXPECT_EQ(e.description(), "This file is not a ZIP package: it has no end-of-central-directory record.");
    }
    // A body with a bad byte is read with U+FFFD in its place for analysis, but the clean refuses
    // to rewrite it.
    const auto bad = package({{"word/document.xml", body(paragraph({"x\xFF"}))}});
    EXPECT_EQ(analyzeDocument(bad, "d.docx", {}).text(), "x\uFFFD");
    try {
        cleanDocument(bad, "d.docx", {}, {});
        FAIL();
    } catch (const DocumentError& e) {
        EXPECT_EQ(e, DocumentError::partNotUTF8("word/document.xml"));
        EXPECT_EQ(e.description(), "The part word/document.xml is not valid UTF-8, so it cannot be rewritten safely.");
    }
    // A part named with control characters is quoted with them escaped.
    EXPECT_EQ(DocumentError::partNotUTF8(std::string("word/header\0\n.xml", 17)).description(),
              "The part word/header\\u0000\\u000A.xml is not valid UTF-8, so it cannot be rewritten safely.");
}

// The package is read one entry at a time, but a package that cannot be read still
// fails as such: a part that is not UTF-8 before the damaged entry does not hide it.
TEST(DocumentFront, DamagedPackageWinsOverAnEarlierBadPart) {
    // Every check here must report the damaged entry, not the non-UTF-8 body that comes first in
    // the package.
    auto pkg = package({{"word/document.xml", body(paragraph({"x\xFF"}))}, {"word/styles.xml", "<w:styles/>"}});
    const std::string name = "word/styles.xml";
    // The first occurrence of the name is in its local header, which comes before the central
    // directory.
    const auto at = std::search(pkg.begin(), pkg.end(), name.begin(), name.end());  // its local header's name
    ASSERT_NE(at, pkg.end());
    *(at - 30) = 'X';  // the local header's signature
    const std::string sentence = "This package is damaged: the local header for word/styles.xml is missing or malformed.";
    for (const bool clean : {false, true}) {
        try {
            if (clean) cleanDocument(pkg, "d.docx", {}, {});
            else analyzeDocument(pkg, "d.docx", {});
            ADD_FAILURE() << clean;
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.kind(), DocumentError::Kind::zip);
            EXPECT_EQ(e.description(), sentence);
        }
    }
}

// Trailing-blank stripping acts at the end of a paragraph, never at a run boundary:
// "Hello " + bold "world" stays two words.
TEST(DocxParagraphs, RunBoundaryIsNotALineEnd) {
    // In paragraph 1 the space at the end of "Hello " is kept, because the run ends mid-paragraph.
    // In paragraph 2 the three spaces across runs collapse into one, the zero-width space goes,
    // and "end  " loses its blanks at the paragraph's end.
    const auto options = with({"trailing", "collapse"});
    const auto pkg = package({{"word/document.xml",
                               body(paragraph({"Hello ", "world"}) + paragraph({"two  ", " spaces\u200B", "end  "}))}});
    const auto c = cleanDocument(pkg, "d.docx", options, {});
    const std::string xml = partXml(c.bytes, "word/document.xml");
    const auto runs = runTexts(xml);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0], "Hello ");
    EXPECT_EQ(runs[1], "world");
    EXPECT_EQ(runs[2] + runs[3], "two spaces");
    EXPECT_EQ(runs[4], "end");
    // Paragraphs join with no separator in the part's cleaned text.
    EXPECT_EQ(c.parts[0].cleanedText, "Hello worldtwo spacesend");
    EXPECT_EQ(c.result.text, c.parts[0].cleanedText);
    // Nothing but the second paragraph changed.
    const auto untouched = cleanDocument(package({{"word/document.xml", body(paragraph({"Hello ", "world"}))}}), "d.docx",
                                         options, {});
    EXPECT_FALSE(untouched.changed());
    EXPECT_EQ(untouched.changedNodes, 0);
}

// A line break element is a real line end: blanks before it go.
TEST(DocxParagraphs, BreakElementsAreLineEnds) {
    // "line  " loses its blanks before the break, and the tab element plus the two spaces after it
    // collapse into one blank.
    const std::string p = "<w:p><w:r><w:t xml:space=\"preserve\">line  </w:t><w:br/><w:t>next</w:t><w:tab/>"
                          "<w:t xml:space=\"preserve\">  col</w:t></w:r></w:p>";
    const auto c = cleanDocument(package({{"word/document.xml", body(p)}}), "d.docx", with({"trailing", "collapse"}), {});
    const auto runs = runTexts(partXml(c.bytes, "word/document.xml"));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], "line");
    EXPECT_EQ(runs[1], "next");
    // The tab element and the two spaces after it are one run of blanks: the
    // element stays (markup is never removed) and the spaces collapse into it.
    EXPECT_EQ(runs[2], " col");
}

// Word keeps a soft hyphen as an element of its run, not as U+00AD in the text:
// it is a finding at its place in the paragraph, and the element goes with the
// character. A non-breaking hyphen is a visible character and stays. Deleted
// text of a tracked change is text of its paragraph as well, so a rejected
// change cannot bring a hidden character back.
TEST(DocxParagraphs, SoftHyphenElementsAndDeletedText) {
    // The soft hyphen appears as a self-closing element, as one with an attribute and a space, and
    // as an open and close pair; all three count.
    const std::string p = "<w:p><w:r><w:t>Ex</w:t><w:softHyphen/><w:t>am</w:t><w:softHyphen w:x=\"1\" /></w:r>"
                          "<w:r><w:softHyphen></w:softHyphen><w:t>ple</w:t><w:noBreakHyphen/><w:t>ok</w:t></w:r>"
                          "<w:del w:id=\"3\"><w:r><w:delText xml:space=\"preserve\"> gone\u200B</w:delText></w:r></w:del></w:p>";
    const auto pkg = package({{"word/document.xml", body(p)}, {"word/footer1.xml", body("<w:p><w:r><w:t>x</w:t><w:softHyphen/></w:r></w:p>")}});
    const auto a = analyzeDocument(pkg, "d.docx", {});
    ASSERT_EQ(a.parts.size(), 2u);
    // Indexes in the part's text are E0 x1 shy2 a3 m4 shy5 shy6 p7 l8 e9 o10 k11 space12 g13 o14
    // n15 e16 zwsp17. The non-breaking hyphen gives no text.
    EXPECT_EQ(a.parts[0].text, "Ex\u00ADam\u00AD\u00ADpleok gone\u200B");
    std::vector<std::pair<std::int64_t, std::uint32_t>> found;
    for (const auto& f : a.parts[0].findings) found.emplace_back(f.index, f.cp);
    EXPECT_EQ(found, (std::vector<std::pair<std::int64_t, std::uint32_t>>{{2, 0xAD}, {5, 0xAD}, {6, 0xAD}, {17, 0x200B}}));
    EXPECT_EQ(a.parts[0].summary.removed, 4);
    EXPECT_EQ(a.parts[1].summary.removed, 1);
    EXPECT_EQ(a.parts[1].findings[0].index, 1);
    EXPECT_EQ(a.result.summary.removed, 5);

    const auto c = cleanDocument(pkg, "d.docx", {}, {});
    EXPECT_EQ(c.result.summary.removed, 5);
    EXPECT_EQ(c.parts[0].cleanedText, "Exampleok gone");
    const std::string xml = partXml(c.bytes, "word/document.xml");
    EXPECT_EQ(xml.find("softHyphen"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:r><w:t>ple</w:t><w:noBreakHyphen/><w:t>ok</w:t></w:r>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:delText xml:space=\"preserve\"> gone</w:delText>"), std::string::npos) << xml;
    EXPECT_EQ(partXml(c.bytes, "word/footer1.xml"), body("<w:p><w:r><w:t>x</w:t></w:r></w:p>"));
    // Cleaned again, nothing is left to find.
    EXPECT_EQ(analyzeDocument(c.bytes, "d.docx", {}).result.summary.removed, 0);
    // A soft hyphen that a clean turns into something else is written as text.
    const auto replaced = cleanXmlTextNodes("<w:r><w:softHyphen/></w:r>", [](const std::string& t) {
        return t == "\u00AD" ? std::string(" -") : t;
    });
    EXPECT_EQ(replaced.xml, "<w:r><w:t xml:space=\"preserve\"> -</w:t></w:r>");
    // None of these malformed elements is read as a soft hyphen, and the "x" inside the open and
    // close pair is not text either.
    EXPECT_EQ(findXmlText("<w:softHyphenX/><w:softHyphen/x><w:softHyphen>x</w:softHyphen>"), "");
}

// A look-alike letter alone in its run is judged in its word: reported and replaced alike.
TEST(DocxParagraphs, LookAlikeInItsOwnRun) {
    const auto pkg = package({{"word/document.xml", body(paragraph({"p", "\u0430", "ypal"}))}});
    const auto options = with({"confusables"});
    const auto a = analyzeDocument(pkg, "d.docx", options);
    ASSERT_EQ(a.result.findings.size(), 1u);
    EXPECT_EQ(a.result.findings[0].kind, Kind::confusable);
    EXPECT_EQ(a.result.findings[0].action, Action::replaced);
    EXPECT_EQ(a.result.findings[0].index, 1);
    const auto c = cleanDocument(pkg, "d.docx", options, {});
    const auto runs = runTexts(partXml(c.bytes, "word/document.xml"));
    EXPECT_EQ(runs, (std::vector<std::string>{"p", "a", "ypal"}));
    EXPECT_EQ(c.result.text, "paypal");
    EXPECT_EQ(c.result.findings, a.result.findings);
    // In separate paragraphs the words are separate: an all-Cyrillic word stays.
    const auto apart = cleanDocument(package({{"word/document.xml", body(paragraph({"p"}) + paragraph({"\u0430"}))}}),
                                     "d.docx", options, {});
    EXPECT_FALSE(apart.changed());
    EXPECT_TRUE(apart.result.findings.empty());
}

// Word XML references are read with XML's rules and CR is written back as a reference.
TEST(DocxParagraphs, XmlReferencesAndCarriageReturn) {
    // &#x85; is read as U+0085 and reported as a line break; &#13; is a carriage return and
    // &#x200B; a zero-width space.
    const auto pkg = package({{"word/document.xml", body(paragraph({"a&#x85;b", "c&#13;d&#x200B;"}))}});
    const auto a = analyzeDocument(pkg, "d.docx", {});
    ASSERT_EQ(a.result.findings.size(), 2u);
    EXPECT_EQ(a.result.findings[0].cp, 0x85u);
    EXPECT_EQ(a.result.findings[0].kind, Kind::lineBreak);
    const auto c = cleanDocument(pkg, "d.docx", with({"newlines"}), {});
    const std::string xml = partXml(c.bytes, "word/document.xml");
    // With the newlines switch, U+0085 becomes a line feed that is written literally.
    EXPECT_NE(xml.find(">a\nb</w:t>"), std::string::npos) << xml;
    const auto kept = cleanDocument(pkg, "d.docx", {}, {});
    const std::string keptXml = partXml(kept.bytes, "word/document.xml");
    // With no switches, the first text element is not rewritten. The second loses its zero-width
    // space, and its carriage return is written back as &#13;.
    EXPECT_NE(keptXml.find(">a&#x85;b</w:t>"), std::string::npos) << keptXml;  // untouched element: byte for byte
    EXPECT_NE(keptXml.find(">c&#13;d</w:t>"), std::string::npos) << keptXml;
}

TEST(DocxRewrite, ExtrasAndUntouchedEntries) {
    // Six entries go through the rewrite with DocumentExtras::none() and with every extra switched
    // on.
    const std::vector<ZipEntry> entries = {
        entry("word/document.xml", body("<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"1234567\"><w:r><w:t>x</w:t></w:r></w:p>")),
        entry("word/settings.xml", "<w:settings><w:rsids>\n<w:rsidRoot w:val=\"00A1B2C3\"/>\n<w:rsid w:val=\"00A1B2C3\"/>\n</w:rsids><w:zoom/></w:settings>"),
        entry("word/styles.xml", "<w:style w:rsidR=\"00A1B2C3\"/>"),
        entry("docProps/core.xml", "<dc:title>T</dc:title><dc:creator a=\"1\">Ann</dc:creator>"),
        entry("docProps/custom.xml", "<Properties/>"),
        entry("[Content_Types].xml", "<Override PartName=\"/docProps/custom.xml\"/>"),
    };
    const auto none = rewriteDocx(entries, {}, DocumentExtras::none());
    // With no extras nothing changes, yet document.xml still has an entry in changedNodesByPart,
    // set to 0.
    EXPECT_EQ(none.entries, entries);
    EXPECT_TRUE(none.changedParts.empty());
    EXPECT_EQ(none.changedNodesByPart.at("word/document.xml"), 0);

    // Result with every extra on. document.xml loses w:rsidR but keeps w:rsidRDefault.
    // settings.xml loses the whole rsids block. styles.xml is unchanged. core.xml's creator is
    // emptied while the title stays. custom.xml is dropped, leaving 5 entries. [Content_Types].xml
    // is passed through as it was.
    const auto all = rewriteDocx(entries, {}, DocumentExtras{true, true});
    EXPECT_EQ(all.changedParts, (std::vector<std::string>{"word/document.xml", "word/settings.xml", "docProps/core.xml",
                                                          "docProps/custom.xml"}));
    ASSERT_EQ(all.entries.size(), 5u);
    auto text = [&](std::size_t i) { return std::string(all.entries[i].data.begin(), all.entries[i].data.end()); };
    EXPECT_NE(text(0).find("<w:p w:rsidRDefault=\"1234567\">"), std::string::npos) << text(0);
    EXPECT_EQ(text(1), "<w:settings><w:zoom/></w:settings>");
    EXPECT_EQ(text(2), "<w:style w:rsidR=\"00A1B2C3\"/>");
    EXPECT_EQ(text(3), "<dc:title>T</dc:title><dc:creator a=\"1\"></dc:creator>");
    EXPECT_EQ(all.entries[4], entries[5]);
    // Removing attributes is not counted as a changed text node.
    EXPECT_EQ(all.changedNodesByPart.at("word/document.xml"), 0);

    const std::vector<ZipEntry> badCore = {entry("docProps/core.xml", "\xFF")};
    // A non-UTF-8 core.xml is passed through untouched with no extras, but throws once the first
    // extra is on.
    EXPECT_NO_THROW(rewriteDocx(badCore, {}, DocumentExtras::none()));
    EXPECT_THROW(rewriteDocx(badCore, {}, DocumentExtras{true, false}), DocumentError);
}

// Whatever the runs and switches, each paragraph written back reads as the
// engine's clean of the whole paragraph, and the report's text is what was written.
TEST(DocxParagraphs, WrittenParagraphsEqualTheEnginesCleanOfTheParagraph) {
    // The pieces cover blanks, hidden and directional characters, a mixed-script word, dashes, a
    // combining mark, a full-width letter and a curly quote. The fixed seed makes a failing round
    // repeat.
    const std::vector<std::string> pieces = {"word", " ", "  ", "\u200B", "\u00A0", "p\u0430y", "\u2014", " \u2014 ",
                                             "\t", "\u200D", "\u05D0", "\u200F", "e\u0301", "\uFF21", "\u2019", "x"};
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        CleanOptions options;
        for (auto key : CleanOptions::optionKeys) options[key] = rng() % 2 == 0;
        std::string paragraphs;
        std::vector<std::string> expected;
        const int count = 1 + static_cast<int>(rng() % 3);
        for (int p = 0; p < count; ++p) {
            std::vector<std::string> runs;
            std::string joined;
            const int n = 1 + static_cast<int>(rng() % 4);
            for (int r = 0; r < n; ++r) {
                std::string run;
                // A run may be empty: len ranges over 0 to 3 pieces.
                const int len = static_cast<int>(rng() % 4);
                for (int k = 0; k < len; ++k) run += pieces[rng() % pieces.size()];
                runs.push_back(run);
                joined += run;
            }
            paragraphs += paragraph(runs);
            expected.push_back(ParvelleEngine::cleanText(joined, options));
        }
        const auto cleaned = cleanDocument(package({{"word/document.xml", body(paragraphs)}}), "d.docx", options, {});
        const std::string xml = partXml(cleaned.bytes, "word/document.xml");
        // Paragraph by paragraph, the runs written back concatenate to the engine's text.
        std::vector<std::string> written;
        std::size_t at = 0;
        // The split relies on each paragraph starting with exactly "<w:p>" and holding no nested
        // paragraph; the written paragraphs are matched by position with the expected list.
        while ((at = xml.find("<w:p>", at)) != std::string::npos) {
            const std::size_t end = xml.find("</w:p>", at);
            std::string text;
            for (const auto& run : runTexts(xml.substr(at, end - at))) text += run;
            written.push_back(text);
            at = end;
        }
        ASSERT_EQ(written, expected) << "round " << round;
        std::string all;
        for (const auto& w : written) all += w;
        ASSERT_EQ(cleaned.result.text, all);
        ASSERT_EQ(cleaned.parts[0].cleanedText, all);
    }
}

// A text box's paragraphs are paragraphs of their own; the paragraph around the
// box keeps its runs before and after it together.
TEST(DocxParagraphs, NestedParagraphsAndLooseText) {
    // The outer paragraph holds "Hello ", then a text box whose own paragraph holds "inner  ",
    // then "world"; "loose  " sits outside any paragraph.
    const std::string outer = "<w:p><w:r><w:t xml:space=\"preserve\">Hello </w:t></w:r><w:r><w:pict><w:txbxContent>"
                              "<w:p><w:r><w:t xml:space=\"preserve\">inner  </w:t></w:r></w:p>"
                              "</w:txbxContent></w:pict></w:r><w:r><w:t>world</w:t></w:r></w:p>"
                              "<w:t xml:space=\"preserve\">loose  </w:t>";
    const auto c = cleanDocument(package({{"word/document.xml", body(outer)}}), "d.docx", with({"trailing"}), {});
    // "inner  " and "loose  " each end their own line and are stripped; "Hello " is kept because
    // "world" follows in the same outer paragraph.
    EXPECT_EQ(runTexts(partXml(c.bytes, "word/document.xml")), (std::vector<std::string>{"Hello ", "inner", "world", "loose"}));
    // Only the text box's text and the loose text change, so 2 nodes change.
    EXPECT_EQ(c.changedNodes, 2);
}
