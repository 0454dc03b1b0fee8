#pragma once
// The judge of a voice rewrite: cleaning a model's reply, checking a rewrite
// against the draft's facts, names, length, cleanliness and block skeleton,
// and picking the best of several rewrites.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unicode/regex.h>

namespace VoiceEngine {

struct VoiceCheck {
    std::int64_t factsKept = 0;
    std::int64_t factsTotal = 0;
    std::vector<std::string> factsMissing;
    std::int64_t spansKept = 0;
    std::int64_t spansTotal = 0;
    std::vector<std::string> spansMissing;
    std::int64_t nWords = 0;
    std::int64_t draftWords = 0;
    double lengthRatio = 0;
    bool lengthOK = false;
    bool cleanOK = false;
    bool structureOK = false;
    std::vector<std::string> structureDraft;
    std::vector<std::string> structureRewrite;
    bool ok = false;

    // Missing facts and spans, plus one for each failed flag.
    std::int64_t misses() const;
    bool operator==(const VoiceCheck&) const = default;
};

struct VoiceBest {
    std::int64_t index = 0;
    std::string text;
    VoiceCheck check;
    bool operator==(const VoiceBest&) const = default;
};

namespace VoiceVerify {

struct Band {
    double low = 0.5, high = 1.5;
};
inline constexpr Band lengthBand{0.5, 1.5};
const std::vector<std::string>& prefaces();
const std::vector<std::pair<std::string, std::string>>& quotePairs();
const icu::RegexPattern& leadingThinkRegex();

using Alternatives = std::function<std::vector<std::string>(const std::string&)>;

VoiceCheck check(const std::string& draft, const std::string& rewrite, const std::vector<std::string>& facts,
                 const std::vector<std::string>& spans, std::optional<Band> band = std::nullopt,
                 const Alternatives& alternatives = nullptr);
std::optional<VoiceBest> pickBest(const std::string& draft, const std::vector<std::string>& candidates,
                                  const std::vector<std::string>& facts, const std::vector<std::string>& spans,
                                  std::optional<Band> band = std::nullopt, const Alternatives& alternatives = nullptr);
// What a chat model wraps around its answer, taken off.
std::string cleanReply(const std::string& reply);

bool factKept(const std::string& rewrite, const std::string& fact, const Alternatives& alternatives = nullptr);
bool spanKept(const std::string& rewrite, const std::string& span);
// Cleaning with spaces and punct on changes no byte.
bool cleanOK(const std::string& text);
// The needle occurs in the haystack as a contiguous run.
bool contains(const std::vector<std::string>& haystack, const std::vector<std::string>& needle);

// The word-pattern words of a text, and of its body (think blocks and image
// tags removed, trimmed).
std::vector<std::string> words(const std::string& text);
std::vector<std::string> bodyWords(const std::string& text);

}  // namespace VoiceVerify

}  // namespace VoiceEngine
