#pragma once
// String routines with exact, platform-independent semantics (they behave
// like Python's str methods). The text engine's style analysis and the voice
// engine both rest on them, so every contract here is pinned to the code point.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>

namespace Common {

namespace Py {

// The 29 whitespace code points that strip and splitWhitespace remove.
bool isSpace(char32_t cp);
// The whitespace set itself, ascending.
const std::vector<char32_t>& spaceScalars();

// Zero-width word boundary (word characters: letters, numbers, underscore), ICU syntax.
const std::string& boundary();

std::string strip(const std::string& s);
std::u32string strip(const std::u32string& s);
std::string strip(const std::string& s, std::string_view chars);
std::string lstrip(const std::string& s);
std::string rstrip(const std::string& s);
std::string rstrip(const std::string& s, std::string_view chars);

std::vector<std::string> splitWhitespace(std::string_view s);
// Pieces between literal occurrences of sep; an empty sep yields {s}.
std::vector<std::string> split(std::string_view s, std::string_view sep);

// Non-overlapping occurrences of sub in s, counted over UTF-16 code units.
std::int64_t count(std::string_view s, std::string_view sub);
bool hasPrefix(std::string_view s, std::string_view prefix);
bool hasSuffix(std::string_view s, std::string_view suffix);

// Code points [from, to) with Python slice clamping; negative positions do not
// count from the end (a negative from is 0, a negative to yields "").
std::string slice(std::string_view s, std::int64_t from, std::optional<std::int64_t> to = std::nullopt);

// Backslash before each of \ ^ $ . | ? * + ( ) [ ] { }.
std::string escapeLiteral(std::string_view s);

}  // namespace Py

// Code-point order (not UTF-16 order, not locale order).
bool pyLess(std::string_view a, std::string_view b);

// Fixed-point text, correctly rounded half-to-even from the exact binary value,
// "." as decimal point whatever the locale; "inf", "-inf", "nan".
std::string pyFormatFixed(double value, int digits);
// Rounds half to even to an integer (value must be finite and in range).
std::int64_t pyWhole(double value);
// Shortest text that reads back as the same double (Python's repr of a float).
std::string pyRepr(double value);

// Non-overlapping occurrences of needle in haystack, code unit by code unit.
std::size_t countOccurrences(std::u16string_view haystack, std::u16string_view needle);
// At most the last n code points of text.
std::string lastCodepoints(const std::string& text, std::size_t n);
std::u32string lastCodepoints(const std::u32string& text, std::size_t n);

// The pieces of s between the matches of pattern (matched over UTF-16).
std::vector<std::string> regexSplit(const icu::RegexPattern& pattern, std::string_view s);

}  // namespace Common
