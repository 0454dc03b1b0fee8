#pragma once
// Text units and constants of the prose-style analysis: paragraphs, sentences
// and words; the fixed ICU patterns (compiled once, shared read-only); the
// word and phrase lists; and the two numeric helpers for rates and spread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/regex.h>

namespace ParvelleEngine {

// ---- patterns (ICU dialect, matched over UTF-16) ---------------------------

const icu::RegexPattern& paragraphSplitRegex();
const icu::RegexPattern& whitespaceRunRegex();
// The sentence-end and last-word patterns backtrack quadratically on long runs
// of word characters or full stops; the analysis uses the linear scans below,
// whose results equal these patterns'. They stay here as the reference.
const icu::RegexPattern& sentenceEndRegex();
const icu::RegexPattern& lastWordRegex();
const icu::RegexPattern& hasWordRegex();
const icu::RegexPattern& wordRunRegex();
const icu::RegexPattern& notXButYRegex();  // case-insensitive
const icu::RegexPattern& tricolonRegex();
const icu::RegexPattern& contractionRegex();  // case-insensitive
const icu::RegexPattern& firstPersonRegex();
const icu::RegexPattern& numberRegex();
const icu::RegexPattern& properRegex();
const icu::RegexPattern& bulletRegex();
const icu::RegexPattern& headingRegex();
const icu::RegexPattern& boldLeadRegex();
const icu::RegexPattern& conclusionRegex();


// ---- word and phrase lists -------------------------------------------------

struct WordPattern {
    std::string word;
    const icu::RegexPattern* pattern;  // boundary, escaped word, boundary
};
struct PhraseUnits {
    std::string phrase;
    std::u16string units;
};

const std::vector<std::string>& abbreviations();  // 21, without their final full stop
const std::vector<std::string>& tellWords();        // 64, in list order
const std::vector<std::string>& hedges();           // 18, in list order
// Each word with its pattern boundary + escaped word + boundary. The analysis
// counts them with tellWordCounts / hedgeCounts, which give the same counts
// in one pass; the patterns are compiled only when asked for.
const std::vector<WordPattern>& tellWordRegexes();  // 64, in list order
const std::vector<WordPattern>& hedgeRegexes();     // 18, in list order
const std::vector<PhraseUnits>& tellPhraseUnits();  // 46, in list order
const std::vector<PhraseUnits>& transitionUnits();  // 15, in list order
bool isLeadingQuoteUnit(char16_t unit);               // " ' U+201C (

// ---- linear sentence scans -------------------------------------------------

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

// Every match of sentenceEndRegex in text, left to right, in UTF-16 positions.
std::vector<Span> sentenceEndMatches(std::u16string_view text);
// Group 1 of the first match of lastWordRegex in text, if any.
std::optional<Span> lastWordGroup(std::u16string_view text);

// ---- list counting ---------------------------------------------------------

// For each needle, its non-overlapping occurrences in text, left to right, each
// needle counted on its own (as countOccurrences counts one needle). With
// bounded, an occurrence counts only with a word boundary (Py::boundary) at
// both ends, which is what a pattern boundary + literal + boundary counts.
// One pass over the text serves every needle.
std::vector<std::int64_t> countLiterals(std::u16string_view text, const std::vector<std::u16string>& needles,
                                        bool bounded);
// Matches of each tellWordRegexes / hedgeRegexes entry in text, in list order.
std::vector<std::int64_t> tellWordCounts(std::u16string_view text);
std::vector<std::int64_t> hedgeCounts(std::u16string_view text);
// countOccurrences of each tellPhraseUnits entry in text, in list order.
std::vector<std::int64_t> tellPhraseCounts(std::u16string_view text);

// ---- units -----------------------------------------------------------------

std::vector<std::string> paragraphs(std::string_view text);
// Sentences of one paragraph.
std::vector<std::string> sentences(std::string_view text);
std::int64_t wordCount(std::string_view text);

// count × 1000 / words, rounded to one decimal; 0 when words is 0.
double perThousand(std::int64_t count, std::int64_t words);
// One-pass population standard deviation; 0 for no values.
double populationStdev(const std::vector<std::int64_t>& values);
// value rounded to digits decimals through its fixed-point text (non-finite unchanged).
double roundedTo(double value, int digits);

// UTF-16 forms used by the analysis (no conversion per sentence).
namespace StyleUnits {
std::vector<std::u16string> paragraphs(std::u16string_view text);
std::vector<std::u16string> sentences(std::u16string_view paragraph);
// The Unicode default (root, locale-independent) full lower-case mapping.
std::u16string lowercase(std::u16string_view text);
}  // namespace StyleUnits

// Non-overlapping matches of pattern over the whole of text.
std::int64_t countMatches(const icu::RegexPattern& pattern, std::u16string_view text);

// Counts equal to countMatches with the named pattern, computed by trying the
// pattern only where it can start (or, for single-class patterns, by a direct
// scan), so a long text costs a fraction of a full scan.
std::int64_t countWordRuns(std::u16string_view text);                 // wordRunRegex
bool hasWordCharacter(std::u16string_view text);                      // hasWordRegex finds a match
std::u16string collapseWhitespace(std::u16string_view text);          // whitespaceRunRegex runs -> " "
std::int64_t countContractions(std::u16string_view text);             // contractionRegex
std::int64_t countTricolons(std::u16string_view text);                // tricolonRegex
std::int64_t countNotXButY(std::u16string_view text);                 // notXButYRegex
std::int64_t countFirstPerson(std::u16string_view text);              // firstPersonRegex
// For bulletRegex, headingRegex and boldLeadRegex, which match only at line starts.
std::int64_t countAtLineStarts(const icu::RegexPattern& pattern, std::u16string_view text);

}  // namespace ParvelleEngine
