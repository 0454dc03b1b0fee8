#pragma once
// The facts of a draft that a rewrite must keep: links, addresses, paths,
// versions, dates, times, file names, code, numbers with units, quotations,
// names and the draft's specialist terms.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <unicode/regex.h>

namespace VoiceEngine {

// A stable sort that returns a new list: elements the predicate orders
// neither way keep their input order.
template <typename T, typename Less>
std::vector<T> stableSorted(std::vector<T> list, Less less) {
    std::vector<std::pair<std::size_t, T>> keyed;
    keyed.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) keyed.emplace_back(i, std::move(list[i]));
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (less(a.second, b.second)) return true;
        if (less(b.second, a.second)) return false;
        return a.first < b.first;
    });
    std::vector<T> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(std::move(k.second));
    return out;
}

struct VoiceFact {
    std::string rule;
    std::string text;       // trimmed
    std::int64_t start = 0;  // UTF-16 offsets into the draft, end exclusive
    std::int64_t end = 0;
    bool operator==(const VoiceFact&) const = default;
};

namespace VoiceFacts {

inline constexpr std::size_t maxFacts = 20;
inline constexpr std::size_t maxDomain = 6;
inline constexpr std::size_t minTermLen = 3;

// The thirteen rules in rank order ("url" 0 … "domain" 12).
const std::vector<std::string>& rules();
const std::map<std::string, int>& ruleOrder();
const std::unordered_set<std::string>& claimedRules();

struct Token {
    std::string text;
    std::int64_t start = 0, end = 0;
    std::string lower;  // lower-cased, apostrophes removed
    std::string stem;   // lower-cased, cut before the first apostrophe
    bool opens = false;  // begins a sentence
    bool operator==(const Token&) const = default;
};

const std::vector<std::pair<std::string, std::string>>& numberWords();
const std::vector<std::string>& ordinals();
const std::vector<std::string>& months();
const std::vector<std::string>& weekdays();
const std::vector<std::string>& tlds();
const std::unordered_set<std::string>& units();
const std::unordered_set<std::string>& stop();
const std::unordered_set<std::string>& verbCues();
const std::unordered_set<std::string>& pronounI();
const std::unordered_set<std::string>& common();
const std::string& commonWords();

const icu::RegexPattern& urlRegex();
const icu::RegexPattern& bareHostRegex();
const icu::RegexPattern& emailRegex();
const icu::RegexPattern& pathRegex();
const icu::RegexPattern& versionRegex();
const icu::RegexPattern& monthDateRegex();
const icu::RegexPattern& timeRegex();
const icu::RegexPattern& fileRegex();
const icu::RegexPattern& weldedRegex();
const icu::RegexPattern& quoteRegex();
const icu::RegexPattern& rangeRegex();

// The texts of at most 20 facts, in draft order.
std::vector<std::string> extract(const std::string& draft);
// Every candidate of every rule, sorted by start, rank, then longer first.
std::vector<VoiceFact> find(const std::string& draft);
// The normal form in which facts are looked for (not trimmed).
std::string norm(const std::string& text);
// The fact first, then the other spellings that count as the same fact.
std::vector<std::string> alternatives(const std::string& fact);
// The word, or a simple stem of it, is an everyday word.
bool isCommon(const std::string& word);

std::vector<Token> tokens(const std::string& text);
std::vector<std::string> swapNumbers(const std::string& text);

}  // namespace VoiceFacts

}  // namespace VoiceEngine
