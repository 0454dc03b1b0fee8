/*
 * Scans UTF-16 text by hand for the path, numbered-marker, bullet/heading and "also" patterns
 * listed in the header, and gives the case-closed word-character test that the money scan also
 * uses. Each scan steps over units that cannot start a match and, after a match, resumes at its
 * end, so matches never overlap, as with successive regex finds. The counting scans take a limit
 * and return as soon as it is reached.
 */
#include "ProfileScans.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace VoiceEngine::detail {

namespace {

// The voice engine's whitespace set; every member is a single unit.
bool isWs(char16_t u) {
    // Below the space, only tab to carriage return and U+001C–U+001F belong; nothing from 0x21 to
    // 0x84 does.
    if (u <= 0x20) return u == 0x20 || (u >= 0x09 && u <= 0x0D) || (u >= 0x1C && u <= 0x1F);
    if (u < 0x85) return false;
    return u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 ||
           u == 0x202F || u == 0x205F || u == 0x3000;
}

bool isPathUnit(char16_t u) {
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'.' || u == u'-';
}

// [\p{L}\p{N}_/] as the case-sensitive path pattern sees it.
bool blocksPath(UChar32 c) {
    // -1 is the start of the range: there is nothing before it, so nothing blocks the path.
    if (c < 0) return false;
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '/';
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool isDigit(UChar32 c) {
    // U+0660 is the first decimal digit outside ASCII, so below it only '0'–'9' are digits and ICU
    // is not asked.
    if (c < 0x660) return c >= '0' && c <= '9';
    return u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

// End of the path that starts at i, or 0 when none does.
std::size_t pathAt(std::u16string_view t, std::size_t from, std::size_t to, std::size_t i) {
    // slash is the position of the "/" that follows one of the prefixes "", "~", "." or "..";
    // "../a" gives slash = i + 2.
    std::size_t slash;
    const char16_t c = t[i];
    auto is = [&](std::size_t k, char16_t u) { return k < to && t[k] == u; };
    if (c == u'/') {
        slash = i;
    } else if ((c == u'~' || c == u'.') && is(i + 1, u'/')) {
        slash = i + 1;
    } else if (c == u'.' && is(i + 1, u'.') && is(i + 2, u'/')) {
        slash = i + 2;
    } else {
        return 0;
    }
    // The first segment needs at least one path unit, so "/" or "~/" followed by a space is no
    // path.
    if (slash + 1 >= to || !isPathUnit(t[slash + 1])) return 0;
    // The lookbehind is taken at the prefix start, not at the slash. In "x./y" the "." after "x"
    // fails, but the scan then tries the "/", whose left neighbour "." does not block, so "/y"
    // matches, as the regex would.
    if (blocksPath(codePointBefore(t, from, i))) return 0;
    std::size_t e = slash + 1;
    while (e < to && isPathUnit(t[e])) ++e;
    // A further segment is taken only when its "/" is followed by a path unit, so "/a/b/" ends
    // before its last slash.
    while (e + 1 < to && t[e] == u'/' && isPathUnit(t[e + 1])) {
        e += 1;
        while (e < to && isPathUnit(t[e])) ++e;
    }
    return e;
}

template <typename F>
void forEachPath(std::u16string_view t, std::size_t from, std::size_t to, F&& f) {
    // Only "/", "~" and "." can begin a path. After a match the scan goes on at its end, otherwise
    // one unit further.
    for (std::size_t i = from; i < to;) {
        const char16_t c = t[i];
        if (c != u'/' && c != u'~' && c != u'.') {
            ++i;
            continue;
        }
        if (const std::size_t e = pathAt(t, from, to, i)) {
            f(Span{static_cast<int32_t>(i), static_cast<int32_t>(e)});
            i = e;
        } else {
            ++i;
        }
    }
}

// End of a numbered-list marker whose digits start at i, or 0.
std::size_t markerDigitsAt(std::u16string_view t, std::size_t i) {
    // Digits are read by code point, so a supplementary-plane digit counts. The marker needs "."
    // or ")" and then one whitespace unit, and its end includes that unit: "12. x" at 0 gives 4.
    std::size_t e = i, len = 1;
    while (e < t.size() && isDigit(codePointAt(t, e, len))) e += len;
    if (e == i || e + 1 >= t.size() || (t[e] != u'.' && t[e] != u')') || !isWs(t[e + 1])) return 0;
    return e + 2;
}

bool isAlsoLetter(char16_t u, char16_t lower) {
    // Matches the lower-case letter, its ASCII capital (32 below) and, for "s", U+017F, which
    // case-folds to "s".
    return u == lower || u == lower - 32 || (lower == u's' && u == u'\u017F');
}

}  // namespace

bool isFoldedWordChar(UChar32 c) {
    if (c < 0) return false;
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    // Built once and never freed. closeOver adds the case variants that a case-insensitive class
    // would match, and freeze makes the set read-only.
    static const icu::UnicodeSet* const words = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto* set = new icu::UnicodeSet(icu::UnicodeString(u"[\\p{L}\\p{N}_]"), status);
        set->closeOver(USET_CASE_INSENSITIVE);
        set->freeze();
        return set;
    }();
    return words->contains(c);
}

void scanPaths(std::u16string_view text, std::size_t from, std::size_t to, std::vector<Span>& out) {
    // Shares forEachPath with countPaths, so the spans listed and the spans counted are the same.
    forEachPath(text, from, to, [&](Span s) { out.push_back(s); });
}

std::size_t countPaths(std::u16string_view text, std::size_t from, std::size_t to) {
    std::size_t n = 0;
    forEachPath(text, from, to, [&](Span) { ++n; });
    return n;
}

std::size_t countNumberedMarkers(std::u16string_view t, std::size_t limit) {
    std::size_t n = 0;
    // A limit of 0 is already met before anything is read.
    if (n >= limit) return n;
    std::size_t i = 0;
    if (!t.empty()) {
        // At the start of the text the digits may come first.
        if (const std::size_t e = markerDigitsAt(t, 0)) {
            if (++n >= limit) return n;
            i = e;
        }
    }
    // A later marker needs a whitespace, ";" or "(" unit before its digits that no earlier marker
    // consumed. In "1. 2. x" the space before "2" ends the first marker, so only one is counted,
    // as the regex finds.
    while (i + 1 < t.size()) {
        const char16_t c = t[i];
        const char16_t next = t[i + 1];
        // Every non-ASCII decimal digit lies at U+0660 or above, so any other unit after c cannot
        // start digits.
        const bool mayBeDigit = (next >= u'0' && next <= u'9') || next >= 0x660;
        if (mayBeDigit && (isWs(c) || c == u';' || c == u'(')) {
            if (const std::size_t e = markerDigitsAt(t, i + 1)) {
                if (++n >= limit) return n;
                i = e;
                continue;
            }
        }
        ++i;
    }
    return n;
}

bool hasBulletOrHeading(std::u16string_view t) {
    // Visits each line start (the text start or just after a "\n") and skips its spaces and tabs,
    // as the (?<![^\n])[ \t]* prefix does.
    std::size_t lineStart = 0;
    const std::size_t n = t.size();
    // "<=" lets the empty last line after a final "\n" be visited; the loop ends when no further
    // newline is found.
    while (lineStart <= n) {
        std::size_t i = lineStart;
        while (i < n && (t[i] == u' ' || t[i] == u'\t')) ++i;
        if (i < n) {
            const char16_t c = t[i];
            if (c == u'\u2022') return true;
            // The whitespace after the marker may be the line's own newline, so a line holding
            // just "-" followed by "\n" counts.
            if ((c == u'-' || c == u'*' || c == u'+') && i + 1 < n && isWs(t[i + 1])) return true;
            if (c == u'#') {
                std::size_t k = i;
                while (k < n && t[k] == u'#') ++k;
                // One to six "#" and then whitespace: a line starting with seven "#" does not
                // count.
                if (k - i <= 6 && k < n && isWs(t[k])) return true;
            }
        }
        const std::size_t nl = t.find(u'\n', lineStart);
        if (nl == std::u16string_view::npos) break;
        lineStart = nl + 1;
    }
    return false;
}

std::size_t countAlso(std::u16string_view t, std::size_t limit) {
    std::size_t n = 0;
    if (n >= limit) return n;
    // i + 4 <= size keeps all four letters inside the text.
    for (std::size_t i = 0; i + 4 <= t.size(); ++i) {
        if (!isAlsoLetter(t[i], u'a') || !isAlsoLetter(t[i + 1], u'l') || !isAlsoLetter(t[i + 2], u's') ||
            !isAlsoLetter(t[i + 3], u'o'))
            continue;
        std::size_t len = 1;
        // Both neighbours must be non-word characters by the case-closed set, so "alsoalso" holds
        // no match. codePointBefore gives -1 at the start, which is no word character.
        if (isFoldedWordChar(codePointBefore(t, 0, i))) continue;
        if (i + 4 < t.size() && isFoldedWordChar(codePointAt(t, i + 4, len))) continue;
        if (++n >= limit) return n;
        // Skips the other three letters of the match; the loop adds the fourth.
        i += 3;
    }
    return n;
}

}  // namespace VoiceEngine::detail
