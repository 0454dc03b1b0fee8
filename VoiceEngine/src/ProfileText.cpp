/*
 * Turns statistics measured from a person's own messages into a plain-text style guide that
 * describes that person in the third person. generate computes the statistics, sections builds a
 * fixed sequence of headed sections, and render joins them into one string. Most section builders
 * round a statistic, compare it with named thresholds and choose one of several prepared sentences
 * that quote the number. VoicePerson supplies the pronoun forms and singular or plural verb
 * agreement, so every sentence fits he, she or they. Habit lines also pass through a word budget
 * before they are shown.
 */
#include "VoiceEngine/ProfileText.h"

#include <charconv>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "StatsText.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine {

using namespace detail;

// The fallback after the switch covers values outside the three enumerators, which the switch does
// not handle.
std::string_view rawValue(VoicePronoun pronoun) {
    switch (pronoun) {
        case VoicePronoun::he: return "he";
        case VoicePronoun::she: return "she";
        case VoicePronoun::they: return "they";
    }
    return "they";
}

// Linear scan over allVoicePronouns with an exact, case-sensitive match, so "He" or " he" yields
// nullopt.
std::optional<VoicePronoun> voicePronoun(std::string_view raw) {
    for (VoicePronoun p : allVoicePronouns)
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

// Keeps the rejected text unchanged in text_, while the what() message adds a prefix.
VoicePronounError::VoicePronounError(std::string text)
    : std::runtime_error("unknown pronoun: " + text), text_(std::move(text)) {}

// Throws VoicePronounError rather than falling back to a default, so a misspelled pronoun reaches
// the caller.
VoicePronoun parseVoicePronoun(std::string_view text) {
    if (auto p = voicePronoun(text)) return *p;
    throw VoicePronounError(std::string(text));
}

// Only they sets plural to true, and verb() uses that flag to choose between forms such as "does"
// and "do".
VoicePerson::VoicePerson(VoicePronoun pronoun) {
    switch (pronoun) {
        case VoicePronoun::he: key = "he", subject = "he", object = "him", possessive = "his", plural = false; break;
        case VoicePronoun::she: key = "she", subject = "she", object = "her", possessive = "her", plural = false; break;
        case VoicePronoun::they:
            key = "they", subject = "they", object = "them", possessive = "their", plural = true;
            break;
    }
}

std::string VoicePerson::Subject() const { return VoiceProfile::capitalize(subject); }
std::string VoicePerson::Possessive() const { return VoiceProfile::capitalize(possessive); }
// Returns a reference to one of its arguments. When the callers pass string literals, the result
// is valid only until the end of that full expression, which is where they use it.
const std::string& VoicePerson::verb(const std::string& singular, const std::string& pluralForm) const {
    return plural ? pluralForm : singular;
}

namespace VoiceProfile {

namespace {

std::string num(std::int64_t n) { return std::to_string(n); }

// Turns a 0 to 1 share into a whole percent, e.g. 0.42 becomes whole(42.0).
std::int64_t percent(double share) { return whole(share * 100); }

std::string oneDecimal(double x) { return pyFormatFixed(x, 1); }

// The one-decimal rate as printed, read back as a number.
double printed(double x) {
    const std::string text = oneDecimal(x);
    double out = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars cannot parse the text that non-finite values print as, so the raw value is
    // compared instead.
    if (res.ec != std::errc()) return x;  // "inf", "nan": compare the value itself
    return out;
}

std::vector<std::string> tokensOf(const std::vector<VoiceCount>& counts) {
    std::vector<std::string> out;
    out.reserve(counts.size());
    for (const auto& c : counts) out.push_back(c.token);
    return out;
}

// Counts whitespace-separated pieces. The habits budget uses this to measure lines.
std::size_t wordCount(const std::string& s) { return Py::splitWhitespace(s).size(); }

// Matches U+FDD0 to U+FDEF and the last two code points of every plane; for example 0x1FFFF &
// 0xFFFE gives 0xFFFE.
bool isNoncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

// Maps typographic quote, dash, ellipsis, slash, line-break and space code points to plain ASCII
// text. Returns nullptr when the code point has no replacement.
const char* folded(char32_t c) {
    switch (c) {
        case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x02BC: case 0x2032: return "'";
        case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: return "\"";
        case 0x2026: return "...";
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: return "-";
        case 0x2044: return "/";
        case 0x0085: case 0x2028: case 0x2029: return "\n";
        case 0x00A0: case 0x1680: case 0x202F: case 0x205F: case 0x3000: return " ";
        default: break;
    }
    if (c >= 0x2000 && c <= 0x200A) return " ";
    return nullptr;
}

}  // namespace

// Built once on first call and returned by reference, so every caller shares the same table.
const std::vector<MeasureRow>& quoted() {
    static const std::vector<MeasureRow> rows = {
        {"lower_start_share", "percent of sentences starting lowercase", 100, 0},
        {"dropped_apostrophe_rate", "dropped apostrophes per 1000 words", 1, 0},
        {"median_sentence_len", "median sentence length in words", 1, 0},
        {"mean_sentence_len", "mean sentence length in words", 1, 0},
        {"sd_sentence_len", "standard deviation of sentence length", 1, 0},
        {"dash_connector_rate", "space hyphen space per 100 words", 1, 1},
        {"comma_rate", "commas per 100 words", 1, 0},
        {"question_rate", "percent of sentences with a question mark", 100, 0},
    };
    return rows;
}

const std::vector<MeasureRow>& measuredHabits() {
    static const std::vector<MeasureRow> rows = {
        {"money_rate", "currency amounts per 100 words", 1, 1},
        {"challenge_share", "percent of sentences that challenge", 100, 0},
        {"shout_rate", "shouting messages per 100", 1, 1},
        {"also_stack_share", "percent of messages stacked with \"also\"", 100, 0},
        {"decision_share", "percent of sentences stating a decision", 100, 0},
        {"worth_share", "percent of sentences asking what it is worth", 100, 0},
    };
    return rows;
}

// The final return covers enum values the switch does not list.
std::string registerNoun(VoiceRegister reg) {
    switch (reg) {
        case VoiceRegister::chat: return "chat messages";
        case VoiceRegister::email: return "emails";
        case VoiceRegister::docs: return "written documents";
    }
    return "messages";
}

// Common opening words that would say nothing if named as a habit. openers checks each raw token
// against this set before cleaning it.
const std::unordered_set<std::string>& openerStoplist() {
    static const std::unordered_set<std::string> s = {
        "i",  "we",  "you", "it", "the", "a",  "an",  "this", "that",  "if",   "is",  "are", "my", "our",
        "he", "she", "they", "in", "on", "to", "for", "and", "of",   "there", "here", "its", "im", "ive",
    };
    return s;
}

std::int64_t whole(double x) { return pyWhole(x); }

// Folding runs before the control-character test, because U+0085 is itself a control character and
// would otherwise be dropped instead of becoming a newline. Tab and newline are kept on purpose,
// and the result is stripped at both ends.
std::string cleanToken(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : Common::toCodePoints(text)) {
        if (const char* f = folded(c)) {
            out += f;
            continue;
        }
        // Variation selector code points are removed without replacement.
        if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) continue;
        if (isNoncharacter(c)) continue;
        if (c == 0x09 || c == 0x0A) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Any remaining control, format, surrogate or private-use code point is dropped.
        // Everything else is re-encoded as UTF-8.
        const auto type = u_charType(static_cast<UChar32>(c));
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_SURROGATE || type == U_PRIVATE_USE_CHAR)
            continue;
        Common::appendUtf8(out, c);
    }
    return Py::strip(out);
}

// Works in UTF-16 so that a first character outside the BMP is handled as its full surrogate pair.
// Upper-cases that character and lower-cases the rest, e.g. "hELLO" becomes "Hello". Empty input
// gives an empty string.
std::string capitalize(std::string_view text) {
    const std::u16string t = u16(text);
    if (t.empty()) return {};
    const std::size_t firstLen = (t.size() > 1 && U16_IS_LEAD(t[0]) && U16_IS_TRAIL(t[1])) ? 2 : 1;
    return u8(upper16(std::u16string_view(t).substr(0, firstLen))) + u8(lower16(std::u16string_view(t).substr(firstLen)));
}

// limit caps how many input tokens are read, not how many are shown. A skipped token still uses up
// a slot, so {"ok", "", "lol"} with limit 2 gives only "\"ok\"". Tokens that contain a double
// quote are skipped so they cannot break the quoting.
std::string quotedList(const std::vector<std::string>& tokens, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < tokens.size() && i < limit; ++i) {
        const std::string t = cleanToken(tokens[i]);
        if (t.empty() || t.find('"') != std::string::npos) continue;
        if (!out.empty()) out += ", ";
        out += "\"" + t + "\"";
    }
    return out;
}

std::string quotedList(const std::vector<VoiceCount>& counts, std::size_t limit) {
    return quotedList(tokensOf(counts), limit);
}

// Falls back to "messages" when no corpus register is given.
std::vector<std::string> firstLine(const VoiceProfileStats& stats, const VoicePerson& person,
                                   std::optional<VoiceRegister> corpusRegister) {
    const std::string noun = corpusRegister ? registerNoun(*corpusRegister) : "messages";
    return {"The author, distilled from " + num(stats.vector.nWords) + " words of " + person.possessive + " own " +
            noun + "."};
}

// Unlike capitalize, this leaves the rest of the text in its own case and only raises the first
// character. For example "chat" becomes "Chat.", and empty or blank input becomes "Chat and
// notes.". A final period is added only when one is missing.
std::vector<std::string> register_(const std::string& text) {
    std::string s = Py::strip(text);
    if (s.empty()) s = "chat and notes";
    const std::u16string t = u16(s);
    const std::size_t firstLen = (t.size() > 1 && U16_IS_LEAD(t[0]) && U16_IS_TRAIL(t[1])) ? 2 : 1;
    s = u8(upper16(std::u16string_view(t).substr(0, firstLen))) + u8(std::u16string_view(t).substr(firstLen));
    if (!Py::hasSuffix(s, ".")) s += ".";
    return {s,
            "Blunt, fast, unpolished, thinking out loud. Write to move work forward or to push back, never to inform an "
            "audience and never to perform."};
}

// Three bands: above lowerStartHigh, below lowerStartLow, or the mixed middle, which also takes
// either boundary value. The closing line about names is added in every case.
std::vector<std::string> casing(const VoiceProfileStats& stats, const VoicePerson& p) {
    const std::int64_t pc = percent(stats.vector.lowerStartShare);
    std::vector<std::string> body;
    if (pc > lowerStartHigh)
        body.push_back(p.Subject() + " " + p.verb("does", "do") + " not capitalise the start of a sentence. " + num(pc) +
                       " percent of " + p.possessive + " sentences begin lowercase, the pronoun \"i\" included.");
    else if (pc < lowerStartLow)
        body.push_back(p.Subject() + " " + p.verb("capitalises", "capitalise") +
                       " the start of a sentence. Only " + num(pc) + " percent of " + p.possessive +
                       " sentences begin lowercase.");
    else
        body.push_back(p.Subject() + " " + p.verb("capitalises", "capitalise") +
                       " some sentences and not others: " + num(pc) + " percent of " + p.possessive +
                       " sentences begin lowercase. Follow the mix, not one rule.");
    body.push_back("Keep the casing of names and products as written.");
    return body;
}

// The top band is strictly above droppedHigh, while droppedLow itself already counts as
// "sometimes".
std::vector<std::string> spelling(const VoiceProfileStats& stats, const VoicePerson& p) {
    const std::int64_t d = whole(stats.vector.droppedApostropheRate);
    std::vector<std::string> body;
    if (d > droppedHigh)
        body.push_back("Typos stay in and apostrophes get dropped, about " + num(d) + " per 1000 words.");
    else if (d >= droppedLow)
        body.push_back("Typos stay in and apostrophes are dropped sometimes, about " + num(d) + " per 1000 words.");
    else
        body.push_back("Apostrophes stay in: about " + num(d) + " dropped per 1000 words.");
    if (auto list = quotedList(stats.droppedApostropheForms, maxDroppedForms); !list.empty())
        body.push_back("The forms " + p.subject + " " + p.verb("writes", "write") + " without one: " + list + ".");
    if (auto list = quotedList(stats.shorthand, maxShorthand); !list.empty())
        body.push_back("Shorthand " + p.subject + " " + p.verb("types", "type") + ": " + list + ".");
    if (auto list = quotedList(stats.typoCandidates, maxTypos); !list.empty())
        body.push_back("Misspellings " + p.subject + " " + p.verb("repeats", "repeat") + ": " + list + ".");

    // Converts the per-1000-word rate into slips in a typical message. For example, 20 per 1000
    // with 50 words per message gives 1.0, which reads "about 1 slip in a message of 50 words".
    const double slipsPerMessage = stats.vector.droppedApostropheRate / 1000 * stats.wordsPerMessage;
    const std::int64_t w = whole(stats.wordsPerMessage);
    std::string slips;
    // Below one slip per message the text says "fewer than one" rather than rounding down to zero.
    if (slipsPerMessage >= 1.0) {
        const std::int64_t n = whole(slipsPerMessage);
        slips = "about " + num(n) + (n == 1 ? " slip" : " slips") + " in a message of " + num(w) + " words is " +
                p.possessive + " rate";
    } else {
        slips = "fewer than one slip in a message of " + num(w) + " words is " + p.possessive + " rate";
    }
    body.push_back("Do not correct " + p.object + ", and do not manufacture typos " + p.subject +
                   " would not make: " + slips + ".");
    return body;
}

// Mean, median and deviation are rounded to whole words before the spread test, so the comparison
// works on the printed values.
std::vector<std::string> sentenceShape(const VoiceProfileStats& stats) {
    const std::int64_t median = whole(stats.vector.medianSentenceLen);
    const std::int64_t mean = whole(stats.vector.meanSentenceLen);
    const std::int64_t sd = whole(stats.vector.sdSentenceLen);
    std::vector<std::string> body;
    body.push_back("Median " + num(median) + " words, mean " + num(mean) + ", standard deviation " + num(sd) + ".");
    // A deviation of at least spreadRatio times the mean selects the fragment-and-run-on wording;
    // anything smaller selects the steady-length wording.
    if (static_cast<double>(sd) >= spreadRatio * static_cast<double>(mean))
        body.push_back(
            "The spread is the signal: a short fragment sits next to a long run-on chained with \"also\", \"and\", "
            "\"so\", \"then\".");
    else
        body.push_back("Lengths sit close to the median, so a sentence far from " + num(median) +
                       " words is the exception rather than the rhythm.");
    body.push_back("Do not add a topic sentence or a closing summary.");
    return body;
}

std::vector<std::string> punctuation(const VoiceProfileStats& stats, const VoicePerson& p) {
    const auto& v = stats.vector;
    const std::string rText = oneDecimal(v.dashConnectorRate);
    // rText and r come from the same formatting, so the band chosen always matches the printed
    // rate.
    const double r = printed(v.dashConnectorRate);
    const std::int64_t c = whole(v.commaRate);
    std::vector<std::string> body;
    if (r > dashHigh)
        body.push_back("The connector \" - \" (space hyphen space) is " + p.possessive + " workhorse, about " + rText +
                       " times per 100 words.");
    else if (r >= dashLow)
        body.push_back(p.Subject() + " " + p.verb("reaches", "reach") +
                       " for the connector \" - \" (space hyphen space) regularly, about " + rText +
                       " times per 100 words.");
    else
        body.push_back("The connector \" - \" (space hyphen space) is rare, about " + rText + " times per 100 words.");
    if (c > commaHigh)
        body.push_back("Commas are frequent, about " + num(c) + " per 100 words.");
    else if (c < commaLow)
        body.push_back("Commas are sparse, about " + num(c) + " per 100 words.");
    else
        body.push_back("Commas are moderate, about " + num(c) + " per 100 words.");
    // Arrow, parenthesis and semicolon lines appear only when their rate reaches the minimum. The
    // closing line about em dashes and curly quotes is always added.
    if (stats.arrowRate >= arrowMin)
        body.push_back("\"->\" for consequence, about " + oneDecimal(stats.arrowRate) + " times per 100 words.");
    if (stats.parenRate >= parenMin)
        body.push_back("Parentheses for a fast aside, about " + oneDecimal(stats.parenRate) + " per 100 words.");
    if (stats.semicolonRate >= semicolonMin)
        body.push_back("Semicolons between answers in a numbered reply, about " + oneDecimal(stats.semicolonRate) +
                       " per 100 words.");
    body.push_back("Never an em dash. No curly quotes and no ellipsis character: plain \"...\" when " + p.subject + " " +
                   p.verb("trails", "trail") + " off.");
    return body;
}

// Always returns exactly one sentence: the shared lead followed by the wording for the high, low
// or middle band.
std::vector<std::string> questions(const VoiceProfileStats& stats, const VoicePerson& p) {
    const std::int64_t q = percent(stats.vector.questionRate);
    const std::string lead = num(q) + " percent of " + p.possessive + " sentences carry a question mark. ";
    if (q > questionHigh)
        return {lead + p.Subject() + " " + p.verb("questions", "question") +
                " instead of asserting, and even an instruction arrives as a challenge."};
    if (q < questionLow)
        return {lead + p.Subject() + " mostly " + p.verb("states", "state") + " rather than " + p.verb("asks", "ask") +
                ". Do not turn statements into questions."};
    return {lead + "Ask where the draft leaves something open, and state the rest."};
}

// The heading matches verb number to the pronoun, e.g. "USE" for they and "USES" for he or she.
VoiceProfileSection openers(const VoiceProfileStats& stats, const VoicePerson& p) {
    VoiceProfileSection section;
    section.heading = "OPENERS " + upperUtf8(p.subject) + " ACTUALLY " + (p.plural ? "USE" : "USES");
    // The list shows at most maxOpeners candidates, so no more are gathered.
    std::vector<std::string> candidates;
    for (const auto& c : stats.openers) {
        if (candidates.size() >= static_cast<std::size_t>(maxOpeners)) break;
        // A token needs at least minOpenerCount uses and must not be in the stoplist. The stoplist
        // check uses the raw token, before cleanToken.
        if (c.count >= VoiceStats::minOpenerCount && !openerStoplist().count(c.token)) candidates.push_back(c.token);
    }
    // quotedList may still drop candidates that clean to nothing or contain a quote, so the list
    // can be shorter than the candidates or even empty.
    const std::string list = quotedList(candidates, maxOpeners);
    if (list.empty()) {
        section.body.push_back("No opener repeats often enough to name. Open with the point itself, not with a formula.");
    } else {
        section.body.push_back(list + ".");
        // A comma in the list means two or more openers were named, which selects the plural
        // wording.
        section.body.push_back(list.find(',') != std::string::npos
                                   ? "Open with one of these or with the point itself."
                                   : "Open with that one or with the point itself.");
    }
    return section;
}

// Each line carries a flag. true marks a fixed line that is always kept, while false lines are
// optional and must fit within the word budget.
std::vector<std::pair<std::string, bool>> habitLines(const VoiceProfileStats& stats, const VoicePerson& p) {
    std::vector<std::pair<std::string, bool>> lines;
    // The printed value is compared here, so the threshold agrees with the one-decimal rate shown
    // in the sentence.
    if (printed(stats.moneyRate) >= moneyMin)
        lines.emplace_back(p.Subject() + " " + p.verb("asks", "ask") + " what things cost, so prices stay in, about " +
                               oneDecimal(stats.moneyRate) + " per 100 words.",
                           false);
    if (const auto pc = percent(stats.challengeShare); pc > challengeHigh) {
        const std::string list = quotedList(stats.challengeOpeners, maxChallengeOpeners);
        lines.emplace_back(num(pc) + " percent of " + p.possessive + " sentences challenge rather than assert" +
                               (list.empty() ? "" : ", opening " + list) + ".",
                           false);
    }
    if (printed(stats.shoutRate) > static_cast<double>(shoutHigh))
        lines.emplace_back("About " + oneDecimal(stats.shoutRate) +
                               " messages per 100 shout, in capitals or repeated punctuation. Do not manufacture anger.",
                           false);
    if (percent(stats.decisionShare) >= decisionMin) {
        const std::string list = quotedList(stats.decisionPhrases, maxDecisionPhrases);
        lines.emplace_back(p.Subject() + " " + p.verb("states", "state") + " a decision and " + p.verb("moves", "move") +
                               " on" + (list.empty() ? "" : ": " + list) + ".",
                           false);
    }
    if (const auto pc = percent(stats.worthShare); pc >= worthMin)
        lines.emplace_back(p.Subject() + " " + p.verb("asks", "ask") +
                               " whether something is worth the money or the effort, " + num(pc) + " percent of " +
                               p.possessive + " sentences.",
                           false);
    if (const auto pc = percent(stats.alsoStackShare); pc > alsoStackHigh)
        lines.emplace_back(num(pc) + " percent of " + p.possessive + " messages stack unrelated items joined with \"also\".",
                           false);
    // The concrete-things line is fixed and always present, whatever the digit rate.
    lines.emplace_back(p.Subject() + " " + p.verb("names", "name") + " the concrete thing: about " +
                           oneDecimal(stats.digitRate) +
                           " numbers per 100 words, so versions, prices, counts and dates stay in.",
                       true);
    if (stats.bulletOrHeadingRate < bulletMax) lines.emplace_back("No bullet points, no headings, no bold.", true);
    if (stats.urlRate >= urlMin)
        lines.emplace_back("Urls go in as urls, about " + oneDecimal(stats.urlRate) + " per 100 words.", true);
    if (stats.pathRate >= pathMin)
        lines.emplace_back("File paths go in as paths, about " + oneDecimal(stats.pathRate) + " per 100 words.", true);
    // Exactly one of the two list lines is always added, and both are fixed.
    if (stats.numberedListShare >= listMin)
        lines.emplace_back("About " + num(percent(stats.numberedListShare)) + " percent of " + p.possessive +
                               " messages are numbered lists, usually answering someone else's list.",
                           true);
    else
        lines.emplace_back("Keep a long message as one block: numbered lists are rare here.", true);
    return lines;
}

std::vector<std::string> habits(const VoiceProfileStats& stats, const VoicePerson& p) {
    return withinHabitsBudget(habitLines(stats, p));
}

// Fixed lines are counted first so they claim the budget before any optional line. Optional lines
// are then kept in their original order while they still fit, and one that does not fit is skipped
// without stopping later, shorter ones. For example, with a budget of 60, fixed lines of 40 words
// and optional lines of 15, 10 and 5, the lines kept are 15 (55), then 5 (60). Fixed lines alone
// may go over the budget.
std::vector<std::string> withinHabitsBudget(const std::vector<std::pair<std::string, bool>>& lines) {
    std::size_t used = 0;
    for (const auto& [line, fixed] : lines)
        if (fixed) used += wordCount(line);
    std::vector<std::string> body;
    for (const auto& [line, fixed] : lines) {
        if (fixed) {
            body.push_back(line);
            continue;
        }
        const std::size_t words = wordCount(line);
        if (used + words <= static_cast<std::size_t>(maxHabitsWords)) {
            used += words;
            body.push_back(line);
        }
    }
    return body;
}

// When both greetings and sign-offs reach 0.1, neither is forbidden and no line is added for them.
// The remaining lines are always present.
std::vector<std::string> never(const VoiceProfileStats& stats) {
    std::vector<std::string> body;
    const bool noGreeting = stats.greetingRate < 0.1, noSignoff = stats.signoffRate < 0.1;
    if (noGreeting && noSignoff)
        body.push_back("Greetings and sign offs.");
    else if (noGreeting)
        body.push_back("Greetings.");
    else if (noSignoff)
        body.push_back("Sign offs.");
    body.push_back("Em dashes, curly quotes and the ellipsis character.");
    body.push_back(
        "\"Happy to help\", \"I hope this helps\", \"Let me know if you have any questions\", \"Thanks for reaching "
        "out\".");
    body.push_back("\"It is not X, it is Y\". Three item lists for rhythm.");
    body.push_back(
        "delve, seamless, robust, leverage, ensure, streamline, journey, landscape, comprehensive, meaningful, "
        "invaluable.");
    body.push_back("Hedges: arguably, it is worth noting, that said, I would argue.");
    body.push_back("Emoji and hashtags.");
    return body;
}

// A caller-supplied register text is used as written. Otherwise the default template has its
// placeholders filled for the chosen pronoun. Either way the text still passes through register_.
std::vector<VoiceProfileSection> sections(const VoiceProfileStats& stats, const std::optional<std::string>& registerText,
                                          VoicePronoun pronoun, std::optional<VoiceRegister> corpusRegister) {
    const VoicePerson person(pronoun);
    std::string reg;
    if (registerText) {
        reg = *registerText;
    } else {
        reg = std::string(defaultRegisterTemplate);
        // Replaces every non-overlapping match from left to right and never rescans the inserted
        // text. For example, "{subject} {works}" for they becomes "they work".
        auto replace = [&](std::string_view from, const std::string& to) {
            std::string out;
            std::size_t pos = 0;
            for (std::size_t hit; (hit = reg.find(from, pos)) != std::string::npos; pos = hit + from.size())
                out += reg.substr(pos, hit - pos) + to;
            reg = out + reg.substr(pos);
        };
        replace("{subject}", person.subject);
        replace("{works}", person.plural ? "work" : "works");
    }
    std::vector<VoiceProfileSection> out;
    // The section order here is the order of the output. The first section has an empty heading,
    // so render prints no heading line for it.
    out.push_back({"", firstLine(stats, person, corpusRegister)});
    out.push_back({"REGISTER", register_(reg)});
    out.push_back({"CASING", casing(stats, person)});
    out.push_back({"SPELLING", spelling(stats, person)});
    out.push_back({"SENTENCES", sentenceShape(stats)});
    out.push_back({"PUNCTUATION", punctuation(stats, person)});
    out.push_back({"QUESTIONS", questions(stats, person)});
    // openers builds its own pronoun-dependent heading, unlike the other sections.
    out.push_back(openers(stats, person));
    out.push_back({"HABITS", habits(stats, person)});
    out.push_back({"NEVER", never(stats)});
    return out;
}

// Sections are separated by a blank line, headings sit on their own line, and body sentences are
// joined with single spaces. The whole text is then cleaned, which strips the ends, before one
// final newline is appended.
std::string render(const std::vector<VoiceProfileSection>& sections) {
    std::string text;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i) text += "\n\n";
        const auto& s = sections[i];
        if (!s.heading.empty()) text += s.heading + "\n";
        for (std::size_t j = 0; j < s.body.size(); ++j) {
            if (j) text += " ";
            text += s.body[j];
        }
    }
    return cleanToken(text) + "\n";
}

std::string generate(const std::vector<std::string>& messages, const std::optional<std::string>& registerText,
                     VoicePronoun pronoun, std::optional<VoiceRegister> corpusRegister) {
    return render(sections(VoiceStats::profileStats(messages), registerText, pronoun, corpusRegister));
}

// String form of generate. An unknown pronoun throws VoicePronounError before any statistics are
// computed.
std::string generate(const std::vector<std::string>& messages, const std::optional<std::string>& registerText,
                     std::string_view pronoun, std::optional<VoiceRegister> corpusRegister) {
    return generate(messages, registerText, parseVoicePronoun(pronoun), corpusRegister);
}

}  // namespace VoiceProfile

}  // namespace VoiceEngine
