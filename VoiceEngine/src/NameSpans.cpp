/*
 * Pulls out the names a draft speaks to. The first non-blank line is tried against a salutation
 * pattern led by a greeting and, if that fails, against a bare "Name," or "Name:" address pattern.
 * Every "@" mention in the whole draft is then added after that name. The three patterns are built
 * on first use from the greeting, title and name-word pieces and kept in function statics. A
 * salutation or address name must pass isPlausible, and the final list drops any name whose
 * case-folded form has already appeared, keeping the first spelling.
 */
#include "VoiceEngine/NameSpans.h"

#include "StatsText.h"
#include "VoiceEngine/Py.h"

namespace VoiceEngine::VoiceSpans {

using namespace detail;

namespace {

// Joins the entries with "|" into an alternation; they go in unescaped, so each entry is read as
// pattern text.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : "|") + w;
    return out;
}

const std::string& nameWord() {
    static const std::string n = "[A-Z][A-Za-z'\\u2019\\-]*";
    return n;
}

const Regex& salutationRe() {
    static const Regex re = [] {
        const std::string G = joined(greetings()), T = joined(titles()), N = nameWord();
        // Group 1 is the name: after one or two greetings ("good morning") come an optional title
        // with an optional dot and then one or two name words. "Hi Dr. Jane Doe, see below" gives
        // "Dr. Jane Doe". Trailing whitespace stays outside the group, and the lookahead wants , :
        // ! . or the end of the input, here the end of the first line.
        return Regex("[ \\t]*(?:" + G + ")(?:[ \\t]+(?:" + G + "))?[ \\t]+((?:(?:" + T + ")\\.?[ \\t]+)?" + N +
                         "(?:[ \\t]+" + N + ")?)" + wsClass() + "*(?=[,:!.]|\\z)",
                     true);
    }();
    return re;
}

const Regex& addressRe() {
    static const Regex re = [] {
        const std::string T = joined(titles()), N = nameWord();
        // The same name shape without a greeting, but the comma or colon is required and consumed:
        // "Jane Doe: see below" gives "Jane Doe".
        return Regex("[ \\t]*((?:(?:" + T + ")\\.?[ \\t]+)?" + N + "(?:[ \\t]+" + N + ")?)[ \\t]*[,:]");
    }();
    return re;
}

const Regex& mentionRe() {
    // The lookbehind rules out an "@" inside an address such as "jo@host". Group 1 takes either a
    // capitalised name word or an all-lower-case handle.
    static const Regex re("(?<![A-Za-z0-9._%+\\-])@(" + nameWord() + "|[a-z][a-z'\\u2019\\-]*)");
    return re;
}

}  // namespace

const std::vector<std::string>& greetings() {
    static const std::vector<std::string> g = {"hi",        "hey",  "hello",   "dear",      "morning", "afternoon",
                                               "evening",   "good", "welcome", "greetings", "yo"};
    return g;
}

const std::vector<std::string>& titles() {
    static const std::vector<std::string> t = {"dr", "mr", "mrs", "ms", "miss", "prof", "professor", "sir", "madam"};
    return t;
}

const std::unordered_set<std::string>& notNames() {
    static const std::unordered_set<std::string> s = {
        "thanks", "thank",   "quick",   "just",   "update",  "hope",     "hoping",    "happy",
        "sorry",  "apologies", "congrats", "congratulations", "well", "ok", "okay", "yes",
        "no",     "sure",    "right",   "first",  "second",  "third",    "finally",   "today",
        "tomorrow", "yesterday", "morning", "afternoon", "evening", "night", "week", "weekend"};
    return s;
}

const icu::RegexPattern& salutationRegex() { return salutationRe().pattern(); }
const icu::RegexPattern& addressRegex() { return addressRe().pattern(); }
const icu::RegexPattern& mentionRegex() { return mentionRe().pattern(); }

std::string firstLine(const std::string& text) {
    for (const auto& line : Py::split(text, "\n"))
        if (!Py::strip(line).empty()) return line;
    return {};
}

// Allows one to three words, the most that a title and two name words make. Each word, lower-cased
// and stripped of dots, must not be a common opener, so "Hi Thanks Team," yields "Thanks Team" and
// is rejected.
bool isPlausible(const std::string& name) {
    const auto words = Py::splitWhitespace(name);
    if (words.empty() || words.size() > 3) return false;
    for (const auto& w : words)
        if (notNames().count(lowerUtf8(Py::strip(w, ".")))) return false;
    return true;
}

std::vector<std::string> extract(const std::string& draft) {
    std::vector<std::string> found;
    const std::u16string line = u16(firstLine(draft));
    auto m = matchAt(salutationRe(), line, 0);
    if (!m) m = matchAt(addressRe(), line, 0);
    // groups[1] is empty when the optional group took no part in the match.
    if (m && m->groups.size() > 1 && m->groups[1]) {
        const Span g = *m->groups[1];
        const std::string name =
            u8(std::u16string_view(line).substr(static_cast<std::size_t>(g.start), static_cast<std::size_t>(g.end - g.start)));
        if (isPlausible(name)) found.push_back(Py::strip(name));
    }
    const std::u16string text = u16(draft);
    forEachMatch(mentionRe(), text, [&](icu::RegexMatcher& mm) {
        if (auto g = groupSpan(mm, 1))
            found.push_back(u8(std::u16string_view(text).substr(static_cast<std::size_t>(g->start),
                                                                static_cast<std::size_t>(g->end - g->start))));
    });
    std::vector<std::string> out;
    std::unordered_set<std::string> keys;
    // Case-folded keys make "Jane" and "@jane" one entry; the salutation name is found first, so
    // its spelling is the one kept.
    for (auto& name : found)
        if (keys.insert(Py::casefold(name)).second) out.push_back(std::move(name));
    return out;
}

}  // namespace VoiceEngine::VoiceSpans
