/*
 * Tests the document cleaner from end to end. The docx tests build small Word packages in memory
 * with writeZip. Each one runs analyze, which counts findings and leaves the bytes alone, and
 * clean, which returns new bytes and a changed flag. Other tests check that refusals come back as
 * DocumentRefusal values that can be compared by their payload. These cover bad packages, file
 * extensions, invalid UTF-8 and size, and the extension checks are repeated through
 * DocumentClassification::kind.
 */
#include <gtest/gtest.h>

#include <string>

#include "Parvelle/Batch/DocumentCleaning.h"
#include "documents/Zip.h"

using namespace Parvelle;

namespace {

// Copies each char of s into one byte, so "\xFF" stays a single invalid UTF-8 byte.
std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Builds a minimal package of three entries: content types, word/document.xml and
// word/footer1.xml. Each XML part wraps its text in a single paragraph run.
std::vector<std::uint8_t> docx(const std::string& bodyText, const std::string& footerText) {
    auto entry = [](std::string name, std::string xml) {
        return ParvelleDocuments::ZipEntry{std::move(name), bytes(xml), ParvelleDocuments::ZipCompression::deflate, 0, 0x21,
                                           0x01800000};
    };
    const std::string open = "<w:document><w:body><w:p><w:r><w:t>";
    const std::string close = "</w:t></w:r></w:p></w:body></w:document>";
    return ParvelleDocuments::writeZip({entry("[Content_Types].xml", "<Types/>"), entry("word/document.xml", open + bodyText + close),
                                        entry("word/footer1.xml", open + footerText + close)});
}


}  // namespace

TEST(EngineDocumentCleaner, AnalyzeAndCleanADocx) {
    // The habits callback reports the byte length of the text it receives as its word count. This
    // lets the check on words below prove the text handed over is the body and footer joined with
    // no separator, taken before cleaning.
    const EngineDocumentCleaner cleaner([](const std::string& text) {
        ProseHabitsReport r;
        r.words = static_cast<std::int64_t>(text.size());
        return r;
    });
    // The body carries U+200B and the footer carries U+00A0, so each part has exactly one finding.
    const auto data = docx("He\u200Bllo", "Fo\u00A0ot");
    CleanOptions options;
    options.spaces = true;
    const DocumentReport report = cleaner.analyze(data, "Report.docx", options);
    EXPECT_EQ(report.kind, DocumentKind::docx);
    EXPECT_EQ(report.byteCount, static_cast<std::int64_t>(data.size()));
    // analyze edits nothing, so no nodes change; clean below reports 2, one for each part's text
    // run.
    EXPECT_EQ(report.changedNodes, 0);
    EXPECT_EQ(report.result.summary.removed, 1);
    EXPECT_EQ(report.result.summary.replaced, 1);
    EXPECT_TRUE(report.result.didChangeText);
    ASSERT_EQ(report.parts.size(), 2u);
    EXPECT_EQ(report.parts[1].kind, DocumentPartKind::footer);
    EXPECT_EQ(report.parts[1].summary.replaced, 1);
    EXPECT_EQ(report.habits.words, static_cast<std::int64_t>(std::string("He\u200BlloFo\u00A0ot").size()));
    // Both parts have a finding, which meets the two-part minimum, so both are listed.
    EXPECT_EQ(partsWithFindings(report).size(), 2u);

    const CleanedDocumentBytes cleaned = cleaner.clean(data, "Report.docx", options);
    EXPECT_TRUE(cleaned.changed);
    EXPECT_EQ(cleaned.report.changedNodes, 2);
    // U+200B is removed and U+00A0 becomes a plain space, giving "HelloFo ot" across both parts.
    EXPECT_EQ(cleaned.report.result.text, "HelloFo ot");
    const auto entries = ParvelleDocuments::readZip(cleaned.bytes, {});
    EXPECT_EQ(std::string(entries[0].data.begin(), entries[0].data.end()).find("\u200B"), std::string::npos);

    // Text with no findings comes back unchanged, and changed stays false.
    const CleanedDocumentBytes same = cleaner.clean(docx("plain", "text"), "a.docx", options);
    EXPECT_FALSE(same.changed);
    EXPECT_FALSE(same.report.result.didChangeText);
}

TEST(EngineDocumentCleaner, RefusalsFromTheDocumentFormats) {
    const EngineDocumentCleaner cleaner;
    // Runs analyze and returns the refusal it throws. If nothing is thrown, it records a failure
    // naming the file.
    auto refusal = [&](const std::vector<std::uint8_t>& data, const std::string& name) -> DocumentRefusal {
        try {
            cleaner.analyze(data, name, {});
        } catch (const DocumentRefusal& r) {
            return r;
        }
        ADD_FAILURE() << name;
        return {};
    };
    EXPECT_EQ(refusal(bytes("this is not a zip package at all"), "x.docx"),
              (DocumentRefusal{DocumentRefusal::DamagedPackage{
                  "This file is not a ZIP package: it has no end-of-central-directory record."}}));
    // A ZIP archive renamed to .docx is a damaged document, not an empty one.
    const auto zip = ParvelleDocuments::writeZip({ParvelleDocuments::ZipEntry{
        "notes.txt", bytes("just notes"), ParvelleDocuments::ZipCompression::deflate, 0, 0x21, 0x01800000}});
    EXPECT_EQ(refusal(zip, "notes.docx"),
              (DocumentRefusal{DocumentRefusal::DamagedPackage{
                  "This package is not a Word document: it has no word/document.xml."}}));
    // Classification goes by the last extension: no extension at all gives an empty one, and
    // ".htm" is a known format refused as not yet ported.
    EXPECT_EQ(refusal(bytes("x"), "x.pdf"), (DocumentRefusal{DocumentRefusal::UnsupportedFormat{".pdf"}}));
    EXPECT_EQ(refusal(bytes("x"), "README"), (DocumentRefusal{DocumentRefusal::UnsupportedFormat{""}}));
    EXPECT_EQ(refusal(bytes("x"), "page.htm"), (DocumentRefusal{DocumentRefusal::NotPortedYet{".htm"}}));
    // Invalid UTF-8 in a plain text file names no part (nullopt).
    EXPECT_EQ(refusal(bytes("a\xFF"), "a.txt"), (DocumentRefusal{DocumentRefusal::NotUTF8{std::nullopt}}));
    // 26214401 is one byte past maxDocumentFileBytes (26214400). TooLarge carries the actual size,
    // then the limit.
    std::vector<std::uint8_t> big(26214401, 'a');
    EXPECT_EQ(refusal(big, "big.md"), (DocumentRefusal{DocumentRefusal::TooLarge{26214401, 26214400}}));
    // Inside a docx, the invalid byte is reported with the name of the part that holds it.
    try {
        cleaner.clean(docx("x\xFF", "y"), "bad.docx", {});
        FAIL();
    } catch (const DocumentRefusal& r) {
        EXPECT_EQ(r, (DocumentRefusal{DocumentRefusal::NotUTF8{std::string("word/document.xml")}}));
    }
}

TEST(EngineDocumentCleaner, PlainTextAndClassification) {
    const auto cleaner = DocumentCleanerFactory::live();
    const auto report = cleaner->analyze(bytes("a\u200Bb"), "n.md", {});
    EXPECT_EQ(report.kind, DocumentKind::markdown);
    ASSERT_EQ(report.parts.size(), 1u);
    EXPECT_EQ(report.parts[0].name, "markdown");
    const auto cleaned = cleaner->clean(bytes("a\u200Bb"), "n.txt", {});
    EXPECT_EQ(cleaned.bytes, bytes("ab"));
    EXPECT_TRUE(cleaned.changed);

    using DocumentClassification::kind;
    // Extensions match without regard to case. Refusals carry the extension lowercased, ".HTML" as
    // ".html", and only the last one counts, so "tar.gz" gives ".gz".
    EXPECT_EQ(std::get<DocumentKind>(kind("Report.DOCX")), DocumentKind::docx);
    EXPECT_EQ(std::get<DocumentKind>(kind("notes.markdown")), DocumentKind::markdown);
    EXPECT_EQ(std::get<DocumentRefusal>(kind("page.HTML")), (DocumentRefusal{DocumentRefusal::NotPortedYet{".html"}}));
    EXPECT_EQ(std::get<DocumentRefusal>(kind("archive.tar.gz")), (DocumentRefusal{DocumentRefusal::UnsupportedFormat{".gz"}}));
}

TEST(EngineDocumentCleaner, ReportsTheProseHabitsOfTheTextByDefault) {
    const EngineDocumentCleaner cleaner;
    // The default cleaner counts words across body and footer: 5 + 2 = 7.
    const DocumentReport report = cleaner.analyze(docx("One two three four five.", "six seven"), "a.docx", CleanOptions{});
    EXPECT_EQ(report.habits.words, 7);
}
