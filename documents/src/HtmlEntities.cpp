/*
 * Decodes and encodes HTML character references. named() parses two packed text tables once, on
 * first call, into a map from entity names to UTF-8 text. unescape finds each '&' reference with a
 * shared ICU regex and passes the captured text to replacementOf. replacementOf sends numeric
 * forms to resolveNumeric, which consults invalidCharrefs, and otherwise looks the name up in
 * named(). escape goes the other way, covering only '&', '<' and '>'.
 */
#include "documents/HtmlEntities.h"

#include <memory>
#include <mutex>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "HtmlEntityTable.h"
#include "common/Unicode.h"

namespace ParvelleDocuments {

namespace HtmlEntities {

// Entries are space-separated "name:hex.hex..." pieces, and each name is stored with ";" appended.
// For example, a piece "x:41.42" yields key "x;" mapped to "AB".
const std::unordered_map<std::string, std::string>& named() {
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> map;
        map.reserve(2300);
        const std::string_view entries = detail::htmlEntityEntries;
        std::size_t at = 0;
        while (at < entries.size()) {
            std::size_t end = entries.find(' ', at);
            if (end == std::string_view::npos) end = entries.size();
            const std::string_view piece = entries.substr(at, end - at);
            at = end + 1;
            const std::size_t colon = piece.find(':');
            // Empty pieces, from doubled or trailing spaces, and pieces with no colon are skipped.
            if (piece.empty() || colon == std::string_view::npos) continue;
            std::string text;
            std::string_view hexes = piece.substr(colon + 1);
            while (!hexes.empty()) {
                const std::size_t dot = hexes.find('.');
                const std::string_view h = hexes.substr(0, dot);
                hexes = dot == std::string_view::npos ? std::string_view() : hexes.substr(dot + 1);
                std::uint32_t cp = 0;
                // Runs longer than 8 hex digits could overflow the 32-bit accumulator, so they are
                // rejected. Rejected or non-scalar values are dropped from the text, not replaced.
                bool ok = !h.empty() && h.size() <= 8;
                for (char c : h) {
                    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                    if (v < 0) ok = false;
                    else cp = cp * 16 + static_cast<std::uint32_t>(v);
                }
                if (ok && Common::isScalar(cp)) Common::appendUtf8(text, cp);
            }
            // emplace never overwrites, so the first entry for a duplicate name wins. A piece
            // whose values were all rejected still maps to empty text.
            map.emplace(std::string(piece.substr(0, colon)) + ";", std::move(text));
        }
        // Each legacy name gets a copy of the text of its ";" form, and only if that form was
        // loaded.
        const std::string_view legacy = detail::htmlEntityLegacyNames;
        at = 0;
        while (at < legacy.size()) {
            std::size_t end = legacy.find(' ', at);
            if (end == std::string_view::npos) end = legacy.size();
            const std::string name(legacy.substr(at, end - at));
            at = end + 1;
            if (name.empty()) continue;
            const auto it = map.find(name + ";");
            if (it != map.end()) {
                std::string text = it->second;
                map.emplace(name, std::move(text));
            }
        }
        return map;
    }();
    return table;
}

namespace {

const icu::RegexPattern& charrefRegex() {
    // Group 1 holds everything after '&': a decimal form, a hex form, or 1 to 32 characters that
    // are not whitespace, '<', '&', '#' or ';'. Each form takes an optional ';'. A compile failure
    // aborts the process.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError pe;
        std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8("&(#[0-9]+;?|#[xX][0-9a-fA-F]+;?|[^\\t\\n\\f <&#;]{1,32};?)"), 0, pe, status));
        if (U_FAILURE(status)) std::abort();
        return p;
    }();
    return *pattern;
}

// s begins with '#', and the regex guarantees that only valid digits follow the optional x.
// Trailing ';' characters are ignored. For example, "#65;" gives value 65 and the result "A".
std::string resolveNumeric(const std::u32string& s) {
    std::size_t start = 1;
    int radix = 10;
    if (s.size() >= 2 && (s[1] == U'x' || s[1] == U'X')) {
        start = 2;
        radix = 16;
    }
    std::size_t end = s.size();
    while (end > start && s[end - 1] == U';') --end;
    std::uint64_t value = 0;
    for (std::size_t i = start; i < end; ++i) {
        const char32_t c = s[i];
        const int d = c <= U'9' ? static_cast<int>(c - U'0') : (c | 0x20) - U'a' + 10;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        // Once the value passes 32 bits it is pinned to 0x110000, which no map entry matches. The
        // range check below then turns it into U+FFFD.
        if (value > 0xFFFFFFFFull) {
            value = 0x110000;
            break;
        }
    }
    // The invalid-reference map is checked before the range checks, so 0x00 and 0x80–0x9F take
    // their mapped code points.
    const auto& invalid = HtmlEntityTables::invalidCharrefs();
    if (const auto it = invalid.find(static_cast<std::uint32_t>(value)); it != invalid.end()) {
        std::string out;
        Common::appendUtf8(out, it->second);
        return out;
    }
    std::string out;
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        Common::appendUtf8(out, 0xFFFD);
        return out;
    }
    const auto v = static_cast<char32_t>(value);
    // Control characters and noncharacters resolve to an empty string.
    const bool removed = (v >= 0x01 && v <= 0x08) || v == 0x0B || (v >= 0x0E && v <= 0x1F) ||
                         (v >= 0x7F && v <= 0x9F) || (v >= 0xFDD0 && v <= 0xFDEF) || (v & 0xFFFE) == 0xFFFE;
    if (!removed) Common::appendUtf8(out, v);
    return out;
}

std::string replacementOf(const std::u32string& s) {
    if (!s.empty() && s[0] == U'#') return resolveNumeric(s);
    const auto& table = named();
    if (const auto it = table.find(Common::fromCodePoints(s)); it != table.end()) return it->second;
    // The prefixes tried run from size-1 characters down to 2. The len < s.size() test also stops
    // the loop when size-1 wraps around for an empty or one-character s. The first hit returns its
    // text followed by the unmatched tail.
    for (std::size_t len = s.size() - 1; len >= 2 && len < s.size(); --len) {
        const auto it = table.find(Common::fromCodePoints(s.substr(0, len)));
        if (it != table.end()) return it->second + Common::fromCodePoints(s.substr(len));
    }
    // An unknown name is copied through unchanged, with its '&' restored.
    std::string out = "&";
    out += Common::fromCodePoints(s);
    return out;
}

}  // namespace

std::string unescape(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return std::string(text);
    // Match offsets are UTF-16 indices into u, so the text between matches is sliced from u, not
    // from the original byte view.
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(charrefRegex().matcher(u, status));
    if (U_FAILURE(status)) std::abort();
    std::string out;
    out.reserve(text.size());
    int32_t last = 0;
    auto appendRange = [&](int32_t from, int32_t to) {
        std::string piece;
        u.tempSubStringBetween(from, to).toUTF8String(piece);
        out += piece;
    };
    // A regex error ends the loop, and the unscanned rest is copied through unchanged.
    while (m->find(status) && U_SUCCESS(status)) {
        const int32_t s = m->start(status);
        const int32_t e = m->end(status);
        appendRange(last, s);
        const icu::UnicodeString g = m->group(1, status);
        std::string g8;
        g.toUTF8String(g8);
        out += replacementOf(Common::toCodePoints(g8));
        last = e;
    }
    appendRange(last, u.length());
    return out;
}

// Works byte by byte. UTF-8 lead and continuation bytes never equal these ASCII characters, so
// multibyte text passes through intact. Quotes are not escaped.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace HtmlEntities

namespace HtmlEntityTables {

// Maps numeric reference values to the code points emitted in their place.
const std::unordered_map<std::uint32_t, char32_t>& invalidCharrefs() {
    static const std::unordered_map<std::uint32_t, char32_t> table = {
        {0x00, 0xFFFD}, {0x0D, 0x000D}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192},
        {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030},
        {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
        {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
        {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9E, 0x017E}, {0x9F, 0x0178},
    };
    return table;
}

}  // namespace HtmlEntityTables

}  // namespace ParvelleDocuments
