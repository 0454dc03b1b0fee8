#pragma once
// Hand scans that find exactly the matches of four patterns of the corpus
// statistics, which run over every message (or the whole corpus):
//   path      (?<![\p{L}\p{N}_/])(?:~|\.{1,2})?/[A-Za-z0-9_.\-]+(?:/[A-Za-z0-9_.\-]+)*
//   numbered  (?:\A|[WS;(])\p{Nd}+[.)]WS
//   bullet    (?<![^\n])[ \t]*(?:[-*+]WS+|#{1,6}WS+|\u2022)
//   also      B also B   (case-insensitive; B the letter/number/"_" boundary)
// Randomised differential tests hold each scan to its ICU pattern.

#include <cstddef>
#include <string_view>
#include <vector>

#include <unicode/utf16.h>
#include <unicode/utypes.h>

#include "VoiceRegex.h"

namespace VoiceEngine::detail {

// Code point at i (a lone surrogate is itself) and its length in units.
inline UChar32 codePointAt(std::u16string_view t, std::size_t i, std::size_t& len) {
    const char16_t u = t[i];
    len = 1;
    if (U16_IS_LEAD(u) && i + 1 < t.size() && U16_IS_TRAIL(t[i + 1])) {
        len = 2;
        return U16_GET_SUPPLEMENTARY(u, t[i + 1]);
    }
    return u;
}

// Code point ending right before i, never reaching before `from`; -1 at from.
inline UChar32 codePointBefore(std::u16string_view t, std::size_t from, std::size_t i) {
    if (i <= from) return -1;
    const char16_t u = t[i - 1];
    if (U16_IS_TRAIL(u) && i >= from + 2 && U16_IS_LEAD(t[i - 2])) return U16_GET_SUPPLEMENTARY(t[i - 2], u);
    return u;
}

// A letter, number or "_" as a case-insensitive ICU pattern sees it: ICU
// closes a class over case, which adds a few marks (U+0345) to \p{L}.
// -1 (no character) is not one.
bool isFoldedWordChar(UChar32 c);

// The path matches inside text[from, to), as if that range were the whole
// text (nothing before `from` is looked at), appended to out.
void scanPaths(std::u16string_view text, std::size_t from, std::size_t to, std::vector<Span>& out);
std::size_t countPaths(std::u16string_view text, std::size_t from, std::size_t to);
// Number of numbered-list markers, counting stops at limit.
std::size_t countNumberedMarkers(std::u16string_view text, std::size_t limit);
// Whether some line of the text is a bullet or a heading.
bool hasBulletOrHeading(std::u16string_view text);
// Number of the words "also" in any case, counting stops at limit.
std::size_t countAlso(std::u16string_view text, std::size_t limit);

}  // namespace VoiceEngine::detail
