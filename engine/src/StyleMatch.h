#pragma once
// Matching helpers of the style analysis. A PatternMatcher reuses one ICU
// matcher across many short inputs within a single call; it is never shared
// between threads.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "engine/StyleText.h"

namespace ParvelleEngine {

// A word character of the patterns: a letter, a number or the underscore.
bool isWordCodePoint(UChar32 cp);
// Case-insensitive patterns close their classes over case, which adds U+0345
// (its case folding is a Greek letter) to the word characters of those patterns.
inline bool isFoldedWordCodePoint(UChar32 cp) { return cp == 0x0345 || isWordCodePoint(cp); }

template <bool (*IsWord)(UChar32) = isWordCodePoint>
bool wordBefore(std::u16string_view text, std::size_t pos) {
    if (pos == 0) return false;
    UChar32 cp;
    U16_PREV(text.data(), 0, pos, cp);
    return IsWord(cp);
}

template <bool (*IsWord)(UChar32) = isWordCodePoint>
bool wordAt(std::u16string_view text, std::size_t pos) {
    if (pos >= text.size()) return false;
    UChar32 cp;
    U16_GET(text.data(), 0, pos, text.size(), cp);
    return IsWord(cp);
}

// The boundary piece of the patterns: a word character on exactly one side.
inline bool boundaryAt(std::u16string_view text, std::size_t pos) {
    return wordBefore(text, pos) != wordAt(text, pos);
}

// The text without the 29 whitespace code points at either end (all of them
// are single UTF-16 units, so unit-wise stripping equals code-point stripping).
std::u16string_view strip16(std::u16string_view s);

class PatternMatcher {
public:
    explicit PatternMatcher(const icu::RegexPattern& pattern);
    ~PatternMatcher();
    PatternMatcher(const PatternMatcher&) = delete;
    PatternMatcher& operator=(const PatternMatcher&) = delete;

    // The text must outlive the calls that read matches from it.
    std::int64_t count(std::u16string_view text);
    std::vector<Span> spans(std::u16string_view text);
    // Non-overlapping matches that start at the given positions (ascending),
    // each tried in place with the whole text visible to look-arounds. With
    // groups (one key per candidate, equal keys adjacent), only the first
    // candidate of a group that is not inside an earlier match is tried.
    std::int64_t countAt(std::u16string_view text, const std::vector<std::size_t>& candidates,
                         const std::vector<std::size_t>* groups = nullptr);

private:
    void reset(std::u16string_view text);

    std::unique_ptr<icu::RegexMatcher> matcher_;
    icu::UnicodeString input_;
};

namespace StyleUnits {

// Splits paragraphs into sentences, reusing its matchers from one paragraph to the next.
class SentenceSplitter {
public:
    SentenceSplitter();
    std::vector<std::u16string> split(std::u16string_view paragraph);

private:
    bool isAbbreviation(std::u16string_view chunk) const;

    std::vector<std::u16string> abbreviations_;
};

}  // namespace StyleUnits

}  // namespace ParvelleEngine
