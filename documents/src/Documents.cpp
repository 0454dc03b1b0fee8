#include "documents/Documents.h"

#include <memory>

#include <nlohmann/json.hpp>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "DocxInternal.h"
#include "common/Memory.h"
#include "Utf8.h"
#include "common/Unicode.h"
#include "documents/XmlText.h"
#include "engine/Clean.h"

namespace ParvelleDocuments {

const std::vector<DocumentFormat>& allDocumentFormats() {
    static const std::vector<DocumentFormat> all = {DocumentFormat::docx, DocumentFormat::markdown, DocumentFormat::text};
    return all;
}

std::string_view rawValue(DocumentFormat f) {
    switch (f) {
    case DocumentFormat::docx: return "docx";
    case DocumentFormat::markdown: return "markdown";
    case DocumentFormat::text: return "text";
    }
    return "text";
}

std::optional<DocumentFormat> documentFormatFromRaw(std::string_view raw) {
    for (auto f : allDocumentFormats())
        if (rawValue(f) == raw) return f;
    return std::nullopt;
}

const std::vector<std::string>& extensionsOf(DocumentFormat f) {
    static const std::vector<std::string> docx = {".docx"}, markdown = {".md", ".markdown"}, text = {".txt"};
    switch (f) {
    case DocumentFormat::docx: return docx;
    case DocumentFormat::markdown: return markdown;
    case DocumentFormat::text: return text;
    }
    return text;
}

std::string_view mimeTypeOf(DocumentFormat f) {
    switch (f) {
    case DocumentFormat::docx: return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    case DocumentFormat::markdown: return "text/markdown;charset=utf-8";
    case DocumentFormat::text: return "text/plain;charset=utf-8";
    }
    return "";
}

std::string_view analyticsExtOf(DocumentFormat f) {
    switch (f) {
    case DocumentFormat::docx: return "docx";
    case DocumentFormat::markdown: return "md";
    case DocumentFormat::text: return "txt";
    }
    return "";
}

bool isPackage(DocumentFormat f) { return f == DocumentFormat::docx; }

const std::vector<std::string>& deferredDocumentExtensions() {
    static const std::vector<std::string> list = {".odt", ".html", ".htm"};
    return list;
}

DocumentError::DocumentError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) { message_ = description(); }

DocumentError DocumentError::partNotUTF8(std::optional<std::string> part) {
    DocumentError e(Kind::partNotUTF8, {});
    e.part_ = std::move(part);
    e.message_ = e.description();
    return e;
}

DocumentError DocumentError::zip(ZipError error) {
    DocumentError e(Kind::zip, {});
    e.zip_ = std::move(error);
    e.message_ = e.description();
    return e;
}

DocumentError DocumentError::tooLarge(std::int64_t bytes, std::int64_t limit) {
    DocumentError e(Kind::tooLarge, {});
    e.bytes_ = bytes;
    e.limit_ = limit;
    e.message_ = e.description();
    return e;
}

DocumentError DocumentError::notWordDocument(std::string missingPart) {
    DocumentError e(Kind::notWordDocument, {});
    e.part_ = std::move(missingPart);
    e.message_ = e.description();
    return e;
}

std::string DocumentError::description() const {
    switch (kind_) {
    case Kind::unsupportedFormat:
        if (text_.empty()) return "Parvelle does not clean files with no extension.";
        return "Parvelle does not clean " + text_ + " files.";
    case Kind::notPortedYet:
        return text_ + " files are not supported by the Mac app yet.";
    case Kind::partNotUTF8:
        if (!part_) return "This file is not valid UTF-8, so its text cannot be read.";
        return "The part " + detail::escapedControls(*part_) + " is not valid UTF-8, so it cannot be rewritten safely.";
    case Kind::zip:
        return zip_ ? zip_->description() : std::string();
    case Kind::tooLarge:
        return "This file is " + std::to_string(bytes_) + " bytes; Parvelle reads up to " + std::to_string(limit_) + ".";
    case Kind::notWordDocument:
        return "This package is not a Word document: it has no " + part_.value_or(std::string()) + ".";
    }
    return {};
}

std::string joinedText(const std::vector<DocumentPart>& parts) {
    std::size_t size = 0;
    for (const auto& p : parts) size += p.text.size();
    std::string out;
    out.reserve(size);
    Common::adviseHugePages(out);
    for (const auto& p : parts) out += p.text;
    return out;
}

std::string DocumentAnalysis::text() const { return joinedText(parts); }

std::string CleanedDocument::text() const { return joinedText(parts); }

std::int64_t CleanedDocument::charDelta() const {
    std::int64_t delta = 0;
    for (const auto& p : parts)
        delta += static_cast<std::int64_t>(Common::codePointCount(p.text)) -
                 static_cast<std::int64_t>(Common::codePointCount(p.cleanedText));
    return delta;
}

std::string DocumentExtras::toJson() const {
    nlohmann::ordered_json j;
    j["metadata"] = metadata;
    j["rsids"] = rsids;
    return j.dump();
}

std::optional<DocumentExtras> DocumentExtras::fromJson(std::string_view json) {
    const auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("metadata") || !j.contains("rsids") || !j["metadata"].is_boolean() ||
        !j["rsids"].is_boolean())
        return std::nullopt;
    return DocumentExtras{j["metadata"].get<bool>(), j["rsids"].get<bool>()};
}

namespace {

// Whether `name` ends with `suffix` as whole user-perceived characters.
bool endsWithCharacters(const std::string& name, const std::string& suffix) {
    if (!name.ends_with(suffix)) return false;
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(name);
    const icu::UnicodeString s = icu::UnicodeString::fromUTF8(suffix);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> chars(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return true;
    chars->setText(u);
    return chars->isBoundary(u.length() - s.length());
}

std::string lowerCased(std::string_view name) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace

DocumentFormatSupport classifyDocument(std::string_view fileName) {
    const std::string lower = lowerCased(fileName);
    for (auto f : allDocumentFormats())
        for (const auto& ext : extensionsOf(f))
            if (endsWithCharacters(lower, ext)) return DocumentFormatSupport::supported(f);
    for (const auto& ext : deferredDocumentExtensions())
        if (endsWithCharacters(lower, ext)) return DocumentFormatSupport::notPortedYet(ext);
    const std::size_t dot = lower.rfind('.');
    if (dot == std::string::npos) return DocumentFormatSupport::unsupported("");
    return DocumentFormatSupport::unsupported(lower.substr(dot));
}

DocumentFormat requireDocumentFormat(std::string_view fileName) {
    const auto support = classifyDocument(fileName);
    switch (support.kind) {
    case DocumentFormatSupport::Kind::supported: return support.format;
    case DocumentFormatSupport::Kind::notPortedYet: throw DocumentError::notPortedYet(support.extension);
    case DocumentFormatSupport::Kind::unsupported: throw DocumentError::unsupportedFormat(support.extension);
    }
    throw DocumentError::unsupportedFormat(support.extension);
}

std::string cleanedFileName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name) + ".clean";
    return std::string(name.substr(0, dot)) + ".clean" + std::string(name.substr(dot));
}

namespace {

// A large document's buffers are not to stack on pages the document before left
// behind; a small one leaves the heap as it is.
void releaseMemoryBefore(std::span<const std::uint8_t> data) {
    if (data.size() >= Common::largeBufferBytes) Common::releaseFreedMemory();
}

void sizeGate(std::span<const std::uint8_t> data) {
    if (static_cast<std::int64_t>(data.size()) > maxDocumentBytes)
        throw DocumentError::tooLarge(static_cast<std::int64_t>(data.size()), maxDocumentBytes);
}

// The threads a Word package is read on. A package's largest part sets the pace
// (most of its text is in its body, whose packing has threads of its own), so a
// second thread takes the other parts beside it; more would hold more parts in
// memory at once for little gain.
ZipThreads packageThreads() {
    ZipThreads threads = ZipThreads::machine();
    threads.maximum = std::min(threads.maximum, 2u);
    return threads;
}

// Reads the package's entries several at a time (see readZipEachInParallel), as a document error.
template <class Result>
void readEntries(std::span<const std::uint8_t> data, const ZipThreads& threads,
                 const std::function<Result(const ZipEntryView&)>& work, const std::function<void(Result&)>& deliver) {
    try {
        readZipEachInParallel<Result>(data, ZipLimits::default_(), threads, work, deliver);
    } catch (const ZipError& e) {
        throw DocumentError::zip(e);
    }
}

// The parts without which a package is no Word document, ticked off as the
// entries are read: a ZIP archive renamed to .docx is refused, not cleaned.
class WordPackageCheck {
public:
    void see(std::string_view name) {
        if (name == bodyPart) body_ = true;
        else if (name == contentTypesPart) contentTypes_ = true;
    }
    void require() const {
        if (!body_) throw DocumentError::notWordDocument(std::string(bodyPart));
        if (!contentTypes_) throw DocumentError::notWordDocument(std::string(contentTypesPart));
    }

private:
    static constexpr std::string_view bodyPart = "word/document.xml";
    static constexpr std::string_view contentTypesPart = "[Content_Types].xml";
    bool body_ = false;
    bool contentTypes_ = false;
};

// Room in the document's cleaned text, joined as its parts are read, for one more
// part of this much XML: a part's text is never longer than its XML, nor mostly
// its cleaned text, and room reserved past what is written costs no memory.
void reserveForPart(std::string& joined, std::size_t xmlBytes) {
    if (joined.capacity() - joined.size() >= xmlBytes) return;
    joined.reserve(joined.size() + xmlBytes + xmlBytes / 8);
    Common::adviseHugePages(joined);
}

// The entry's text for the report: its bytes when they are valid UTF-8, else a
// repaired copy kept in `repaired`.
std::string_view reportText(std::span<const std::uint8_t> bytes, bool valid, std::string& repaired) {
    if (valid) return detail::asChars(bytes);
    repaired = detail::decodeRepairing(bytes);
    return repaired;
}

std::string_view plainPartName(DocumentFormat f) { return f == DocumentFormat::markdown ? "markdown" : "text"; }

DocumentPart plainPart(std::string_view source, const std::string& cleaned, const ParvelleEngine::CleanResult& result,
                       DocumentFormat format) {
    DocumentPart p;
    p.name = std::string(plainPartName(format));
    p.role = DocumentPartRole::body;
    p.range = {0, static_cast<std::int64_t>(Common::codePointCount(source))};
    p.text = source;
    p.cleanedText = cleaned;
    p.findings = result.findings;
    p.summary = result.summary;
    p.xmlChanged = source != cleaned;
    return p;
}

// The file's text, read in place: the engine's work on a large text is what
// sets the memory peak, so no copy of the text is made before it is done.
std::string_view decodePlain(std::span<const std::uint8_t> data) {
    const std::string_view text = detail::asChars(data);
    if (!detail::isValidUtf8(text)) throw DocumentError::partNotUTF8(std::nullopt);
    return text;
}

struct SourcePass {
    std::string name;
    PartTextPass pass;
};

// The parts and the whole-document result from the per-part passes. Positions in
// the joined text follow from those in each part: lines add up, and a finding on a
// part's first line continues the column where the text before it left off.
// With `joined`, result.text holds the parts' cleaned texts joined already.
// The document's findings are its parts' lists, moved into its coordinates:
// each part's findings are held once, by the part and the document alike.
void assemble(std::vector<SourcePass>& sources, const std::map<std::string, std::int64_t>& changedNodes,
              const std::vector<std::string>& changedParts, ParvelleEngine::CleanResult& result,
              std::vector<DocumentPart>& parts, bool joined = false) {
    std::int64_t offset = 0, linesBefore = 0, columnCarry = 0;
    std::size_t total = 0;
    for (const auto& s : sources) total += s.pass.cleanedText.size();
    if (!joined) {
        result.text.reserve(total);
        Common::adviseHugePages(result.text);
    }
    parts.reserve(parts.size() + sources.size());
    result.summary = ParvelleEngine::CleanSummary{};
    for (auto& s : sources) {
        const std::int64_t length = s.pass.length;
        result.findings.append(s.pass.findings, ParvelleEngine::FindingShift{offset, linesBefore, columnCarry, 1});
        DocumentPart& p = parts.emplace_back();
        p.name = s.name;
        p.role = documentPartRoleOf(s.name);
        p.range = {offset, offset + length};
        p.summary = ParvelleEngine::summarize(s.pass.findings);
        result.summary.removed += p.summary.removed;
        result.summary.replaced += p.summary.replaced;
        result.summary.keptLoadBearing += p.summary.keptLoadBearing;
        result.summary.foundNotTargeted += p.summary.foundNotTargeted;
        if (const auto it = changedNodes.find(s.name); it != changedNodes.end()) p.changedNodes = it->second;
        p.xmlChanged = std::find(changedParts.begin(), changedParts.end(), s.name) != changedParts.end();
        if (!joined) result.text += s.pass.cleanedText;
        p.text = std::move(s.pass.text);
        p.cleanedText = std::move(s.pass.cleanedText);
        p.findings = std::move(s.pass.findings);
        offset += length;
        linesBefore += s.pass.lineBreaks;
        columnCarry = s.pass.lineBreaks > 0 ? s.pass.lastLineLength : columnCarry + length;
    }
}

}  // namespace

DocumentAnalysis analyzeDocument(std::span<const std::uint8_t> data, DocumentFormat format,
                                 const ParvelleEngine::CleanOptions& options) {
    sizeGate(data);
    releaseMemoryBefore(data);
    DocumentAnalysis a;
    a.format = format;
    a.byteCount = static_cast<std::int64_t>(data.size());
    if (format != DocumentFormat::docx) {
        const std::string_view text = decodePlain(data);
        a.result = ParvelleEngine::clean(text, options);
        a.parts.push_back(plainPart(text, std::string(text), a.result, format));
        return a;
    }
    analyzeDocx(data, options, packageThreads(), a);
    return a;
}

void analyzeDocx(std::span<const std::uint8_t> data, const ParvelleEngine::CleanOptions& options, const ZipThreads& threads,
                 DocumentAnalysis& a) {
    // What one entry gives the analysis: what the report read of it, and a text
    // part's pass with its cleaned text apart (the pass's own is its text, as the
    // analysis changes nothing).
    struct Looked {
        std::string name;
        DocxInspector inspector;
        std::optional<PartTextPass> pass;
        std::string cleaned;
    };
    // Several entries are looked at at once, each as it is read and then
    // released: the package is never held inflated whole.
    DocxInspector inspector;
    WordPackageCheck check;
    std::vector<SourcePass> sources;
    readEntries<Looked>(
        data, threads,
        [&](const ZipEntryView& e) {
            Looked looked{std::string(e.name), {}, std::nullopt, {}};
            const bool textPart = isDocxTextPart(e.name);
            if (!textPart && !DocxInspector::readsPart(e.name)) return looked;
            // The text of the entry, checked once for both readers: its bytes, or a repaired copy.
            std::string repaired;
            const std::string_view text = reportText(e.data, detail::isValidUtf8(detail::asChars(e.data)), repaired);
            looked.inspector.readPart(e.name, text);
            if (textPart) looked.pass = cleanDocxPartTextInto(text, options, looked.cleaned);
            return looked;
        },
        [&](Looked& looked) {
            check.see(looked.name);
            inspector.countName(looked.name);
            inspector.merge(std::move(looked.inspector));
            if (!looked.pass) return;
            reserveForPart(a.result.text, looked.cleaned.size());
            a.result.text += looked.cleaned;
            sources.push_back({std::move(looked.name), std::move(*looked.pass)});
        });
    check.require();
    a.report = inspector.finish();
    assemble(sources, {}, {}, a.result, a.parts, true);
}

CleanedDocument cleanDocument(std::span<const std::uint8_t> data, DocumentFormat format,
                              const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras) {
    sizeGate(data);
    releaseMemoryBefore(data);
    CleanedDocument c;
    c.format = format;
    if (format != DocumentFormat::docx) {
        const std::string_view text = decodePlain(data);
        c.result = ParvelleEngine::clean(text, options);
        c.parts.push_back(plainPart(text, c.result.text, c.result, format));
        c.bytes.assign(c.result.text.begin(), c.result.text.end());
        if (c.result.text != text) c.changedParts.push_back(std::string(plainPartName(format)));
        return c;
    }
    cleanDocx(data, options, extras, packageThreads(), c);
    return c;
}

void cleanDocx(std::span<const std::uint8_t> data, const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras,
               const ZipThreads& threads, CleanedDocument& c) {
    // What one entry gives the clean: what the report read of it, and the entry
    // made ready for the new package, or the reason its part cannot be cleaned.
    struct Rewritten {
        std::string name;
        DocxInspector inspector;
        bool textPart = false;
        std::optional<RewrittenEntry> entry;
        std::optional<DocumentError> partError;
    };
    // Several entries are inspected, rewritten and packed at once, each released
    // once it is, so the package is never held inflated whole; they go into the
    // new package in the order they were read. A package that cannot be read
    // fails as such even when one of its parts failed first: that part's error is
    // held until the whole package has been read, and the writer's last.
    const int level = defaultCompressionLevel;
    DocxInspector inspector;
    WordPackageCheck check;
    DocxRewrite rewrite;
    ZipWriter writer(level);
    writer.reserve(data.size() + data.size() / 4);  // a cleaned package is about as large as the one read
    std::vector<std::string> textParts;
    std::optional<DocumentError> partError;
    std::optional<ZipError> writeError;
    readEntries<Rewritten>(
        data, threads,
        [&](const ZipEntryView& entry) {
            Rewritten r;
            r.name = std::string(entry.name);
            // A part both the report and the clean read is checked for UTF-8 once.
            std::optional<bool> valid;
            if (DocxInspector::readsPart(entry.name)) {
                valid = detail::isValidUtf8(detail::asChars(entry.data));
                std::string repaired;
                r.inspector.readPart(entry.name, reportText(entry.data, *valid, repaired));
            }
            r.textPart = isDocxTextPart(entry.name);
            try {
                r.entry = rewriteDocxEntryApart(entry, valid, options, extras, level, entry.packedSize);
            } catch (const DocumentError& e) {
                r.partError = e;
            }
            return r;
        },
        [&](Rewritten& r) {
            check.see(r.name);
            inspector.countName(r.name);
            inspector.merge(std::move(r.inspector));
            if (partError) return;
            if (r.partError) {
                partError = std::move(r.partError);
                return;
            }
            if (r.textPart) {
                textParts.push_back(r.name);
                reserveForPart(c.result.text, r.entry->entry.data.size() + (r.entry->packed ? r.entry->packed->size : 0));
            }
            if (writeError) return;
            try {
                addRewrittenEntry(std::move(*r.entry), writer, rewrite, &c.result.text);
            } catch (const ZipError& e) {
                writeError = e;
            }
        });
    check.require();
    if (partError) throw *partError;
    if (writeError) throw DocumentError::zip(*writeError);
    c.report = inspector.finish();
    try {
        c.bytes = writer.finish();
    } catch (const ZipError& e) {
        throw DocumentError::zip(e);
    }
    std::vector<SourcePass> sources;
    for (auto& name : textParts) {
        auto it = rewrite.passByPart.find(name);
        sources.push_back({std::move(name), std::move(it->second)});
    }
    assemble(sources, rewrite.changedNodesByPart, rewrite.changedParts, c.result, c.parts, true);
    c.changedNodes = rewrite.changedNodes;
    c.changedParts = rewrite.changedParts;
}

DocumentAnalysis analyzeDocument(std::span<const std::uint8_t> data, std::string_view fileName,
                                 const ParvelleEngine::CleanOptions& options) {
    return analyzeDocument(data, requireDocumentFormat(fileName), options);
}

CleanedDocument cleanDocument(std::span<const std::uint8_t> data, std::string_view fileName,
                              const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras) {
    return cleanDocument(data, requireDocumentFormat(fileName), options, extras);
}

}  // namespace ParvelleDocuments
