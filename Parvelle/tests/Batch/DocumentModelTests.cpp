/*
 * Tests the document model helpers. partsWithFindings lists parts only once at least two have
 * findings, and keeps their order. isEmpty counts any nonzero summary field as a finding. fromRaw
 * matches lowercase names exactly, unknown part roles fall back to body, and each refusal case
 * maps to its snake_case code.
 */
#include <gtest/gtest.h>

#include "Parvelle/Batch/DocumentModel.h"

using namespace Parvelle;

namespace {

// Builds a part count from its name, kind and four-field summary.
DocumentPartCount part(const std::string& name, DocumentPartKind kind, CleanSummary s) { return {name, kind, s}; }

}  // namespace

TEST(DocumentModel, PartsWithFindingsNeedsTwo) {
    DocumentReport r;
    r.parts = {part("word/document.xml", DocumentPartKind::body, {}),
               part("word/footnotes.xml", DocumentPartKind::footnotes, {1, 0, 0, 0})};
    // Only the footnotes part has a finding, and one is below the two needed, so nothing is
    // listed.
    EXPECT_TRUE(partsWithFindings(r).empty());
    // The header's finding and the body's replacement make three parts with findings, all listed.
    r.parts.insert(r.parts.begin() + 1, part("word/header1.xml", DocumentPartKind::header, {0, 0, 0, 2}));
    r.parts[0].summary.replaced = 1;
    const auto listed = partsWithFindings(r);
    ASSERT_EQ(listed.size(), 3u);
    // After the insert, index 2 is the footnotes part; clearing it leaves body and header, in part
    // order.
    r.parts[2].summary = {};
    const auto two = partsWithFindings(r);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(id(two[0]), "word/document.xml");
    EXPECT_EQ(id(two[1]), "word/header1.xml");
    EXPECT_FALSE(isEmpty(part("x", DocumentPartKind::body, {0, 0, 0, 1})));  // found-not-targeted counts
}

TEST(DocumentModel, KindsAndRefusalCodes) {
    EXPECT_EQ(fromRaw<DocumentKind>("docx"), DocumentKind::docx);
    EXPECT_EQ(fromRaw<DocumentKind>("markdown"), DocumentKind::markdown);
    EXPECT_EQ(fromRaw<DocumentKind>("text"), DocumentKind::text);
    // Parsing is case-sensitive: "Docx" is no kind.
    EXPECT_EQ(fromRaw<DocumentKind>("Docx"), std::nullopt);
    EXPECT_EQ(label(DocumentKind::docx), "Word document");
    EXPECT_EQ(documentPartKindFromRole("footer"), DocumentPartKind::footer);
    // An unknown role becomes body.
    EXPECT_EQ(documentPartKindFromRole("nonsense"), DocumentPartKind::body);
    // 26214400 = 25 × 1024 × 1024.
    EXPECT_EQ(maxDocumentFileBytes, 26214400);

    const DocumentRefusal empty{DocumentRefusal::UnsupportedFormat{""}};
    const DocumentRefusal gz{DocumentRefusal::UnsupportedFormat{".gz"}};
    // Refusals compare by payload, so two with the same case but different extensions are unequal
    // while sharing one code.
    EXPECT_NE(empty, gz);
    EXPECT_EQ(kind(empty), "unsupported_format");
    EXPECT_EQ(kind(gz), "unsupported_format");
    EXPECT_EQ(kind(DocumentRefusal{DocumentRefusal::TooLarge{26214401, 26214400}}), "too_large");
    EXPECT_EQ(kind(DocumentRefusal{DocumentRefusal::IsFolder{}}), "is_folder");
    EXPECT_EQ(kind(DocumentRefusal{DocumentRefusal::NoFreeName{}}), "no_free_name");
    EXPECT_EQ(kind(DocumentRefusal{DocumentRefusal::NotUTF8{std::nullopt}}), "not_utf8");
    EXPECT_EQ(kind(DocumentRefusal{DocumentRefusal::CouldNotWrite{"x"}}), "could_not_write");
}
