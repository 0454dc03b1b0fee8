#pragma once
// Matching helpers of the style analysis. A PatternMatcher reuses one ICU
// matcher across many short inputs within a single call; it is never shared
// between threads.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "common/Py.h"
#include "engine/StyleText.h"

namespace ParvelleEngine {

// One UTF-16 unit of the 29-code-point whitespace set (all of them are BMP
// units); printable ASCII is answered without the set lookup.
inline bool isSpaceUnit(char16_t u) {
    if (u > 0x20 && u < 0x85) return false;
    return Common::Py::isSpace(u);
}

// A word character of the patterns: a letter, a number or the underscore.
// ASCII is answered from a table; the rest asks the character properties.
bool isWordCodePointOutsideAscii(UChar32 cp);
inline bool isAsciiWordUnit(char16_t u) {
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}
inline bool isWordCodePoint(UChar32 cp) { return cp < 0x80 ? isAsciiWordUnit(static_cast<char16_t>(cp)) : isWordCodePointOutsideAscii(cp); }
// Case-insensitive patterns close their classes over case, which adds U+0345
// (its case folding is a Greek letter) to the word characters of those patterns.
inline bool isFoldedWordCodePoint(UChar32 cp) { return cp == 0x0345 || isWordCodePoint(cp); }

template <bool (*IsWord)(UChar32) = isWordCodePoint>
bool wordBefore(std::u16string_view text, std::size_t pos) {
    if (pos == 0) return false;
    if (text[pos - 1] < 0x80) return IsWord(text[pos - 1]);
    UChar32 cp;
    U16_PREV(text.data(), 0, pos, cp);
    return IsWord(cp);
}

template <bool (*IsWord)(UChar32) = isWordCodePoint>
bool wordAt(std::u16string_view text, std::size_t pos) {
    if (pos >= text.size()) return false;
    if (text[pos] < 0x80) return IsWord(text[pos]);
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

struct StyleReport;

// How the style analysis shares out its work: from parallelFrom UTF-16 units
// on, its passes run side by side and the long ones in up to `threads` pieces.
// analyzeStyle() is analyzeStyleWith() of a fixed size and the machine's threads.
struct StyleWork {
    std::size_t parallelFrom = 0;
    std::size_t threads = 1;
};
StyleReport analyzeStyleWith(std::string_view input, const StyleWork& work);

// The lower-cased opening of a sentence, as far as the transitions read it.
std::u16string lowercaseOpening(std::u16string_view sentence);
// The opening of collapseWhitespace(sentence) that lowercaseOpening() reads
// (or all of it), without collapsing the rest.
std::u16string collapsedOpening(std::u16string_view sentence);

// f(0), ..., f(parts - 1): all but the first on threads of their own, the
// first on the calling thread; their results in that order.
template <typename F>
auto runSideBySide(std::size_t parts, F f) -> std::vector<decltype(f(std::size_t{}))> {
    using Result = decltype(f(std::size_t{}));
    std::vector<std::future<Result>> others;
    for (std::size_t k = 1; k < parts; ++k) others.push_back(std::async(std::launch::async, f, k));
    std::vector<Result> out;
    if (parts > 0) out.push_back(f(0));
    for (auto& other : others) out.push_back(other.get());
    return out;
}

// Cuts [0, size) into at most `parts` pieces of about equal size, each cut
// moved on to the next place that cutAt accepts; the bounds, ascending, 0 and
// size included.
template <typename CutAt>
std::vector<std::size_t> cutsInto(std::size_t size, std::size_t parts, CutAt cutAt) {
    std::vector<std::size_t> cuts{0};
    for (std::size_t k = 1; k < parts; ++k) {
        std::size_t c = std::max(cuts.back(), size / parts * k);
        while (c < size && !cutAt(c)) ++c;
        if (c > cuts.back() && c < size) cuts.push_back(c);
    }
    cuts.push_back(size);
    return cuts;
}

// Whether the text holds a capital sigma, the one letter the root locale
// lower-cases by context.
bool hasCapitalSigma(std::u16string_view text);

// UTF-16 units that are not zeroed before they are written: the pages of a
// long text are first touched by the threads that fill them, side by side.
struct UnitBuffer {
    std::unique_ptr<char16_t[]> units;
    std::size_t size = 0;
    std::u16string_view view() const { return {units.get(), size}; }
};
// countWordRuns over [from, to) of text, the whole text visible around it.
// Between cuts (0, the size, or a position isWordRunCut accepts), the counts of
// the pieces add up to the count of the whole.
std::int64_t countWordRunsIn(std::u16string_view text, std::size_t from, std::size_t to);
// Whether position p (below the size) holds an ASCII unit outside the word-run class.
bool isWordRunCut(std::u16string_view text, std::size_t p);

// The positions at which countAtLineStarts tries a pattern, the same for all three.
struct LineStarts {
    std::vector<std::size_t> candidates;
    std::vector<std::size_t> groups;
};
LineStarts lineStarts(std::u16string_view text);
std::int64_t countAtLineStarts(const icu::RegexPattern& pattern, std::u16string_view text, const LineStarts& starts);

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

// The paragraphs of text (as paragraphs() gives them) as views into it.
std::vector<std::u16string_view> paragraphViews(std::u16string_view text);
// lowercase() through ICU alone: the plain form the fast one must equal.
std::u16string lowercaseWithIcu(std::u16string_view text);
// Common::toUtf16(utf8), in up to `threads` pieces side by side.
UnitBuffer toUtf16InParallel(std::string_view utf8, std::size_t threads);
// lowercase(text), in up to `threads` pieces side by side.
UnitBuffer lowercaseInParallel(std::u16string_view text, std::size_t threads);

// Splits paragraphs into sentences.
class SentenceSplitter {
public:
    SentenceSplitter();
    // The sentences as views into the paragraph, whitespace as it stands
    // there: each one with collapseWhitespace() is the sentence split() gives.
    std::vector<std::u16string_view> pieces(std::u16string_view paragraph);
    std::vector<std::u16string> split(std::u16string_view paragraph);

private:
    bool isAbbreviation(std::u16string_view chunk) const;

    std::vector<std::u16string> abbreviations_;
};

}  // namespace StyleUnits

}  // namespace ParvelleEngine
