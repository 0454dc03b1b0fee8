#pragma once
// The profile text: a short third-person description of how the user writes,
// built sentence by sentence from the corpus statistics with fixed thresholds
// and fixed wording. Pure functions.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VoiceEngine/ImportTypes.h"
#include "VoiceEngine/ProfileStatistics.h"

namespace VoiceEngine {

enum class VoicePronoun { he, she, they };
inline constexpr std::array<VoicePronoun, 3> allVoicePronouns = {VoicePronoun::he, VoicePronoun::she,
                                                                 VoicePronoun::they};
std::string_view rawValue(VoicePronoun pronoun);
// Exact, case-sensitive match of "he", "she" or "they".
std::optional<VoicePronoun> voicePronoun(std::string_view rawValue);

// The one failure of reading a pronoun: a text that is none of the three.
class VoicePronounError : public std::runtime_error {
public:
    explicit VoicePronounError(std::string text);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};
// Throws VoicePronounError for an unknown text.
VoicePronoun parseVoicePronoun(std::string_view text);

// The grammatical forms of a pronoun.
struct VoicePerson {
    std::string key, subject, object, possessive;
    bool plural = false;

    explicit VoicePerson(VoicePronoun pronoun);
    std::string Subject() const;
    std::string Possessive() const;
    // The second form for a plural person, the first otherwise.
    const std::string& verb(const std::string& singular, const std::string& plural) const;
    bool operator==(const VoicePerson&) const = default;
};

struct VoiceProfileSection {
    std::string heading;
    std::vector<std::string> body;
    bool operator==(const VoiceProfileSection&) const = default;
};

namespace VoiceProfile {

// A measure the profile quotes: shown as value × scale with `places` decimals.
struct MeasureRow {
    std::string_view key, label;
    double scale;
    int places;
};
const std::vector<MeasureRow>& quoted();
const std::vector<MeasureRow>& measuredHabits();

inline constexpr std::string_view defaultRegisterTemplate = "chat and notes to people {subject} {works} with";
std::string registerNoun(VoiceRegister reg);
const std::unordered_set<std::string>& openerStoplist();

inline constexpr std::int64_t lowerStartHigh = 70, lowerStartLow = 30;
inline constexpr std::int64_t droppedHigh = 15, droppedLow = 5;
inline constexpr double spreadRatio = 0.7;
inline constexpr std::int64_t questionHigh = 25, questionLow = 12;
inline constexpr double dashHigh = 2.0, dashLow = 0.7;
inline constexpr std::int64_t commaHigh = 5, commaLow = 3;
inline constexpr double arrowMin = 0.2, parenMin = 0.5, semicolonMin = 0.2;
inline constexpr double urlMin = 0.3, pathMin = 0.3, listMin = 0.05, bulletMax = 0.05, moneyMin = 0.3;
inline constexpr std::int64_t challengeHigh = 15, shoutHigh = 3, alsoStackHigh = 10, decisionMin = 3, worthMin = 3;
inline constexpr std::int64_t maxChallengeOpeners = 4, maxDecisionPhrases = 2, maxHabitsWords = 120;
inline constexpr std::int64_t maxDroppedForms = 12, maxShorthand = 8, maxTypos = 4, maxOpeners = 8;

// The ten sections, in order. `registerText` replaces the default register
// description; `corpusRegister` names the kind of writing in the first line.
std::vector<VoiceProfileSection> sections(const VoiceProfileStats& stats, const std::optional<std::string>& registerText,
                                          VoicePronoun pronoun, std::optional<VoiceRegister> corpusRegister);
// The profile text: headed paragraphs, cleaned, ending in one line feed.
std::string render(const std::vector<VoiceProfileSection>& sections);
std::string generate(const std::vector<std::string>& messages, const std::optional<std::string>& registerText,
                     VoicePronoun pronoun, std::optional<VoiceRegister> corpusRegister);
// Throws VoicePronounError when `pronoun` is not a pronoun's raw value.
std::string generate(const std::vector<std::string>& messages, const std::optional<std::string>& registerText,
                     std::string_view pronoun, std::optional<VoiceRegister> corpusRegister);

// Building blocks.
std::string cleanToken(std::string_view text);
std::string capitalize(std::string_view text);
std::string quotedList(const std::vector<std::string>& tokens, std::size_t limit);
std::string quotedList(const std::vector<VoiceCount>& counts, std::size_t limit);
std::int64_t whole(double x);

std::vector<std::string> firstLine(const VoiceProfileStats& stats, const VoicePerson& person,
                                   std::optional<VoiceRegister> corpusRegister);
std::vector<std::string> register_(const std::string& text);
std::vector<std::string> casing(const VoiceProfileStats& stats, const VoicePerson& person);
std::vector<std::string> spelling(const VoiceProfileStats& stats, const VoicePerson& person);
std::vector<std::string> sentenceShape(const VoiceProfileStats& stats);
std::vector<std::string> punctuation(const VoiceProfileStats& stats, const VoicePerson& person);
std::vector<std::string> questions(const VoiceProfileStats& stats, const VoicePerson& person);
VoiceProfileSection openers(const VoiceProfileStats& stats, const VoicePerson& person);
std::vector<std::pair<std::string, bool>> habitLines(const VoiceProfileStats& stats, const VoicePerson& person);
std::vector<std::string> habits(const VoiceProfileStats& stats, const VoicePerson& person);
// The word budget of the habits: fixed lines always stay; another line stays
// when the words so far and its own are at most maxHabitsWords.
std::vector<std::string> withinHabitsBudget(const std::vector<std::pair<std::string, bool>>& lines);
std::vector<std::string> never(const VoiceProfileStats& stats);

}  // namespace VoiceProfile

}  // namespace VoiceEngine
