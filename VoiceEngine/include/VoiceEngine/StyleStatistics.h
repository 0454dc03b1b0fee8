#pragma once
// Style measures of one text: sentences, words, casing, apostrophes and
// punctuation. Pure functions; the patterns are compiled once and shared with
// the rest of the voice engine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <unicode/regex.h>

namespace VoiceEngine {

// Seventeen measures of one text. Rates are unrounded doubles.
struct VoiceStyleVector {
    std::int64_t nWords = 0;
    std::int64_t nSentences = 0;
    double meanSentenceLen = 0;
    double sdSentenceLen = 0;
    double medianSentenceLen = 0;
    double lowerStartShare = 0;
    double droppedApostropheRate = 0;
    double contractionRate = 0;
    double contractionRateStraight = 0;
    double contractionRateCurly = 0;
    double avgWordLen = 0;
    double questionRate = 0;
    double exclamRate = 0;
    double commaRate = 0;
    double dashConnectorRate = 0;
    std::int64_t emDashCount = 0;
    std::int64_t arrowCount = 0;

    // The snake-case keys of the seventeen fields, in field order.
    static const std::vector<std::string>& keys();
    // The field of that key as a double; nullopt for any other key.
    std::optional<double> operator[](std::string_view key) const;

    bool operator==(const VoiceStyleVector&) const = default;
};

namespace VoiceStats {

inline constexpr std::string_view curlyApostrophe = "\u2019";
inline constexpr std::string_view emDash = "\u2014";

// Contractions written without their apostrophe ("dont", "im", ...), 33 entries.
const std::unordered_set<std::string>& droppedApostrophe();

// The shared patterns (ICU, matched over UTF-16).
const icu::RegexPattern& thinkRegex();          // <think>…</think>, any case, lazy
const icu::RegexPattern& imageRegex();          // [Image…] and the whitespace after it
const icu::RegexPattern& sentenceSplitRegex();  // whitespace after . ! ?, or line feeds
const icu::RegexPattern& wordRegex();           // [A-Za-z][A-Za-z'’]*
const icu::RegexPattern& contractionRegex();    // ['’](t|s|re|ve|ll|d|m)\z, any case

// The text without reasoning blocks and image placeholders, trimmed.
std::string normalise(const std::string& text);
// The non-empty, trimmed sentences of the text (not normalised first).
std::vector<std::string> sentences(const std::string& text);
// Every match of the word pattern, in order, repeats included.
std::vector<std::string> words(const std::string& text);
// The seventeen measures of the normalised text.
VoiceStyleVector styleVector(const std::string& text);

// Sample standard deviation (n - 1); expects at least two values.
double sampleStdev(const std::vector<double>& values);
// Median of at least one value.
double median(std::vector<double> values);

}  // namespace VoiceStats

}  // namespace VoiceEngine
