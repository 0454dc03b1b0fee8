#pragma once
// Prose-style analysis: the report record, the ordered tally the analyser
// counts with, and the analyser itself. All types are plain values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ParvelleEngine {

enum class StyleSeverity { high, medium, low };

// Every case, in declaration order.
inline constexpr std::array<StyleSeverity, 3> allStyleSeverities{StyleSeverity::high, StyleSeverity::medium,
                                                                StyleSeverity::low};
// "high", "medium", "low".
std::string_view rawValue(StyleSeverity severity);
std::optional<StyleSeverity> styleSeverityFromRaw(std::string_view raw);

struct StyleObservation {
    StyleSeverity severity = StyleSeverity::low;
    std::string title;
    std::string detail;
    bool operator==(const StyleObservation&) const = default;
};

// Sentences per length band (length = words in the sentence).
struct SentenceHistogram {
    std::int64_t veryShort = 0;  // 1-8
    std::int64_t short_ = 0;     // 9-15
    std::int64_t medium = 0;     // 16-25
    std::int64_t long_ = 0;      // 26-40
    std::int64_t veryLong = 0;   // 41+
    bool operator==(const SentenceHistogram&) const = default;
};

struct SentenceLengthStats {
    double mean = 0;   // 1 decimal
    double stdev = 0;  // 1 decimal
    double cv = 0;     // 2 decimals
    std::int64_t min = 0;
    std::int64_t max = 0;
    SentenceHistogram histogram;
    bool operator==(const SentenceLengthStats&) const = default;
};

struct ParagraphShapeStats {
    double sentencesPerParagraphMean = 0;  // 1 decimal
    double stdev = 0;                      // 1 decimal
    bool operator==(const ParagraphShapeStats&) const = default;
};

struct StyleSummary {
    std::int64_t high = 0;
    std::int64_t medium = 0;
    std::int64_t low = 0;
    bool operator==(const StyleSummary&) const = default;
};

// Word counts in a meaningful order (rank or first appearance).
struct OrderedCounts {
    struct Pair {
        std::string key;
        std::int64_t count = 0;
        bool operator==(const Pair&) const = default;
    };

    std::vector<Pair> pairs;

    OrderedCounts() = default;
    explicit OrderedCounts(const std::vector<std::pair<std::string, std::int64_t>>& list);

    std::vector<std::string> keys() const;
    // The count of the first pair with this key.
    std::optional<std::int64_t> operator[](std::string_view key) const;
    bool empty() const { return pairs.empty(); }

    bool operator==(const OrderedCounts&) const = default;
};

struct StyleReport {
    std::int64_t words = 0;
    std::int64_t sentences = 0;
    std::int64_t paragraphs = 0;
    std::vector<StyleObservation> observations;
    std::optional<SentenceLengthStats> sentenceLength;
    std::optional<ParagraphShapeStats> paragraphShape;
    OrderedCounts tellWords;
    OrderedCounts tellPhrases;
    double tellDensityPer1000 = 0;
    OrderedCounts sentenceInitialTransitions;
    double emDashesPer1000 = 0;
    std::int64_t notXButY = 0;
    std::int64_t tricolons = 0;
    double hedgesPer1000 = 0;
    std::int64_t bullets = 0;
    std::int64_t headings = 0;
    std::int64_t boldLeadBullets = 0;
    double contractionsPer1000 = 0;
    double firstPersonPer1000 = 0;
    double numbersPer1000 = 0;
    double properNounsPer1000 = 0;
    StyleSummary summary;
    bool operator==(const StyleReport&) const = default;
};

// The analyser's working tally: counts keyed by string, remembering the order
// in which each key first arrived.
class OrderedCounter {
public:
    using Entry = std::pair<std::string, std::int64_t>;

    void add(const std::string& key, std::int64_t count = 1);
    std::int64_t total() const;
    std::vector<Entry> inInsertionOrder() const;
    // By count, largest first; equal counts keep insertion order.
    std::vector<Entry> mostCommon() const;
    // A copy of this counter that then takes other's keys in other's order.
    OrderedCounter adding(const OrderedCounter& other) const;

    const std::vector<std::string>& order() const { return order_; }
    std::int64_t count(const std::string& key) const;
    bool empty() const { return order_.empty(); }

private:
    std::vector<std::string> order_;
    std::unordered_map<std::string, std::int64_t> counts_;
};

// Measures the writing habits of text (UTF-8; ill-formed bytes read as U+FFFD).
// Never fails.
StyleReport analyzeStyle(std::string_view text);

// The first six entries of counter.mostCommon() as "key×count", joined by ", ".
std::string topTellsText(const OrderedCounter& counter);

// The report's JSON form: fixed key order, snake_case keys, count maps as
// objects in pair order, absent statistics left out. Compact unless indent >= 0.
std::string toJson(const StyleReport& report, int indent = -1);
// Reads the JSON form back. Throws nlohmann::json's exception (a
// nlohmann::json::exception) on malformed JSON, a missing required key, a value
// of the wrong type or an unknown severity.
StyleReport styleReportFromJson(std::string_view json);

}  // namespace ParvelleEngine

template <>
struct std::hash<ParvelleEngine::StyleObservation> {
    std::size_t operator()(const ParvelleEngine::StyleObservation& v) const noexcept;
};
template <>
struct std::hash<ParvelleEngine::SentenceHistogram> {
    std::size_t operator()(const ParvelleEngine::SentenceHistogram& v) const noexcept;
};
template <>
struct std::hash<ParvelleEngine::SentenceLengthStats> {
    std::size_t operator()(const ParvelleEngine::SentenceLengthStats& v) const noexcept;
};
template <>
struct std::hash<ParvelleEngine::ParagraphShapeStats> {
    std::size_t operator()(const ParvelleEngine::ParagraphShapeStats& v) const noexcept;
};
template <>
struct std::hash<ParvelleEngine::StyleSummary> {
    std::size_t operator()(const ParvelleEngine::StyleSummary& v) const noexcept;
};
template <>
struct std::hash<ParvelleEngine::OrderedCounts> {
    std::size_t operator()(const ParvelleEngine::OrderedCounts& v) const noexcept;
};
template <>
struct std::hash<ParvelleEngine::StyleReport> {
    std::size_t operator()(const ParvelleEngine::StyleReport& v) const noexcept;
};
