#include <memory>

#include <unicode/regex.h>
#include <unicode/unistr.h>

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
std::string_view decodeOrFail(const ZipEntry& entry) {
    const std::string_view text = detail::asChars(entry.data);
    if (!detail::isValidUtf8(text)) throw DocumentError::partNotUTF8(entry.name);
    return text;
}

}  // namespace

DocxRewrite rewriteDocx(std::vector<ZipEntry> entries, const ParvelleEngine::CleanOptions& options,
                        const DocumentExtras& extras, bool keepXml) {
    DocxRewrite out;
    out.entries.reserve(entries.size());
    for (ZipEntry& entry : entries) {
        if (isDocxTextPart(entry.name)) {
            const std::string_view xml = decodeOrFail(entry);
            PartTextPass pass = cleanDocxPartText(xml, options, true);
            out.changedNodes += pass.changedNodes;
            out.changedNodesByPart[entry.name] = pass.changedNodes;
            std::string result = extras.rsids ? removeAll(DocxPatterns::rsidAttr(), pass.xml) : std::move(pass.xml);
            if (!bytesEqual(result, xml)) out.changedParts.push_back(entry.name);
            pass.xml = std::string();
            entry.data = bytesOf(result);  // the old bytes are released here
            out.passByPart[entry.name] = std::move(pass);
            if (keepXml) out.xmlByPart[entry.name] = std::move(result);
            out.entries.push_back(std::move(entry));
            continue;
        }
        if (entry.name == DocxPart::settings && extras.rsids) {
            const std::string_view xml = decodeOrFail(entry);
            const std::string result = removeAll(DocxPatterns::rsidsBlock(), std::string(xml));
            if (result != xml) out.changedParts.push_back(entry.name);
            entry.data = bytesOf(result);
            out.entries.push_back(std::move(entry));
            continue;
        }
        if ((entry.name == DocxPart::core || entry.name == DocxPart::app) && extras.metadata) {
            const std::string_view xml = decodeOrFail(entry);
            const std::string result =
                blankTags(xml, entry.name == DocxPart::core ? DocxMetadata::coreFields() : DocxMetadata::appFields());
            if (result != xml) out.changedParts.push_back(entry.name);
            entry.data = bytesOf(result);
            out.entries.push_back(std::move(entry));
            continue;
        }
        if (entry.name == DocxPart::custom && extras.metadata) {
            out.changedParts.push_back(entry.name);
            continue;
        }
        out.entries.push_back(std::move(entry));
    }
    return out;
}

}  // namespace ParvelleDocuments
