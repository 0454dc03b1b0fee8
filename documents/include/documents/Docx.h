#pragma once
// What a Word package hides besides its text, the names of the parts the
// document module looks at, and the rewrite of a package's entries.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "documents/Zip.h"

#include <unicode/regex.h>

namespace ParvelleDocuments {

namespace DocxPart {
inline constexpr std::string_view document = "word/document.xml";
inline constexpr std::string_view comments = "word/comments.xml";
inline constexpr std::string_view settings = "word/settings.xml";
inline constexpr std::string_view core = "docProps/core.xml";
inline constexpr std::string_view app = "docProps/app.xml";
inline constexpr std::string_view custom = "docProps/custom.xml";
}  // namespace DocxPart

namespace DocxMetadata {
const std::vector<std::string>& coreFields();
const std::vector<std::string>& appFields();
}  // namespace DocxMetadata

struct DocxMetadataEntry {
    std::string field;
    std::string value;
    friend bool operator==(const DocxMetadataEntry&, const DocxMetadataEntry&) = default;
};

struct DocxReport {
    std::int64_t hiddenRuns = 0;
    std::int64_t whiteTextRuns = 0;
    std::int64_t tinyTextRuns = 0;
    std::int64_t trackedInsertions = 0;
    std::int64_t trackedDeletions = 0;
    std::int64_t comments = 0;
    std::int64_t rsids = 0;
    std::vector<DocxMetadataEntry> metadata;
    bool customProps = false;
    bool macros = false;
    std::int64_t media = 0;
    std::int64_t embeddings = 0;

    bool isEmpty() const;
    // The JSON object with exactly the field names as keys.
    std::string toJson() const;
    // Nothing when a key is missing or of the wrong type.
    static std::optional<DocxReport> fromJson(std::string_view json);
    friend bool operator==(const DocxReport&, const DocxReport&) = default;
};

enum class DocumentPartRole { body, header, footer, footnotes, endnotes, comments };

std::string_view rawValue(DocumentPartRole role);
std::optional<DocumentPartRole> documentPartRoleFromRaw(std::string_view raw);
const std::vector<DocumentPartRole>& allDocumentPartRoles();
// The role of a text part by its name; any name no other rule takes is comments.
DocumentPartRole documentPartRoleOf(std::string_view partName);

// Whether the whole name is a text part: word/document.xml, word/header<digits>.xml,
// word/footer<digits>.xml, word/footnotes.xml, word/endnotes.xml, word/comments.xml.
bool isDocxTextPart(std::string_view name);
// The names of the text parts, in entry order.
std::vector<std::string> docxTextParts(const std::vector<ZipEntry>& entries);

// Counts what the package hides. Never fails; bad UTF-8 reads as U+FFFD.
DocxReport inspectDocx(const std::vector<ZipEntry>& entries);

// inspectDocx over entries handed over one at a time (each name once, as a
// package read by readZipEach gives them): the same report once all are added.
class DocxInspector {
public:
    // Counts the entry by its name and reads it if it is a part the report looks into.
    void add(const ZipEntry& entry);
    DocxReport finish();

    // The two halves of add, for a caller that picks which entry of a name is read.
    void countName(std::string_view name);
    void readPart(const ZipEntry& entry);
    // readPart for a caller that has the entry's text already: its bytes when they
    // are valid UTF-8, else their repaired copy.
    void readPart(std::string_view name, std::string_view text);
    // Whether readPart looks into the entry of this name.
    static bool readsPart(std::string_view name);
    // Takes in what another inspector read of other parts of the same package
    // (each part read by one inspector only), as if this one had read them.
    void merge(DocxInspector&& other);

private:
    DocxReport report_;
    std::set<std::string> rsids_;
    std::vector<DocxMetadataEntry> core_;
    std::vector<DocxMetadataEntry> app_;
};

// The shared patterns, compiled once.
namespace DocxPatterns {
const icu::RegexPattern& textParts();
const icu::RegexPattern& rsidAttr();
const icu::RegexPattern& rsidsBlock();
const icu::RegexPattern& vanish();
const icu::RegexPattern& whiteText();
const icu::RegexPattern& tinySize();
const icu::RegexPattern& settingsRsid();
}  // namespace DocxPatterns

}  // namespace ParvelleDocuments
