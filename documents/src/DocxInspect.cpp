#include <cstdlib>
#include <memory>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "Utf8.h"
#include "common/Py.h"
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


// The matches of `pattern` in `text`, tried only at `starts` (ascending: every
// occurrence of the literal with which every match begins): each candidate is
// tried with the pattern over a window that reaches the first ">" after it (no
// match of these patterns spans a ">" before its last character); after a match
// the search goes on past it. The same leftmost, non-overlapping matches as a
// scan of the whole text, without converting the whole part to UTF-16.
template <class OnMatch>
void forEachAnchoredMatch(const icu::RegexPattern& pattern, std::string_view text, const std::vector<std::size_t>& starts,
                          OnMatch onMatch) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(status));
    std::size_t from = 0;
    for (const std::size_t at : starts) {
        if (U_FAILURE(status)) break;
        if (at < from) continue;
        std::size_t end = text.find('>', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const icu::UnicodeString window = u16(text.substr(at, end - at));
        m->reset(window);
        if (m->lookingAt(status) && U_SUCCESS(status)) {
            onMatch(*m);
            std::string matched;
            m->group(status).toUTF8String(matched);
            from = at + std::max<std::size_t>(matched.size(), 1);
        } else {
            from = at + 1;
        }
    }
}

// Where the tags the report looks at begin in a body part, found in one pass over
// its "<" (no two of these literals can start at the same place, and none holds
// a "<" after its first character, so no occurrence overlaps another).
struct BodyTags {
    std::vector<std::size_t> sz, vanish, color;
    std::int64_t insertions = 0, deletions = 0;
};

BodyTags bodyTags(std::string_view body) {
    BodyTags t;
    const char* const data = body.data();
    for (std::size_t p = 0; p + 4 < body.size(); ++p) {
        if (data[p] != '<' || data[p + 1] != 'w' || data[p + 2] != ':') continue;
        const std::string_view rest = body.substr(p);
        if (rest.starts_with("<w:sz")) t.sz.push_back(p);
        else if (rest.starts_with("<w:vanish")) t.vanish.push_back(p);
        else if (rest.starts_with("<w:color")) t.color.push_back(p);
        else if (rest.starts_with("<w:ins ")) ++t.insertions;
        else if (rest.starts_with("<w:del ")) ++t.deletions;
    }
    return t;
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

namespace {

// The rsid values of the attributes in a body part. An rsid attribute match starts
// with the whitespace before "w:rsid": find each "w:rsid", back up over that
// whitespace, and try the pattern there.
void bodyRsids(std::string_view body, std::set<std::string>& rsids) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(DocxPatterns::rsidAttr().matcher(status));
    std::size_t searchFrom = 0;
    std::size_t at = detail::findText(body, "w:rsid");
    constexpr auto npos = std::string_view::npos;
    while (at != npos && U_SUCCESS(status)) {
        std::size_t start = at;
        while (start > searchFrom) {
            // The whitespace class in UTF-8: ASCII ones and a few multi-byte ones; walk back by code point.
            std::size_t prev = start - 1;
            while (prev > searchFrom && (static_cast<unsigned char>(body[prev]) & 0xC0) == 0x80) --prev;
            const icu::UnicodeString one = u16(body.substr(prev, start - prev));
            if (one.length() == 0 || !Common::Py::isSpace(static_cast<char32_t>(one.char32At(0)))) break;
            start = prev;
        }
        if (start == at) {
            at = detail::findText(body, "w:rsid", at + 1);
            continue;
        }
        const std::size_t quote1 = body.find('"', at);
        const std::size_t quote2 = quote1 == npos ? npos : body.find('"', quote1 + 1);
        const std::size_t end = quote2 == npos ? body.size() : quote2 + 1;
        const icu::UnicodeString window = u16(body.substr(start, end - start));
        m->reset(window);
        if (m->lookingAt(status) && U_SUCCESS(status) && m->end(status) == window.length()) {
            rsids.insert(std::string(body.substr(quote1 + 1, quote2 - quote1 - 1)));
            searchFrom = end;
            at = detail::findText(body, "w:rsid", end);
        } else {
            at = detail::findText(body, "w:rsid", at + 1);
        }
    }
}

}  // namespace

void DocxInspector::countName(std::string_view name) {
    if (name == DocxPart::custom) report_.customProps = true;
    if (name.starts_with("word/vbaProject")) report_.macros = true;
    if (name.starts_with("word/media/")) ++report_.media;
    if (name.starts_with("word/embeddings/")) ++report_.embeddings;
}

void DocxInspector::readPart(const ZipEntry& entry) {
    const std::string_view name = entry.name;
    if (name != DocxPart::document && name != DocxPart::settings && name != DocxPart::comments && name != DocxPart::core &&
        name != DocxPart::app)
        return;
    // The part's text: a view of its bytes when they are valid UTF-8, else a repaired copy.
    std::string repaired;
    std::string_view text = detail::asChars(entry.data);
    if (!detail::isValidUtf8(text)) {
        repaired = detail::decodeRepairing(entry.data);
        text = repaired;
    }
    DocxReport& r = report_;
    if (name == DocxPart::document) {
        bodyRsids(text, rsids_);
        const BodyTags tags = bodyTags(text);
        forEachAnchoredMatch(DocxPatterns::tinySize(), text, tags.sz, [&](icu::RegexMatcher& m) {
            UErrorCode status = U_ZERO_ERROR;
            std::string digits;
            m.group(1, status).toUTF8String(digits);
            const std::size_t first = digits.find_first_not_of('0');
            if (first == std::string::npos) {
                ++r.tinyTextRuns;  // all zeros: the value 0
                return;
            }
            const std::string significant = digits.substr(first);
            if (significant.size() == 1 && significant[0] < '5') ++r.tinyTextRuns;
        });
        forEachAnchoredMatch(DocxPatterns::vanish(), text, tags.vanish, [&](icu::RegexMatcher&) { ++r.hiddenRuns; });
        forEachAnchoredMatch(DocxPatterns::whiteText(), text, tags.color, [&](icu::RegexMatcher&) { ++r.whiteTextRuns; });
        r.trackedInsertions = tags.insertions;
        r.trackedDeletions = tags.deletions;
    } else if (name == DocxPart::settings) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString settings16 = u16(text);
        std::unique_ptr<icu::RegexMatcher> s(DocxPatterns::settingsRsid().matcher(settings16, status));
        while (s->find(status) && U_SUCCESS(status)) {
            std::string v;
            s->group(1, status).toUTF8String(v);
            rsids_.insert(v);
        }
    } else if (name == DocxPart::comments) {
        r.comments = countOccurrences(text, "<w:comment ");
    } else if (name == DocxPart::core) {
        core_.clear();
        for (const auto& field : DocxMetadata::coreFields()) {
            if (auto v = tagText(text, field); v && !v->empty()) core_.push_back({field, *v});
        }
    } else {
        app_.clear();
        for (const auto& field : DocxMetadata::appFields()) {
            if (auto v = tagText(text, field); v && !v->empty()) app_.push_back({field, *v});
        }
    }
}

void DocxInspector::add(const ZipEntry& entry) {
    countName(entry.name);
    readPart(entry);
}

DocxReport DocxInspector::finish() {
    DocxReport r = std::move(report_);
    r.rsids = static_cast<std::int64_t>(rsids_.size());
    r.metadata = std::move(core_);
    r.metadata.insert(r.metadata.end(), app_.begin(), app_.end());
    report_ = {};
    rsids_.clear();
    core_.clear();
    app_.clear();
    return r;
}

DocxReport inspectDocx(const std::vector<ZipEntry>& entries) {
    // Of entries that share a name, the last is the one read.
    std::unordered_map<std::string_view, const ZipEntry*> byName;
    for (const auto& e : entries) byName[e.name] = &e;
    DocxInspector inspector;
    for (const auto& e : entries) inspector.countName(e.name);
    for (const auto& [name, e] : byName) inspector.readPart(*e);
    return inspector.finish();
}

}  // namespace ParvelleDocuments
