/*
 * String helpers decode UTF-8 into code points, or into UTF-16 for counting, prefix, suffix and
 * regex work, operate there, and encode the result back. Ill-formed input therefore usually comes
 * out with U+FFFD in place of bad bytes, except where a routine hands back its input unchanged.
 * The strip family shares stripUtf8, which skips decoding when nothing can go or the text is pure
 * ASCII. Number formatting rests on std::to_chars, so no locale is consulted.
 */
#include "common/Py.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "common/Unicode.h"

namespace Common {

namespace Py {

namespace {

// Kept in ascending order: isSpace binary-searches it and spaceScalars copies it as is, so a new
// entry must go in its sorted place.
constexpr char32_t kSpaces[] = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x001C, 0x001D, 0x001E, 0x001F, 0x0020,
    0x0085, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
    0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

// The trailing loop stops at first, so text made only of set members yields an empty string rather
// than crossing the indices.
template <typename Pred>
std::u32string stripIf(const std::u32string& cps, bool leading, bool trailing, Pred inSet) {
    std::size_t first = 0, last = cps.size();
    if (leading)
        while (first < last && inSet(cps[first])) ++first;
    if (trailing)
        while (last > first && inSet(cps[last - 1])) --last;
    return cps.substr(first, last - first);
}

template <typename Pred>
std::string stripUtf8(const std::string& s, bool leading, bool trailing, Pred inSet) {
    // An ASCII byte at an end is a code point of its own: when each end that is
    // stripped is one outside the set, nothing goes.
    const auto stays = [&](char c) { return static_cast<unsigned char>(c) < 0x80 && !inSet(static_cast<char32_t>(c)); };
    // Fast path for the common case: each end that is stripped is an ASCII byte outside the set,
    // so the input comes back untouched. Empty input falls through and comes out empty.
    if (!s.empty() && (!leading || stays(s.front())) && (!trailing || stays(s.back()))) return s;
    // With no byte of 0x80 or above, byte indices equal code-point indices and no decoding is
    // needed.
    if (firstNonAscii(s) == s.size()) {
        // ASCII: each byte is a code point.
        std::size_t first = 0, last = s.size();
        if (leading)
            while (first < last && inSet(static_cast<char32_t>(s[first]))) ++first;
        if (trailing)
            while (last > first && inSet(static_cast<char32_t>(s[last - 1]))) --last;
        return s.substr(first, last - first);
    }
    const std::u32string cps = toCodePoints(s);
    std::u32string out = stripIf(cps, leading, trailing, inSet);
    // Nothing removed means the original bytes are returned, so ill-formed input that strips
    // nothing keeps its bytes instead of gaining U+FFFD.
    if (out.size() == cps.size()) return s;
    return fromCodePoints(out);
}

// Membership is a linear search over the decoded chars argument; ill-formed bytes in that argument
// make U+FFFD a member.
struct CharSet {
    std::u32string members;
    bool operator()(char32_t cp) const { return members.find(cp) != std::u32string::npos; }
};

}  // namespace

bool isSpace(char32_t cp) {
    // ASCII, the usual case: tab to carriage return, the four separators, space.
    if (cp < 0x80) return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20);
    return std::binary_search(kSpaces, kSpaces + std::size(kSpaces), cp);
}

const std::vector<char32_t>& spaceScalars() {
    static const std::vector<char32_t> set(kSpaces, kSpaces + std::size(kSpaces));
    return set;
}

// Built once: a position matches where a word character lies behind and none ahead, or none behind
// and one ahead, including the start and end of the text.
const std::string& boundary() {
    static const std::string pattern = [] {
        const std::string cls = "[\\p{L}\\p{N}_]";
        return "(?:(?<=" + cls + ")(?!" + cls + ")|(?<!" + cls + ")(?=" + cls + "))";
    }();
    return pattern;
}

std::string strip(const std::string& s) { return stripUtf8(s, true, true, isSpace); }
std::u32string strip(const std::u32string& s) { return stripIf(s, true, true, isSpace); }
std::string strip(const std::string& s, std::string_view chars) {
    return stripUtf8(s, true, true, CharSet{toCodePoints(chars)});
}
std::string lstrip(const std::string& s) { return stripUtf8(s, true, false, isSpace); }
std::string rstrip(const std::string& s) { return stripUtf8(s, false, true, isSpace); }
std::string rstrip(const std::string& s, std::string_view chars) {
    return stripUtf8(s, false, true, CharSet{toCodePoints(chars)});
}

// Runs of whitespace separate pieces, so leading, trailing or repeated spaces give no empty
// pieces, and empty or all-space input gives an empty vector.
std::vector<std::string> splitWhitespace(std::string_view s) {
    std::vector<std::string> pieces;
    std::u32string current;
    bool inPiece = false;
    for (char32_t cp : toCodePoints(s)) {
        if (isSpace(cp)) {
            if (inPiece) pieces.push_back(fromCodePoints(current));
            current.clear();
            inPiece = false;
        } else {
            current.push_back(cp);
            inPiece = true;
        }
    }
    if (inPiece) pieces.push_back(fromCodePoints(current));
    return pieces;
}

std::vector<std::string> split(std::string_view s, std::string_view sep) {
    // An empty separator returns the input as it stands, without the normalising below.
    if (sep.empty()) return {std::string(s)};
    // Well-formed UTF-8 matches byte for byte exactly where UTF-16 matches
    // unit for unit; normalise ill-formed input first so both agree.
    const std::string text = fromCodePoints(toCodePoints(s));
    const std::string needle = fromCodePoints(toCodePoints(sep));
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = needle.empty() ? std::string::npos : text.find(needle, pos);
        if (hit == std::string::npos) break;
        pieces.push_back(text.substr(pos, hit - pos));
        // Resuming after the whole needle keeps matches non-overlapping: "aaa" split on "aa" gives
        // {"", "a"}.
        pos = hit + needle.size();
    }
    // The rest is always appended, so "a,b," split on "," gives {"a", "b", ""}.
    pieces.push_back(text.substr(pos));
    return pieces;
}

std::int64_t count(std::string_view s, std::string_view sub) {
    return static_cast<std::int64_t>(countOccurrences(toUtf16(s), toUtf16(sub)));
}

bool hasPrefix(std::string_view s, std::string_view prefix) {
    const std::u16string a = toUtf16(s), p = toUtf16(prefix);
    return p.size() <= a.size() && std::equal(p.begin(), p.end(), a.begin());
}

bool hasSuffix(std::string_view s, std::string_view suffix) {
    const std::u16string a = toUtf16(s), p = toUtf16(suffix);
    return p.size() <= a.size() && std::equal(p.begin(), p.end(), a.end() - static_cast<std::ptrdiff_t>(p.size()));
}

std::string slice(std::string_view s, std::int64_t from, std::optional<std::int64_t> to) {
    const std::u32string cps = toCodePoints(s);
    const auto n = static_cast<std::int64_t>(cps.size());
    // Clamped to [0, n]; an end below start becomes start, so a negative to yields "". For
    // "héllo", slice(1, 3) gives "él" and slice(-2) gives the whole word.
    const std::int64_t start = from < 0 ? 0 : std::min(from, n);
    const std::int64_t end = !to ? n : std::max(start, std::min(*to, n));
    return fromCodePoints(std::u32string_view(cps).substr(static_cast<std::size_t>(start),
                                                           static_cast<std::size_t>(end - start)));
}

std::string escapeLiteral(std::string_view s) {
    static constexpr std::string_view specials = "\\^$.|?*+()[]{}";
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : toCodePoints(s)) {
        // Only ASCII code points can be specials; every other code point is copied unescaped.
        if (cp < 0x80 && specials.find(static_cast<char>(cp)) != std::string_view::npos) out.push_back('\\');
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace Py

// Code-point order ranks characters above U+FFFF after U+E000 to U+FFFF, where UTF-16 unit order
// would place them before.
bool pyLess(std::string_view a, std::string_view b) {
    const std::u32string x = toCodePoints(a), y = toCodePoints(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

std::string pyFormatFixed(double value, int digits) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // to_chars with a precision rounds the exact binary value, ties to even,
    // and never consults the locale.
    char buf[400];
    // A negative digits count is treated as 0. When the text does not fit in 400 bytes the result
    // is "nan".
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::max(digits, 0));
    if (res.ec != std::errc()) return "nan";
    return std::string(buf, res.ptr);
}

std::int64_t pyWhole(double value) {
    // Rounding comes from the fixed formatting with no digits: 2.5 gives "2" and 3.5 gives "4",
    // which are then parsed. A failed parse leaves 0.
    const std::string text = pyFormatFixed(value, 0);
    std::int64_t out = 0;
    const char* begin = text.data();
    std::from_chars(begin, begin + text.size(), out);
    return out;
}

std::string pyRepr(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    char buf[64];
    const double mag = std::fabs(value);
    // Python's repr switches to exponent form at these magnitudes: 1e16 gives "1e+16", 0.000015
    // gives "1.5e-05".
    if (mag >= 1e16 || mag < 1e-4) {
        // Python writes these as d.ddde+XX with at least two exponent digits.
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
        const auto e = text.find('e');
        int exponent = 0;
        // The '+' is skipped because from_chars accepts only a leading '-'.
        std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
        const int magnitude = exponent < 0 ? -exponent : exponent;
        std::string out(text.substr(0, e));
        out += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, res.ptr);
    // A whole number in fixed form has no point, so "100" becomes "100.0" as Python writes it.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::size_t countOccurrences(std::u16string_view haystack, std::u16string_view needle) {
    if (needle.empty() || needle.size() > haystack.size()) return 0;
    // A single unit needs no search for overlaps and is counted in one pass.
    if (needle.size() == 1) return static_cast<std::size_t>(std::count(haystack.begin(), haystack.end(), needle[0]));
    std::size_t n = 0;
    for (std::size_t pos = haystack.find(needle); pos != std::u16string_view::npos;
         pos = haystack.find(needle, pos + needle.size()))
        ++n;
    return n;
}

std::u32string lastCodepoints(const std::u32string& text, std::size_t n) {
    // An n that covers the whole text returns it unchanged.
    if (n < text.size()) return text.substr(text.size() - n);
    return text;
}

std::string lastCodepoints(const std::string& text, std::size_t n) {
    const std::u32string cps = toCodePoints(text);
    // Returns the original bytes when n covers all, so ill-formed input is only normalised when
    // something is cut.
    if (n < cps.size()) return fromCodePoints(std::u32string_view(cps).substr(cps.size() - n));
    return text;
}

std::vector<std::string> regexSplit(const icu::RegexPattern& pattern, std::string_view s) {
    const std::u16string units = toUtf16(s);
    // A read-only alias of units, not a copy: units must outlive the matcher, which it does within
    // this function.
    const icu::UnicodeString text(false, units.data(), static_cast<int32_t>(units.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    std::vector<std::string> pieces;
    // A matcher that cannot be created leaves the input whole as one piece.
    if (U_FAILURE(status)) return {std::string(s)};
    int32_t pos = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status), end = matcher->end(status);
        // Match offsets are UTF-16 units, so each piece is cut from units and converted back to
        // UTF-8.
        pieces.push_back(fromUtf16(std::u16string_view(units).substr(pos, start - pos)));
        pos = end;
    }
    pieces.push_back(fromUtf16(std::u16string_view(units).substr(pos)));
    return pieces;
}

}  // namespace Common
