#pragma once
// Statistics of the user's whole corpus: the style vector of the joined
// messages, habit rates and ranked lists of the user's own tokens. The
// profile text is written from these.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <unicode/regex.h>

#include "VoiceEngine/StyleStatistics.h"

namespace VoiceEngine {

struct VoiceCount {
    std::string token;
    std::int64_t count = 0;
    bool operator==(const VoiceCount&) const = default;
};

struct VoiceProfileStats {
    VoiceStyleVector vector;
    std::int64_t nMessages = 0;
    double wordsPerMessage = 0;
    std::vector<VoiceCount> droppedApostropheForms;
    std::vector<VoiceCount> shorthand;
    std::vector<VoiceCount> openers;
    std::vector<VoiceCount> typoCandidates;
    double greetingRate = 0;
    double signoffRate = 0;
    double digitRate = 0;
    double urlRate = 0;
    double pathRate = 0;
    double arrowRate = 0;
    double parenRate = 0;
    double semicolonRate = 0;
    double bulletOrHeadingRate = 0;
    double numberedListShare = 0;
    double moneyRate = 0;
    double challengeShare = 0;
    std::vector<VoiceCount> challengeOpeners;
    double shoutRate = 0;
    double alsoStackShare = 0;
    double decisionShare = 0;
    std::vector<VoiceCount> decisionPhrases;
    double worthShare = 0;

    // The eighteen scalar keys and the six list keys, in field order.
    static const std::vector<std::string>& extraKeys();
    static const std::vector<std::string>& tableKeys();
    // A scalar field by key, else the style vector's field of that key.
    std::optional<double> operator[](std::string_view key) const;
    // A list field by key; nullopt for any other key.
    std::optional<std::vector<VoiceCount>> table(std::string_view key) const;

    bool operator==(const VoiceProfileStats&) const = default;
};

namespace VoiceStats {

inline constexpr std::int64_t minOpenerCount = 3;
inline constexpr std::int64_t maxOpenerWords = 3;
inline constexpr std::int64_t shoutMinLetters = 3;
inline constexpr std::int64_t shoutRun = 2;
inline constexpr std::int64_t alsoStackMin = 2;
inline constexpr std::int64_t minTypoLen = 4;
inline constexpr std::int64_t minTypoCount = 2;
inline constexpr std::int64_t minTypoTargetLen = 6;
inline constexpr std::string_view openerTrim = ".,!?;:";

// Word tables (exact, case-sensitive entries).
const std::vector<std::string>& challengeOpeners();
const std::unordered_set<std::string>& challengeModals();
const std::unordered_set<std::string>& challengeAddressees();
const std::vector<std::string>& decisionOpeners();
const std::vector<std::string>& worthPhrases();
const std::vector<std::string>& repeatedTerminal();
const std::unordered_set<std::string>& shoutAcronyms();
const std::vector<std::string>& greetings();
const std::vector<std::string>& signoffs();
const std::unordered_set<std::string>& greetingWords();
const std::unordered_set<std::string>& knownShorthand();
const std::vector<std::string>& englishWords();
const std::unordered_set<std::string>& english();

// Patterns of the corpus measures.
const icu::RegexPattern& urlRegex();
const icu::RegexPattern& digitRegex();
const icu::RegexPattern& pathRegex();
const icu::RegexPattern& bulletRegex();
const icu::RegexPattern& numberedRegex();
const icu::RegexPattern& moneyRegex();
const icu::RegexPattern& alsoRegex();

// The statistics of the corpus, messages in corpus order.
VoiceProfileStats profileStats(const std::vector<std::string>& messages);

// Building blocks.
std::vector<VoiceCount> rank(const std::vector<std::pair<std::string, std::int64_t>>& pairs);
std::vector<std::pair<std::string, std::int64_t>> tally(const std::vector<std::string>& items,
                                                        const std::function<bool(const std::string&)>& keep);
std::string flat(const std::string& text);
std::string opensWith(const std::string& sentence, const std::vector<std::string>& phrases);
std::pair<std::int64_t, std::vector<VoiceCount>> phraseHits(const std::vector<std::string>& sentences,
                                                            const std::vector<std::string>& phrases);
std::vector<VoiceCount> openers(const std::vector<std::string>& sentences);
std::vector<VoiceCount> typoCandidates(const std::vector<std::string>& words,
                                       const std::unordered_set<std::string>& shorthand);
bool isInflectionOfEnglish(const std::string& word);
bool withinOne(const std::string& a, const std::string& b);
bool pyIsUpper(const std::string& text);
std::unordered_set<std::string> softCased(const std::vector<std::string>& messages);
bool isShouting(const std::string& message, const std::unordered_set<std::string>& soft);

}  // namespace VoiceStats

}  // namespace VoiceEngine
