#include <functional>
#include <memory>
#include <optional>
#include <span>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "DocxInternal.h"
#include "Utf8.h"
#include "documents/Documents.h"
#include "documents/XmlText.h"

namespace ParvelleDocuments {

namespace {

std::string removeAll(const icu::RegexPattern& pattern, const std::string& text) {
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(u, status));
    const icu::UnicodeString out = m->replaceAll(icu::UnicodeString(), status);
    std::string result;
    out.toUTF8String(result);
    return result;
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The entry's bytes as text (a view: valid while the entry keeps its data).
// `valid`, when given, is whether they are UTF-8, checked already.
std::string_view decodeOrFail(std::string_view name, std::span<const std::uint8_t> data, std::optional<bool> valid = std::nullopt) {
    const std::string_view text = detail::asChars(data);
    if (!(valid ? *valid : detail::isValidUtf8(text))) throw DocumentError::partNotUTF8(std::string(name));
    return text;
}

// Whether rewriteDocxEntry leaves the entry as it is (and in the package).
bool keptAsItIs(std::string_view name, const DocumentExtras& extras) {
    if (isDocxTextPart(name)) return false;
    if (name == DocxPart::settings) return !extras.rsids;
    if (name == DocxPart::core || name == DocxPart::app || name == DocxPart::custom) return !extras.metadata;
    return true;
}

}  // namespace

bool rewriteDocxEntry(ZipEntry& entry, const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras,
                      DocxRewrite& out, bool keepXml) {
    if (keptAsItIs(entry.name, extras)) return true;
    if (isDocxTextPart(entry.name)) {
        const std::string_view xml = decodeOrFail(entry.name, entry.data);
        std::vector<std::uint8_t> written;
        PartTextPass pass = cleanDocxPartText(xml, options, written);
        out.changedNodes += pass.changedNodes;
        out.changedNodesByPart[entry.name] = pass.changedNodes;
        if (extras.rsids) written = bytesOf(removeAll(DocxPatterns::rsidAttr(), std::string(detail::asChars(written))));
        if (!bytesEqual(detail::asChars(written), xml)) out.changedParts.push_back(entry.name);
        if (keepXml) out.xmlByPart[entry.name] = std::string(detail::asChars(written));
        entry.data = std::move(written);  // the old bytes are released here
        out.passByPart[entry.name] = std::move(pass);
        return true;
    }
    if (entry.name == DocxPart::settings) {
        const std::string_view xml = decodeOrFail(entry.name, entry.data);
        const std::string result = removeAll(DocxPatterns::rsidsBlock(), std::string(xml));
        if (result != xml) out.changedParts.push_back(entry.name);
        entry.data = bytesOf(result);
        return true;
    }
    if (entry.name == DocxPart::core || entry.name == DocxPart::app) {
        const std::string_view xml = decodeOrFail(entry.name, entry.data);
        const std::string result =
            blankTags(xml, entry.name == DocxPart::core ? DocxMetadata::coreFields() : DocxMetadata::appFields());
        if (result != xml) out.changedParts.push_back(entry.name);
        entry.data = bytesOf(result);
        return true;
    }
    // The custom properties, with the metadata removed: left out of the package.
    out.changedParts.push_back(entry.name);
    return false;
}

RewrittenEntry rewriteDocxEntryApart(const ZipEntryView& entry, std::optional<bool> validUtf8,
                                     const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras, int level,
                                     std::size_t packedSizeHint) {
    RewrittenEntry r;
    r.entry = ZipEntry{std::string(entry.name), {}, entry.compression, entry.dosTime, entry.dosDate, entry.externalAttr};
    // Packed into room for about as many bytes as the entry held packed, so that
    // the buffer is not copied as it grows; a large entry a block at a time, on
    // several threads.
    const auto pack = [&](const std::function<void(DeflateStream&)>& fill) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(packedSizeHint + packedSizeHint / 4 + 1024);
        DeflateStream packer(bytes, level, DeflatePacking::blocks);
        fill(packer);
        packer.finish();
        r.packed = PackedData{std::move(bytes), packer.crc(), packer.size()};
    };
    // A text part is packed as its XML is written: the rewritten part is never held
    // whole. Its bytes equal the old ones exactly when no element was rewritten.
    if (isDocxTextPart(entry.name) && entry.compression == ZipCompression::deflate && !extras.rsids) {
        const std::string_view xml = decodeOrFail(entry.name, entry.data, validUtf8);
        PartTextPass pass;
        pack([&](DeflateStream& packer) { pass = cleanDocxPartText(xml, options, packer); });
        r.rewrite.changedNodes = pass.changedNodes;
        r.rewrite.changedNodesByPart[r.entry.name] = pass.changedNodes;
        if (pass.changedNodes > 0) r.rewrite.changedParts.push_back(r.entry.name);
        r.rewrite.passByPart[r.entry.name] = std::move(pass);
        return r;
    }
    // An entry the clean leaves as it is goes from where it was read to the package.
    if (keptAsItIs(entry.name, extras)) {
        if (entry.compression == ZipCompression::deflate) pack([&](DeflateStream& packer) { packer.write(entry.data); });
        else r.entry.data.assign(entry.data.begin(), entry.data.end());
        return r;
    }
    ZipEntry owned = entry.toEntry();
    r.leftOut = !rewriteDocxEntry(owned, options, extras, r.rewrite, false);
    r.entry = std::move(owned);
    return r;
}

void addRewrittenEntry(RewrittenEntry&& r, ZipWriter& writer, DocxRewrite& out, std::string* joinedCleaned) {
    if (r.packed) writer.addPacked(r.entry, std::move(r.packed->bytes), r.packed->crc, r.packed->size);
    else if (!r.leftOut) writer.add(r.entry);
    if (joinedCleaned && isDocxTextPart(r.entry.name)) *joinedCleaned += r.rewrite.passByPart[r.entry.name].cleanedText;
    out.changedNodes += r.rewrite.changedNodes;
    out.changedParts.insert(out.changedParts.end(), r.rewrite.changedParts.begin(), r.rewrite.changedParts.end());
    out.changedNodesByPart.merge(r.rewrite.changedNodesByPart);
    out.passByPart.merge(r.rewrite.passByPart);
}

DocxRewrite rewriteDocx(std::vector<ZipEntry> entries, const ParvelleEngine::CleanOptions& options,
                        const DocumentExtras& extras, bool keepXml) {
    DocxRewrite out;
    out.entries.reserve(entries.size());
    for (ZipEntry& entry : entries) {
        if (rewriteDocxEntry(entry, options, extras, out, keepXml)) out.entries.push_back(std::move(entry));
    }
    return out;
}

}  // namespace ParvelleDocuments
