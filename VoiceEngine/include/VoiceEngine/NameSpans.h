#pragma once
// The names a rewrite must keep: the person a draft addresses (after a
// salutation, or at the head of its first line) and every @mention.

#include <string>
#include <unordered_set>
#include <vector>

#include <unicode/regex.h>

namespace VoiceEngine::VoiceSpans {

const std::vector<std::string>& greetings();  // hi, hey, hello, dear, morning, ...
const std::vector<std::string>& titles();     // dr, mr, mrs, ms, miss, prof, professor, sir, madam
const std::unordered_set<std::string>& notNames();

const icu::RegexPattern& salutationRegex();
const icu::RegexPattern& addressRegex();
const icu::RegexPattern& mentionRegex();

// The protected names, each once (by case folding), in the order found.
std::vector<std::string> extract(const std::string& draft);
// The first line that is not blank, as written; empty when there is none.
std::string firstLine(const std::string& text);
// One to three words, none of which (trimmed of ".", lower-cased) is a notName.
bool isPlausible(const std::string& name);

}  // namespace VoiceEngine::VoiceSpans
