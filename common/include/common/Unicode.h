#pragma once
// Conversions between the text forms the modules use: UTF-8 at module
// boundaries, code points inside the engines, UTF-16 where ICU runs.

#include <string>
#include <string_view>

namespace Common {

inline constexpr char32_t replacementCharacter = 0xFFFD;

// True for a Unicode scalar value (not a surrogate, at most U+10FFFF).
constexpr bool isScalar(char32_t cp) {
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// Decodes UTF-8. Every maximal ill-formed subsequence becomes one U+FFFD.
std::u32string toCodePoints(std::string_view utf8);
// The code point at byte i of the UTF-8 (i < its size), as toCodePoints decodes
// it; i moves past it.
char32_t decodeNext(std::string_view utf8, std::size_t& i);
// The same, appended to `out` (whose spare capacity is used first). True when
// no U+FFFD came out: the text was well-formed and held none, so that it is
// exactly the UTF-8 of what was appended.
bool appendCodePoints(std::u32string& out, std::string_view utf8);
// Encodes code points as UTF-8, skipping surrogates and values above U+10FFFF.
std::string fromCodePoints(std::u32string_view codePoints);
void appendUtf8(std::string& out, char32_t cp);
// fromCodePoints(codePoints) appended to `out`.
void appendUtf8(std::string& out, std::u32string_view codePoints);

std::u16string toUtf16(std::string_view utf8);
// The number of UTF-16 units toUtf16(utf8) holds.
std::size_t utf16Length(std::string_view utf8);
// toUtf16(utf8) written to out, which has room for at least utf8.size()
// units; the number of units written. Cut at an ASCII byte (which no
// sequence of several bytes holds), the two pieces convert to the two
// pieces of the whole.
std::size_t toUtf16Into(std::string_view utf8, char16_t* out);
std::u16string toUtf16(std::u32string_view codePoints);
// Decodes UTF-16; a lone surrogate becomes U+FFFD.
std::u32string codePointsFromUtf16(std::u16string_view utf16);
std::string fromUtf16(std::u16string_view utf16);

// Whether the bytes are well-formed UTF-8: then toCodePoints() replaces
// nothing and fromCodePoints() of its result gives the bytes back.
bool isWellFormedUtf8(std::string_view utf8);

// Number of code points in well-formed or ill-formed UTF-8 (as toCodePoints counts them).
std::size_t codePointCount(std::string_view utf8);
// The first byte at or after `from` that is not ASCII (the size when none): long
// ASCII stretches, as markup and most text are, are passed over many bytes at a time.
std::size_t firstNonAscii(std::string_view text, std::size_t from = 0);

}  // namespace Common
