/*
 * Builds a report of what a Word package holds beyond its visible text: hidden, white and tiny
 * runs, tracked changes, comments, revision ids (rsids), document properties, macros, media and
 * embeddings. A DocxInspector is fed one entry at a time. countName runs on every entry name, and
 * readPart reads only the five parts readsPart accepts. Inspectors filled apart can be folded into
 * one with merge. finish then builds the report and resets the inspector. The body is scanned by
 * BodyScan, a hand-written scan. Settings rsids are found by an ICU regex into the same set, so an
 * rsid seen in both is counted once.
 */
#include <bit>
#include <cstdlib>
#include <memory>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Utf8.h"
#include "common/Py.h"
#include "documents/Docx.h"
#include "documents/XmlText.h"

namespace ParvelleDocuments {

namespace DocxMetadata {
// The core-property tags readPart looks for, in the order their values appear in the report's
// metadata.
const std::vector<std::string>& coreFields() {
    static const std::vector<std::string> fields = {"dc:creator",     "cp:lastModifiedBy", "cp:revision",   "dcterms:created",
                                                    "dcterms:modified", "cp:lastPrinted",  "dc:description", "cp:keywords",
                                                    "cp:category",    "cp:contentStatus"};
    return fields;
}
// The extended-property tags, whose values follow the core ones in the report's metadata.
const std::vector<std::string>& appFields() {
    static const std::vector<std::string> fields = {"Application", "AppVersion", "Company",       "Manager",
                                                    "TotalTime",   "Template",   "HyperlinkBase", "DocSecurity"};
    return fields;
}
}  // namespace DocxMetadata

namespace {

// Each pattern is built once from fixed text, so a failed compile aborts the process instead of
// returning null; callers dereference the result without a check.
std::unique_ptr<icu::RegexPattern> compile(const std::string& text, uint32_t flags = 0) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe;
    std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(text), flags, pe, status));
    if (U_FAILURE(status)) std::abort();
    return p;
}

// ICU works on UTF-16, so each view is converted before matching; its length is narrowed to
// int32_t.
icu::UnicodeString u16(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}


}  // namespace

namespace DocxPatterns {
// Header and footer names take any run of Unicode decimal digits, including none:
// "word/header.xml" and "word/footer12.xml" match, "word/headerA.xml" does not.
const icu::RegexPattern& textParts() {
    static const auto p = compile("^word/(document|header\\p{Nd}*|footer\\p{Nd}*|footnotes|endnotes|comments)\\.xml$");
    return *p;
}
const icu::RegexPattern& rsidAttr() {
    // A match includes the whitespace before the attribute, and the value must be exactly eight
    // hex digits.
    static const auto p = compile(xmlWhitespaceClass() + "+w:rsid(?:R|RPr|RDefault|Del|P|Sect|Tr)?=\"[0-9A-Fa-f]{8}\"");
    return *p;
}
const icu::RegexPattern& rsidsBlock() {
    // DOTALL with a lazy ".*?" lets a block span lines yet end at its first closing tag; the
    // empty-element form is matched too.
    static const auto p = compile("<w:rsids>.*?</w:rsids>|<w:rsids/>", UREGEX_DOTALL);
    return *p;
}
const icu::RegexPattern& vanish() {
    // A bare <w:vanish/> matches, as does one whose value is true, 1 or on; a value such as
    // "false" does not.
    static const auto p = compile("<w:vanish(?:" + xmlWhitespaceClass() + "+w:val=\"(?:true|1|on)\")?" + xmlWhitespaceClass() + "*/>");
    return *p;
}
const icu::RegexPattern& whiteText() {
    // Only white written all upper or all lower case matches, so "FfFFFF" is not counted.
    static const auto p = compile("<w:color" + xmlWhitespaceClass() + "+w:val=\"(?:FFFFFF|ffffff)\"[^>]*/>");
    return *p;
}
const icu::RegexPattern& tinySize() {
    // Captures the size digits; the tiny threshold is applied where the pattern is used, not here.
    static const auto p = compile("<w:sz" + xmlWhitespaceClass() + "+w:val=\"([0-9]+)\"");
    return *p;
}
const icu::RegexPattern& settingsRsid() {
    static const auto p = compile("<w:rsid" + xmlWhitespaceClass() + "+w:val=\"([0-9A-Fa-f]{8})\"");
    return *p;
}
}  // namespace DocxPatterns

// True only when every count is zero, no metadata field was found and neither the
// custom-properties nor the macro flag is set.
bool DocxReport::isEmpty() const {
    return hiddenRuns == 0 && whiteTextRuns == 0 && tinyTextRuns == 0 && trackedInsertions == 0 && trackedDeletions == 0 &&
           comments == 0 && rsids == 0 && metadata.empty() && !customProps && !macros && media == 0 && embeddings == 0;
}

// ordered_json keeps keys in the order written, and metadata becomes an array of field/value
// objects.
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

// Parsing does not throw. Every key must be present with its exact JSON type, or the whole report
// is refused instead of defaulted: a float such as 1.0 fails an integer field.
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
    // Reached only for a value outside the enumeration.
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

// Any name not matched earlier is taken as comments. The header and footer checks are prefix
// tests, so any name under "word/header" counts as a header.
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
    // A matcher that could not be created counts as no match.
    return U_SUCCESS(status) && m->find(status);
}

// Keeps the entries' order, and a name that appears twice is listed twice.
std::vector<std::string> docxTextParts(const std::vector<ZipEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries)
        if (isDocxTextPart(e.name)) names.push_back(e.name);
    return names;
}

namespace {

// What the report counts in a body part, found in one walk over its "w:" names.
// Each count is that of the leftmost, non-overlapping matches of its pattern
// (DocxPatterns) over the whole text; every match begins at "w:" (an rsid
// attribute at the whitespace before it), so only those places are tried.
class BodyScan {
public:
    // Holds views and references only: the body text, the report and the rsid set must outlive
    // run().
    BodyScan(std::string_view body, DocxReport& report, std::set<std::string>& rsids)
        : s_(body), report_(report), rsids_(rsids) {}

    // Every "w:" in order. Sixteen places are looked at a time, and only those
    // where a tag the report counts or an rsid attribute may begin are visited:
    // "<w:" before s, v, c, i or d, and "w:rs".
    void run() {
        // Position 1 is tried by hand so the vector loop can start at 2, where its load from c - 2
        // stays inside the text.
        const char* const s = s_.data();
        const std::size_t n = s_.size();
        std::size_t c = 1;
        if (c < n && s[c] == ':' && s[c - 1] == 'w') at(c);
        ++c;
#if defined(__SSE2__)
        const auto is = [](__m128i v, char ch) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(ch)); };
        // The load at c + 2 reads bytes c + 2 to c + 17, hence c + 18 <= n. For n = 100 the blocks
        // start at 2, 18, …, 82, and the scalar loop takes 98 and 99.
        for (; c + 18 <= n; c += 16) {
            const auto load = [&](std::size_t from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from)); };
            const __m128i here = load(c), before = load(c - 1), twoBefore = load(c - 2), after = load(c + 1), twoAfter = load(c + 2);
            const __m128i name = _mm_and_si128(is(here, ':'), is(before, 'w'));
            const __m128i counted = _mm_or_si128(_mm_or_si128(_mm_or_si128(is(after, 's'), is(after, 'v')), _mm_or_si128(is(after, 'c'), is(after, 'i'))),
                                                 is(after, 'd'));
            const __m128i tag = _mm_and_si128(is(twoBefore, '<'), counted);
            const __m128i rsid = _mm_and_si128(is(after, 'r'), is(twoAfter, 's'));
            auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(name, _mm_or_si128(tag, rsid))));
            // hits &= hits - 1 clears the lowest set bit, so lanes are visited left to right. The
            // *From_ positions rely on that order.
            for (; hits != 0; hits &= hits - 1) at(c + static_cast<std::size_t>(std::countr_zero(hits)));
        }
#endif
        // The tail tries every "w:" without the vector filter; at() and the matchers reject the
        // rest.
        for (; c < n; ++c)
            if (s[c] == ':' && s[c - 1] == 'w') at(c);
    }

private:
    // The colon of a "w:" at c.
    void at(std::size_t c) {
        // After "<" it is a tag; otherwise it may be an rsid attribute, and rsid() is given the
        // position of the 'w'.
        if (c >= 2 && s_[c - 2] == '<') tag(c - 2);
        else if (has(c + 1, "rsid")) rsid(c - 1);
    }

    // Whether the literal (a few bytes) is at `at`: compared in place, as a library
    // call costs more than the comparison.
    bool has(std::size_t at, std::string_view literal) const {
        // Testing at > size first keeps size - at from wrapping.
        if (at > s_.size() || s_.size() - at < literal.size()) return false;
        for (std::size_t k = 0; k < literal.size(); ++k)
            if (s_[at + k] != literal[k]) return false;
        return true;
    }

    // The length of the whitespace character at i, or 0.
    std::size_t spaceAt(std::size_t i) const {
        if (i >= s_.size()) return 0;
        const auto b = static_cast<unsigned char>(s_[i]);
        if (b < 0x80) return Common::Py::isSpace(b) ? 1 : 0;
        // The lead byte gives the sequence length. A stray continuation byte (len 1), a four-byte
        // sequence or one cut off by the end is not whitespace.
        const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (len == 1 || len == 4 || i + len > s_.size()) return 0;  // every whitespace character lies below U+10000
        char32_t cp = b & (len == 2 ? 0x1Fu : 0x0Fu);
        // Example: U+00A0 is C2 A0, so cp = (0x02 << 6) | 0x20 = 0xA0. U+3000 is E3 80 80, so cp =
        // 0x3 << 12 = 0x3000.
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s_[i + k]) & 0x3Fu);
        return Common::Py::isSpace(cp) ? len : 0;
    }
    std::size_t skipSpaces(std::size_t i) const {
        while (const std::size_t n = spaceAt(i)) i += n;
        return i;
    }

    // "<w:" at lt: the tags the report counts.
    void tag(std::size_t lt) {
        // "<w:" plus at least two more bytes must exist, so reading s_[lt + 3] is in range.
        if (lt + 4 >= s_.size()) return;
        const char first = s_[lt + 3];
        if (first != 's' && first != 'v' && first != 'c' && first != 'i' && first != 'd') return;
        if (has(lt, "<w:sz")) {
            // A tag beginning inside the last counted match is skipped, as the regex's leftmost,
            // non-overlapping matches would skip it.
            if (lt >= szFrom_) szFrom_ = tinySize(lt);
        } else if (has(lt, "<w:vanish")) {
            if (lt >= vanishFrom_) vanishFrom_ = vanish(lt);
        } else if (has(lt, "<w:color")) {
            if (lt >= colorFrom_) colorFrom_ = whiteText(lt);
        } else if (has(lt, "<w:ins ")) {
            ++report_.trackedInsertions;
        } else if (has(lt, "<w:del ")) {
            ++report_.trackedDeletions;
        }
    }

    // `w:val="` after at least one whitespace character from p: where the value begins, or 0.
    std::size_t valueAfterSpaces(std::size_t p) const {
        // 0 means no match; a real value position is never 0, as it lies past the tag name.
        const std::size_t q = skipSpaces(p);
        if (q == p || !has(q, "w:val=\"")) return 0;
        return q + 7;
    }

    // <w:sz[ws]+w:val="([0-9]+)": a size below 5 half-points is tiny. Returns where the search goes on.
    std::size_t tinySize(std::size_t lt) {
        // Whitespace must follow "<w:sz" directly, so "<w:szCs" is refused here.
        const std::size_t d = valueAfterSpaces(lt + 5);
        if (d == 0) return lt + 1;
        std::size_t e = d;
        while (e < s_.size() && s_[e] >= '0' && s_[e] <= '9') ++e;
        if (e == d || e >= s_.size() || s_[e] != '"') return lt + 1;
        const std::string_view digits = s_.substr(d, e - d);
        const std::size_t first = digits.find_first_not_of('0');
        // Leading zeros are ignored. "8" is one digit ≥ 5, so not tiny; "04" leaves '4', tiny; "0"
        // or "00" has no nonzero digit, tiny; "10" has two digits, not tiny.
        if (first == std::string_view::npos || (digits.size() - first == 1 && digits[first] < '5')) ++report_.tinyTextRuns;
        // The next match may begin past the closing quote, where the regex match ends too.
        return e + 1;
    }

    // <w:vanish(?:[ws]+w:val="(?:true|1|on)")?[ws]*/>
    std::size_t vanish(std::size_t lt) {
        const std::size_t p = lt + 9;
        if (const std::size_t v = valueAfterSpaces(p)) {
            // Each accepted value is tried. One that fails, such as "false", falls through to the
            // bare form, which then fails on "w:val".
            for (const std::string_view on : {"true", "1", "on"}) {
                if (!has(v, on) || !has(v + on.size(), "\"")) continue;
                const std::size_t end = skipSpaces(v + on.size() + 1);
                if (has(end, "/>")) {
                    ++report_.hiddenRuns;
                    return end + 2;
                }
            }
        }
        // The bare form: optional whitespace, then "/>" right after the name, so "<w:vanishX"
        // matches neither form.
        const std::size_t end = skipSpaces(p);
        if (!has(end, "/>")) return lt + 1;
        ++report_.hiddenRuns;
        return end + 2;
    }

    // <w:color[ws]+w:val="(?:FFFFFF|ffffff)"[^>]*/>
    std::size_t whiteText(std::size_t lt) {
        const std::size_t v = valueAfterSpaces(lt + 8);
        if (v == 0 || !(has(v, "FFFFFF\"") || has(v, "ffffff\""))) return lt + 1;
        // [^>]* in the pattern: the element ends at the first '>' after the value, and it counts
        // only when self-closing. gt - 1 is at least v + 6, so it stays inside the text.
        const std::size_t gt = s_.find('>', v + 7);
        if (gt == std::string_view::npos || s_[gt - 1] != '/') return lt + 1;
        ++report_.whiteTextRuns;
        return gt + 1;
    }

    // "w:rsid" at `at`: an attribute when whitespace comes before it (back to
    // the end of the last one) and a value of eight hex digits after it.
    void rsid(std::size_t at) {
        // at is the 'w' of "w:rsid". A place inside the last match is skipped.
        if (at < rsidFrom_) return;
        std::size_t start = at;
        // The walk steps back one whole character at a time, over continuation bytes to each lead
        // byte, and never past rsidFrom_. The regex's leading whitespace cannot overlap the
        // previous match. Example: after w:rsidR="00AB12CD", rsidFrom_ is the space that follows,
        // so the next attribute still finds that space.
        while (start > rsidFrom_) {
            std::size_t prev = start - 1;
            while (prev > rsidFrom_ && (static_cast<unsigned char>(s_[prev]) & 0xC0) == 0x80) --prev;
            if (spaceAt(prev) != start - prev) break;
            start = prev;
        }
        // No whitespace before the name means no attribute.
        if (start == at) return;
        const std::size_t q = at + 6;
        // The empty suffix is tried first, and it needs "=\"" right after "w:rsid". "R" cannot
        // take "w:rsidRPr" because "=\"" must then follow "R".
        for (const std::string_view suffix : {"", "R", "RPr", "RDefault", "Del", "P", "Sect", "Tr"}) {
            if (!has(q, suffix) || !has(q + suffix.size(), "=\"")) continue;
            const std::size_t v = q + suffix.size() + 2;
            // Eight hex digits and a closing quote must follow, or the place is no match.
            if (v + 9 > s_.size() || s_[v + 8] != '"') return;
            for (std::size_t k = v; k < v + 8; ++k) {
                const char h = s_[k];
                if (!((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F') || (h >= 'a' && h <= 'f'))) return;
            }
            rsids_.insert(std::string(s_.substr(v, 8)));
            rsidFrom_ = v + 9;
            return;
        }
    }

    std::string_view s_;
    DocxReport& report_;
    std::set<std::string>& rsids_;
    // Where each pattern's next match may begin (just after its last one).
    std::size_t szFrom_ = 0, vanishFrom_ = 0, colorFrom_ = 0, rsidFrom_ = 0;
};

}  // namespace

void DocxInspector::countName(std::string_view name) {
    // Flags only set, never clear. Media and embeddings count each entry, so a name seen twice
    // counts twice.
    if (name == DocxPart::custom) report_.customProps = true;
    if (name.starts_with("word/vbaProject")) report_.macros = true;
    if (name.starts_with("word/media/")) ++report_.media;
    if (name.starts_with("word/embeddings/")) ++report_.embeddings;
}

// The body, settings, comments, core and extended property parts; every other part is counted only
// by name.
bool DocxInspector::readsPart(std::string_view name) {
    return name == DocxPart::document || name == DocxPart::settings || name == DocxPart::comments || name == DocxPart::core ||
           name == DocxPart::app;
}

void DocxInspector::readPart(const ZipEntry& entry) {
    if (!readsPart(entry.name)) return;
    // The part's text: a view of its bytes when they are valid UTF-8, else a repaired copy.
    const std::string_view bytes = detail::asChars(entry.data);
    // Invalid bytes are repaired into a copy, so the reading goes on instead of failing.
    if (detail::isValidUtf8(bytes)) readPart(entry.name, bytes);
    else readPart(entry.name, detail::decodeRepairing(entry.data));
}

void DocxInspector::readPart(std::string_view name, std::string_view text) {
    if (!readsPart(name)) return;
    DocxReport& r = report_;
    if (name == DocxPart::document) {
        BodyScan(text, r, rsids_).run();
    } else if (name == DocxPart::settings) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString settings16 = u16(text);
        std::unique_ptr<icu::RegexMatcher> s(DocxPatterns::settingsRsid().matcher(settings16, status));
        // The loop stops at the last match or the first ICU failure. Settings rsids go into the
        // body's set, so a value seen in both counts once.
        while (s->find(status) && U_SUCCESS(status)) {
            std::string v;
            s->group(1, status).toUTF8String(v);
            rsids_.insert(v);
        }
    } else if (name == DocxPart::comments) {
        // Assigned, not added: the same inspector reading a second comments part keeps only the
        // later count. merge, by contrast, adds the counts.
        r.comments = countOccurrences(text, "<w:comment ");
    } else if (name == DocxPart::core) {
        // Reading a core part again replaces its fields, and absent or empty tags are left out.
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

void DocxInspector::merge(DocxInspector&& other) {
    DocxReport& r = report_;
    const DocxReport& o = other.report_;
    r.hiddenRuns += o.hiddenRuns;
    r.whiteTextRuns += o.whiteTextRuns;
    r.tinyTextRuns += o.tinyTextRuns;
    r.trackedInsertions += o.trackedInsertions;
    r.trackedDeletions += o.trackedDeletions;
    r.comments += o.comments;
    r.customProps = r.customProps || o.customProps;
    r.macros = r.macros || o.macros;
    r.media += o.media;
    r.embeddings += o.embeddings;
    // std::set::merge moves over the values this set lacks, and the rsid count is left to
    // finish(). Duplicates stay in other, which is reset below.
    rsids_.merge(other.rsids_);
    core_.insert(core_.end(), other.core_.begin(), other.core_.end());
    app_.insert(app_.end(), other.app_.begin(), other.app_.end());
    // Resetting leaves the moved-from inspector empty, so merging it again adds nothing.
    other = DocxInspector();
}

void DocxInspector::add(const ZipEntry& entry) {
    countName(entry.name);
    readPart(entry);
}

// The rsid count is the number of distinct values. Metadata is the core fields, then the extended
// ones, and the inspector is reset so it can be used again.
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
    // The string_view keys point into the entries, which outlive the map.
    for (const auto& e : entries) byName[e.name] = &e;
    DocxInspector inspector;
    // Every entry, duplicates included, is counted by name, but each part is read once; the map's
    // order does not matter, as each part fills its own fields.
    for (const auto& e : entries) inspector.countName(e.name);
    for (const auto& [name, e] : byName) inspector.readPart(*e);
    return inspector.finish();
}

}  // namespace ParvelleDocuments
