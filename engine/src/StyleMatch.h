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

#include "engine/StyleText.h"

namespace ParvelleEngine {

bool isWordCodePoint(UChar32 cp);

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
    bool found(std::u16string_view text);
    std::vector<Span> spans(std::u16string_view text);
    std::u16string replaceAll(std::u16string_view text, std::u16string_view replacement);
    // Non-overlapping matches that start at the given positions (ascending),
    // each tried in place with the whole text visible to look-arounds.
    std::int64_t countAt(std::u16string_view text, const std::vector<std::size_t>& candidates);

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
