#pragma once
// The application's view of the engine's style report: which measures a text of
// this length can show, the rows of rates and counts, the sentence rhythm, the
// terms and the observations.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Parvelle/Support/RawEnum.h"

namespace ParvelleEngine {
struct StyleReport;
}

namespace Parvelle {

enum class HabitSeverity { high, medium, low };

template <> struct RawEnumTable<HabitSeverity> {
    static constexpr std::array<std::pair<HabitSeverity, std::string_view>, 3> cases{{
        {HabitSeverity::high, "high"}, {HabitSeverity::medium, "medium"}, {HabitSeverity::low, "low"},
    }};
};

struct ProseHabit {
    struct PerThousandWords { double value = 0; bool operator==(const PerThousandWords&) const = default; };
    struct InThisText { std::int64_t value = 0; bool operator==(const InThisText&) const = default; };
    using Measure = std::variant<PerThousandWords, InThisText>;

    std::string id;
    std::string label;
    std::vector<std::string> glyphs;
    Measure measure;

    // One decimal for a rate ("12.3"), plain digits for a count.
    std::string value() const;

    bool operator==(const ProseHabit&) const = default;
};

struct SentenceRhythm {
    struct Bucket {
        std::string id;  // the bucket's label, such as "1-8"
        std::int64_t count = 0;
        bool operator==(const Bucket&) const = default;
    };

    std::vector<Bucket> buckets;
    double mean = 0;
    double variation = 0;
    std::int64_t shortest = 0;
    std::int64_t longest = 0;

    // The largest bucket count, at least 1, so bars can be scaled by it.
    std::int64_t peak() const;

    bool operator==(const SentenceRhythm&) const = default;
};

struct ProseTerm {
    std::string term;
    std::int64_t count = 0;

    const std::string& id() const { return term; }
    bool operator==(const ProseTerm&) const = default;
};

struct ProseObservation {
    std::int64_t id = 0;  // position in the list, from 0
    HabitSeverity severity = HabitSeverity::low;
    std::string title;
    std::string detail;

    bool operator==(const ProseObservation&) const = default;
};

struct ProseHabitsReport {
    enum class Reach { noWords, tooShortForRates, measured };

    std::int64_t words = 0;
    std::int64_t sentences = 0;
    std::int64_t paragraphs = 0;
    Reach reach = Reach::noWords;
    std::optional<SentenceRhythm> rhythm;
    std::vector<ProseHabit> rates;
    std::vector<ProseHabit> counts;
    std::vector<ProseTerm> tells;
    std::vector<ProseTerm> openers;
    std::vector<ProseObservation> observations;
    std::int64_t high = 0;
    std::int64_t medium = 0;
    std::int64_t low = 0;

    bool operator==(const ProseHabitsReport&) const = default;
};

namespace ProseHabits {
inline constexpr std::int64_t minimumWordsForRates = 80;
inline constexpr std::int64_t minimumSentencesForRhythm = 5;

// The report a style analysis turns into: rates only from 80 words, the rhythm
// only from 5 sentences, terms and observations always.
ProseHabitsReport report(const ParvelleEngine::StyleReport& style);
// The engine's style analysis of a text (UTF-8), then report().
ProseHabitsReport analyze(const std::string& text);
}  // namespace ProseHabits

}  // namespace Parvelle
