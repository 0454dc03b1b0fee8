#pragma once
// The document module's entry for one document: classification by file name,
// analysis (every hidden character, nothing changed) and clean (new bytes).
// Pure functions; safe from any thread.

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/Deflate.h"
#include "documents/Docx.h"
#include "documents/Zip.h"
#include "engine/Model.h"

namespace ParvelleDocuments {

enum class DocumentFormat { docx, markdown, text };

const std::vector<DocumentFormat>& allDocumentFormats();
std::string_view rawValue(DocumentFormat format);
std::optional<DocumentFormat> documentFormatFromRaw(std::string_view raw);
const std::vector<std::string>& extensionsOf(DocumentFormat format);
std::string_view mimeTypeOf(DocumentFormat format);
std::string_view analyticsExtOf(DocumentFormat format);
bool isPackage(DocumentFormat format);

// Recognised but not handled yet: ".odt", ".html", ".htm".
const std::vector<std::string>& deferredDocumentExtensions();

inline constexpr std::int64_t maxDocumentBytes = 26214400;  // 25 MiB

struct DocumentFormatSupport {
    enum class Kind { supported, notPortedYet, unsupported };
    Kind kind = Kind::unsupported;
    DocumentFormat format = DocumentFormat::text;  // meaningful for supported
    std::string extension;                         // for notPortedYet and unsupported

    static DocumentFormatSupport supported(DocumentFormat f) { return {Kind::supported, f, {}}; }
    static DocumentFormatSupport notPortedYet(std::string e) { return {Kind::notPortedYet, DocumentFormat::text, std::move(e)}; }
    static DocumentFormatSupport unsupported(std::string e) { return {Kind::unsupported, DocumentFormat::text, std::move(e)}; }
    friend bool operator==(const DocumentFormatSupport& a, const DocumentFormatSupport& b) {
        return a.kind == b.kind && (a.kind == Kind::supported ? a.format == b.format : a.extension == b.extension);
    }
};

class DocumentError : public std::exception {
public:
    enum class Kind { unsupportedFormat, notPortedYet, partNotUTF8, zip, tooLarge, notWordDocument };

    static DocumentError unsupportedFormat(std::string ext) { return DocumentError(Kind::unsupportedFormat, std::move(ext)); }
    static DocumentError notPortedYet(std::string ext) { return DocumentError(Kind::notPortedYet, std::move(ext)); }
    static DocumentError partNotUTF8(std::optional<std::string> part);
    static DocumentError zip(ZipError error);
    static DocumentError tooLarge(std::int64_t bytes, std::int64_t limit);
    // A package that lacks a part every Word document has (its name in part()).
    static DocumentError notWordDocument(std::string missingPart);

    Kind kind() const { return kind_; }
    const std::string& extension() const { return text_; }
    const std::optional<std::string>& part() const { return part_; }
    const std::optional<ZipError>& zipError() const { return zip_; }
    std::int64_t bytes() const { return bytes_; }
    std::int64_t limit() const { return limit_; }

    std::string description() const;
    const char* what() const noexcept override { return message_.c_str(); }
    friend bool operator==(const DocumentError& a, const DocumentError& b) {
        return a.kind_ == b.kind_ && a.text_ == b.text_ && a.part_ == b.part_ && a.zip_ == b.zip_ && a.bytes_ == b.bytes_ &&
               a.limit_ == b.limit_;
    }

private:
    DocumentError(Kind kind, std::string text);
    Kind kind_;
    std::string text_;
    std::optional<std::string> part_;
    std::optional<ZipError> zip_;
    std::int64_t bytes_ = 0;
    std::int64_t limit_ = 0;
    std::string message_;
};

struct HalfOpenRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    friend bool operator==(const HalfOpenRange&, const HalfOpenRange&) = default;
};

struct DocumentPart {
    std::string name;
    DocumentPartRole role = DocumentPartRole::body;
    HalfOpenRange range;
    std::string text;
    std::string cleanedText;
    ParvelleEngine::FindingList findings;  // shares the document's storage
    ParvelleEngine::CleanSummary summary;
    std::int64_t changedNodes = 0;
    bool xmlChanged = false;
    friend bool operator==(const DocumentPart&, const DocumentPart&) = default;
};

// The parts' texts joined with nothing between them.
std::string joinedText(const std::vector<DocumentPart>& parts);

struct DocumentAnalysis {
    DocumentFormat format = DocumentFormat::text;
    std::int64_t byteCount = 0;
    ParvelleEngine::CleanResult result;
    std::vector<DocumentPart> parts;
    std::optional<DocxReport> report;

    // The parts' texts joined with nothing between them.
    std::string text() const;
};

struct CleanedDocument {
    DocumentFormat format = DocumentFormat::text;
    std::vector<std::uint8_t> bytes;
    ParvelleEngine::CleanResult result;
    std::vector<DocumentPart> parts;
    std::optional<DocxReport> report;
    std::int64_t changedNodes = 0;
    std::vector<std::string> changedParts;

    // The parts' texts as read, joined with nothing between them.
    std::string text() const;
    bool changed() const { return !changedParts.empty(); }
    // Scalars removed by the clean (negative when it lengthened the text).
    std::int64_t charDelta() const;
};

// The extra scrubs of a clean; the application passes none().
struct DocumentExtras {
    bool metadata = false;
    bool rsids = false;
    static DocumentExtras none() { return {}; }
    std::string toJson() const;
    static std::optional<DocumentExtras> fromJson(std::string_view json);
    friend bool operator==(const DocumentExtras&, const DocumentExtras&) = default;
};

// The text of one part after the paragraph-wise clean.
struct PartTextPass {
    std::string xml;                               // rewritten XML (empty when not asked for)
    std::int64_t changedNodes = 0;                 // elements rewritten (counted with the XML only)
    std::string text;                              // the text elements' texts, decoded and joined
    std::string cleanedText;                       // the texts written back, joined
    ParvelleEngine::FindingList findings;          // positions in `text`
    // Counted as `text` is read: its scalars, its line feeds, and the scalars after its last line feed.
    std::int64_t length = 0;
    std::int64_t lineBreaks = 0;
    std::int64_t lastLineLength = 0;
};

struct DocxRewrite {
    std::vector<ZipEntry> entries;
    std::int64_t changedNodes = 0;
    std::vector<std::string> changedParts;
    std::map<std::string, std::string> xmlByPart;
    std::map<std::string, std::int64_t> changedNodesByPart;
    // The clean of every text part (what was read, what was written, the findings).
    std::map<std::string, PartTextPass> passByPart;
};

DocumentFormatSupport classifyDocument(std::string_view fileName);
DocumentFormat requireDocumentFormat(std::string_view fileName);

DocumentAnalysis analyzeDocument(std::span<const std::uint8_t> data, std::string_view fileName,
                                 const ParvelleEngine::CleanOptions& options);
CleanedDocument cleanDocument(std::span<const std::uint8_t> data, std::string_view fileName,
                              const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras);
// The same, once the format is known.
DocumentAnalysis analyzeDocument(std::span<const std::uint8_t> data, DocumentFormat format,
                                 const ParvelleEngine::CleanOptions& options);
CleanedDocument cleanDocument(std::span<const std::uint8_t> data, DocumentFormat format,
                              const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras);

// report.docx -> report.clean.docx; README -> README.clean; .profile -> .profile.clean.
std::string cleanedFileName(std::string_view name);

// Cleans one part's text paragraph by paragraph (see DocxTextPass.cpp).
PartTextPass cleanDocxPartText(std::string_view xml, const ParvelleEngine::CleanOptions& options, bool rewriteXml);

// Cleans every text part and applies the extras. Throws DocumentError::partNotUTF8.
// The entries are taken by value so that a caller done with them can move them in;
// `keepXml` false leaves xmlByPart empty (the entries hold the same bytes).
DocxRewrite rewriteDocx(std::vector<ZipEntry> entries, const ParvelleEngine::CleanOptions& options,
                        const DocumentExtras& extras, bool keepXml = true);

}  // namespace ParvelleDocuments
