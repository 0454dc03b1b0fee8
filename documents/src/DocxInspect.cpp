#include <cstdlib>
#include <memory>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "Utf8.h"
#include "documents/Docx.h"
#include "documents/XmlText.h"

namespace ParvelleDocuments {

namespace DocxMetadata {
const std::vector<std::string>& coreFields() {
    static const std::vector<std::string> fields = {"dc:creator",     "cp:lastModifiedBy", "cp:revision",   "dcterms:created",
                                                    "dcterms:modified", "cp:lastPrinted",  "dc:description", "cp:keywords",
                                                    "cp:category",    "cp:contentStatus"};
    return fields;
}
const std::vector<std::string>& appFields() {
    static const std::vector<std::string> fields = {"Application", "AppVersion", "Company",       "Manager",
                                                    "TotalTime",   "Template",   "HyperlinkBase", "DocSecurity"};
    return fields;
}
}  // namespace DocxMetadata

namespace {

std::unique_ptr<icu::RegexPattern> compile(const std::string& text, uint32_t flags = 0) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe;
    std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(text), flags, pe, status));
    if (U_FAILURE(status)) std::abort();
    return p;
}

icu::UnicodeString u16(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::int64_t countMatches(const icu::RegexPattern& pattern, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(text, status));
    std::int64_t n = 0;
    while (m->find(status) && U_SUCCESS(status)) ++n;
    return n;
}

}  // namespace

namespace DocxPatterns {
const icu::RegexPattern& textParts() {
    static const auto p = compile("^word/(document|header\\p{Nd}*|footer\\p{Nd}*|footnotes|endnotes|comments)\\.xml$");
    return *p;
}
const icu::RegexPattern& rsidAttr() {
    static const auto p = compile(xmlWhitespaceClass() + "+w:rsid(?:R|RPr|RDefault|Del|P|Sect|Tr)?=\"[0-9A-Fa-f]{8}\"");
    return *p;
}
const icu::RegexPattern& rsidsBlock() {
    static const auto p = compile("<w:rsids>.*?</w:rsids>|<w:rsids/>", UREGEX_DOTALL);
    return *p;
}
const icu::RegexPattern& vanish() {
    static const auto p = compile("<w:vanish(?:" + xmlWhitespaceClass() + "+w:val=\"(?:true|1|on)\")?" + xmlWhitespaceClass() + "*/>");
    return *p;
}
const icu::RegexPattern& whiteText() {
    static const auto p = compile("<w:color" + xmlWhitespaceClass() + "+w:val=\"(?:FFFFFF|ffffff)\"[^>]*/>");
    return *p;
}
const icu::RegexPattern& tinySize() {
    static const auto p = compile("<w:sz" + xmlWhitespaceClass() + "+w:val=\"([0-9]+)\"");
    return *p;
}
const icu::RegexPattern& settingsRsid() {
    static const auto p = compile("<w:rsid" + xmlWhitespaceClass() + "+w:val=\"([0-9A-Fa-f]{8})\"");
    return *p;
}
}  // namespace DocxPatterns

bool DocxReport::isEmpty() const {
    return hiddenRuns == 0 && whiteTextRuns == 0 && tinyTextRuns == 0 && trackedInsertions == 0 && trackedDeletions == 0 &&
           comments == 0 && rsids == 0 && metadata.empty() && !customProps && !macros && media == 0 && embeddings == 0;
}

std::string DocxReport::toJson() const {
    nlohmann::ordered_json j;
    j["hiddenRuns"] = hiddenRuns;
    j["whiteTextRuns"] = whiteTextRuns;
    j["tinyTextRuns"] = tinyTextRuns;
    j["trackedInsertions"] = trackedInsertions;
    j["trackedDeletions"] = trackedDeletions;
    j["comments"] = comments;
    j["rsids"] = rsids;
    j["metadata"] = nlohmann::ordered_json::array();
    for (const auto& e : metadata) j["metadata"].push_back({{"field", e.field}, {"value", e.value}});
    j["customProps"] = customProps;
    j["macros"] = macros;
    j["media"] = media;
    j["embeddings"] = embeddings;
    return j.dump();
}

std::optional<DocxReport> DocxReport::fromJson(std::string_view json) {
    const auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    DocxReport r;
    auto integer = [&](const char* key, std::int64_t& out) {
        if (!j.contains(key) || !j[key].is_number_integer()) return false;
        out = j[key].get<std::int64_t>();
        return true;
    };
    auto boolean = [&](const char* key, bool& out) {
        if (!j.contains(key) || !j[key].is_boolean()) return false;
        out = j[key].get<bool>();
        return true;
    };
    if (!integer("hiddenRuns", r.hiddenRuns) || !integer("whiteTextRuns", r.whiteTextRuns) ||
        !integer("tinyTextRuns", r.tinyTextRuns) || !integer("trackedInsertions", r.trackedInsertions) ||
        !integer("trackedDeletions", r.trackedDeletions) || !integer("comments", r.comments) || !integer("rsids", r.rsids) ||
        !boolean("customProps", r.customProps) || !boolean("macros", r.macros) || !integer("media", r.media) ||
        !integer("embeddings", r.embeddings))
        return std::nullopt;
    if (!j.contains("metadata") || !j["metadata"].is_array()) return std::nullopt;
    for (const auto& e : j["metadata"]) {
        if (!e.is_object() || !e.contains("field") || !e.contains("value") || !e["field"].is_string() || !e["value"].is_string())
            return std::nullopt;
        r.metadata.push_back({e["field"].get<std::string>(), e["value"].get<std::string>()});
    }
    return r;
}

std::string_view rawValue(DocumentPartRole role) {
    switch (role) {
    case DocumentPartRole::body: return "body";
    case DocumentPartRole::header: return "header";
    case DocumentPartRole::footer: return "footer";
    case DocumentPartRole::footnotes: return "footnotes";
    case DocumentPartRole::endnotes: return "endnotes";
    case DocumentPartRole::comments: return "comments";
    }
    return "body";
}

const std::vector<DocumentPartRole>& allDocumentPartRoles() {
    static const std::vector<DocumentPartRole> all = {DocumentPartRole::body,      DocumentPartRole::header,
                                                      DocumentPartRole::footer,    DocumentPartRole::footnotes,
                                                      DocumentPartRole::endnotes,  DocumentPartRole::comments};
    return all;
}

std::optional<DocumentPartRole> documentPartRoleFromRaw(std::string_view raw) {
    for (auto r : allDocumentPartRoles())
        if (rawValue(r) == raw) return r;
    return std::nullopt;
}

DocumentPartRole documentPartRoleOf(std::string_view name) {
    if (name == "word/document.xml") return DocumentPartRole::body;
    if (name.starts_with("word/header")) return DocumentPartRole::header;
    if (name.starts_with("word/footer")) return DocumentPartRole::footer;
    if (name == "word/footnotes.xml") return DocumentPartRole::footnotes;
    if (name == "word/endnotes.xml") return DocumentPartRole::endnotes;
    return DocumentPartRole::comments;
}

bool isDocxTextPart(std::string_view name) {
    // Cheap refusal first: every text part starts with "word/" and ends with ".xml".
    if (!name.starts_with("word/") || !name.ends_with(".xml")) return false;
    const icu::UnicodeString text = u16(name);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(DocxPatterns::textParts().matcher(text, status));
    return U_SUCCESS(status) && m->find(status);
}

std::vector<std::string> docxTextParts(const std::vector<ZipEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries)
        if (isDocxTextPart(e.name)) names.push_back(e.name);
    return names;
}

DocxReport inspectDocx(const std::vector<ZipEntry>& entries) {
    std::unordered_map<std::string, const ZipEntry*> byName;
    for (const auto& e : entries) byName[e.name] = &e;
    auto partText = [&](std::string_view name) -> std::string {
        const auto it = byName.find(std::string(name));
        return it == byName.end() ? std::string() : detail::decodeRepairing(it->second->data);
    };
    const std::string body = partText(DocxPart::document);
    const std::string settings = partText(DocxPart::settings);
    const std::string comments = partText(DocxPart::comments);
    const std::string core = partText(DocxPart::core);
    const std::string app = partText(DocxPart::app);

    DocxReport r;
    const icu::UnicodeString body16 = u16(body);
    std::set<std::string> rsids;
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(DocxPatterns::rsidAttr().matcher(body16, status));
        while (m->find(status) && U_SUCCESS(status)) {
            std::string match;
            m->group(status).toUTF8String(match);
            const std::size_t q1 = match.find('"');
            if (q1 == std::string::npos) continue;
            const std::size_t q2 = match.find('"', q1 + 1);
            rsids.insert(match.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1));
        }
        const icu::UnicodeString settings16 = u16(settings);
        std::unique_ptr<icu::RegexMatcher> s(DocxPatterns::settingsRsid().matcher(settings16, status));
        while (s->find(status) && U_SUCCESS(status)) {
            std::string v;
            s->group(1, status).toUTF8String(v);
            rsids.insert(v);
        }
    }
    r.rsids = static_cast<std::int64_t>(rsids.size());
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(DocxPatterns::tinySize().matcher(body16, status));
        while (m->find(status) && U_SUCCESS(status)) {
            std::string digits;
            m->group(1, status).toUTF8String(digits);
            std::size_t first = digits.find_first_not_of('0');
            if (first == std::string::npos) {
                ++r.tinyTextRuns;  // all zeros: the value 0
                continue;
            }
            const std::string significant = digits.substr(first);
            if (significant.size() == 1 && significant[0] < '5') ++r.tinyTextRuns;
        }
    }
    for (const auto& field : DocxMetadata::coreFields()) {
        if (auto v = tagText(core, field); v && !v->empty()) r.metadata.push_back({field, *v});
    }
    for (const auto& field : DocxMetadata::appFields()) {
        if (auto v = tagText(app, field); v && !v->empty()) r.metadata.push_back({field, *v});
    }
    r.hiddenRuns = countMatches(DocxPatterns::vanish(), body16);
    r.whiteTextRuns = countMatches(DocxPatterns::whiteText(), body16);
    r.trackedInsertions = countOccurrences(body, "<w:ins ");
    r.trackedDeletions = countOccurrences(body, "<w:del ");
    r.comments = countOccurrences(comments, "<w:comment ");
    for (const auto& e : entries) {
        if (e.name == DocxPart::custom) r.customProps = true;
        if (e.name.starts_with("word/vbaProject")) r.macros = true;
        if (e.name.starts_with("word/media/")) ++r.media;
        if (e.name.starts_with("word/embeddings/")) ++r.embeddings;
    }
    return r;
}

}  // namespace ParvelleDocuments
