#pragma once
// The engine's names for the reference string routines. Each one forwards to
// the shared implementation in common/Py.h, so the behaviour exists once.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <unicode/regex.h>

#include "common/Py.h"

namespace ParvelleEngine {

namespace Py {

// The 29 whitespace code points that strip removes, built once.
inline const std::unordered_set<char32_t>& stripScalars() {
    static const std::unordered_set<char32_t> set(Common::Py::spaceScalars().begin(),
                                                  Common::Py::spaceScalars().end());
    return set;
}

inline std::string strip(const std::string& s) { return Common::Py::strip(s); }
inline std::u32string strip(const std::u32string& s) { return Common::Py::strip(s); }

// A backslash before each of \ ^ $ . | ? * + ( ) [ ] { }.
inline std::string escapeLiteral(std::string_view s) { return Common::Py::escapeLiteral(s); }

// Zero-width word boundary (letters, numbers and the underscore are word characters).
inline const std::string& boundary() { return Common::Py::boundary(); }

}  // namespace Py

inline const std::unordered_set<char32_t>& pythonSpaceScalars() { return Py::stripScalars(); }

inline std::string pythonStrip(const std::string& s) { return Common::Py::strip(s); }

inline std::string pyFormatFixed(double value, int digits) { return Common::pyFormatFixed(value, digits); }

inline std::size_t countOccurrences(std::u16string_view haystack, std::u16string_view needle) {
    return Common::countOccurrences(haystack, needle);
}

inline std::string lastCodepoints(const std::string& text, std::size_t n) { return Common::lastCodepoints(text, n); }
inline std::u32string lastCodepoints(const std::u32string& text, std::size_t n) {
    return Common::lastCodepoints(text, n);
}

// The pieces of s between the matches of pattern; always one more than the matches.
inline std::vector<std::string> split(const icu::RegexPattern& pattern, std::string_view s) {
    return Common::regexSplit(pattern, s);
}

}  // namespace ParvelleEngine
