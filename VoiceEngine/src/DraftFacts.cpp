/*
 * Finds typed facts in a draft (links, emails, paths, versions, dates, times, file names, code,
 * numbers, quotes, capitalised runs, compounds and domain terms) as spans measured in UTF-16 code
 * units. find16 is the core: it tokenises once, runs each regex detector in a fixed order, and
 * passes the spans of the claimed rules to terms16 so words inside them are not reported again. It
 * then sorts everything by position. find and tokens convert that internal form to the public
 * types, and extract deduplicates, drops facts whose normal form lies inside another's, and caps
 * the count. norm, swapNumbers and alternatives produce comparable spellings of a single fact.
 */
#include "VoiceEngine/DraftFacts.h"

#include <unordered_map>
#include <unicode/uchar.h>

#include "StatsText.h"
#include "VoiceEngine/NameSpans.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine::VoiceFacts {

using namespace detail;

namespace {

// Repeated words collapse, so the set holds each distinct whitespace-separated word once.
std::unordered_set<std::string> wordSet(std::string_view text) {
    const auto words = Py::splitWhitespace(text);
    return {words.begin(), words.end()};
}

// Builds a regex alternation such as "com|org|net". The words go in unescaped, so every list
// joined here must hold only characters that are literal in a pattern.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : "|") + w;
    return out;
}

// Only the spelled-out side of numberWords is used, in table order. Because patterns wrap it in
// boundaries, "sixteen" still matches whole: "six" is tried first, fails the trailing boundary,
// and the engine backtracks to "sixteen".
std::string numberWordAlternation() {
    std::vector<std::string> w;
    for (const auto& p : numberWords()) w.push_back(p.first);
    return joined(w);
}

// B is the word boundary, WS() is a complete whitespace class, and ws() is the raw list meant to
// be pasted inside a bracket class.
const std::string& B() { return Common::Py::boundary(); }
std::string WS() { return wsClass(); }
std::string ws() { return kWsList; }

// Each pattern is built and compiled once, on the first call, as a function-local static. Its
// initialisation is thread-safe under C++11, and the same Regex object is reused on every later
// call.
#define VOICE_PATTERN(name, text, ci)        \
    const Regex& name() {                    \
        static const Regex re((text), (ci)); \
        return re;                           \
    }

VOICE_PATTERN(urlRe, "(?:https?://|www\\.)[^" + ws() + "<>()\\[\\]\"]*[^" + ws() + "<>()\\[\\].,;:!?\"]", true)
VOICE_PATTERN(bareHostRe,
              B() + "(?:[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?\\.)+(?:" + joined(tlds()) + ")" + B() + "(?:/[^" +
                  ws() + "\"<>]*)?",
              true)
VOICE_PATTERN(emailRe, B() + "[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}" + B(), false)
VOICE_PATTERN(pathRe,
              "(?:\\A|(?<=[" + ws() + "\"\\(\\['\\u2019\\u201C]))(?:~|\\.{1,2})?/[A-Za-z0-9_.~\\-]+(?:/[A-Za-z0-9_.~\\-]+)*/?",
              false)
VOICE_PATTERN(versionRe, B() + "v?\\p{Nd}+\\.\\p{Nd}+(?:\\.\\p{Nd}+)*(?:[\\-+][A-Za-z0-9.]+)?" + B(), false)
VOICE_PATTERN(isoDateRe, B() + "\\p{Nd}{4}\\-\\p{Nd}{2}\\-\\p{Nd}{2}" + B(), false)
VOICE_PATTERN(monthDateRe,
              B() + "(?:\\p{Nd}{1,2}(?:st|nd|rd|th)?" + WS() + "+(?:" + joined(months()) + ")(?:,?" + WS() +
                  "+\\p{Nd}{4})?|(?:" + joined(months()) + ")" + WS() + "+\\p{Nd}{1,2}(?:st|nd|rd|th)?(?:,?" + WS() +
                  "+\\p{Nd}{4})?|(?:" + joined(months()) + "),?" + WS() + "+\\p{Nd}{4})" + B(),
              true)
VOICE_PATTERN(weekdayRe, B() + "(?:" + joined(weekdays()) + ")" + B(), true)
VOICE_PATTERN(timeRe, B() + "\\p{Nd}{1,2}:\\p{Nd}{2}(?::\\p{Nd}{2})?" + WS() + "?(?:[ap]\\.?m\\.?)?" + B(), true)
VOICE_PATTERN(clockWordRe, B() + "\\p{Nd}{1,2}" + WS() + "?(?:am|pm|a\\.m\\.|p\\.m\\.)" + B(), true)
VOICE_PATTERN(fileRe, B() + "[A-Za-z0-9_\\-]+(?:\\.[A-Za-z0-9_\\-]+)+" + B(), false)
VOICE_PATTERN(backtickRe, "`[^`\\n]+`", false)
VOICE_PATTERN(weldedRe, "[A-Za-z][A-Za-z0-9'\\u2019]*(?:[._\\-][A-Za-z0-9][A-Za-z0-9'\\u2019]*)+", false)
VOICE_PATTERN(quoteRe, "\"[^\"\\n]{1,120}\"|\\u201C[^\\u201D\\n]{1,120}\\u201D", false)

std::string digitAtom() { return "(?:[\\$\\u00A3\\u20AC]" + WS() + "?)?\\p{Nd}[\\p{Nd},]*(?:\\.\\p{Nd}+)?%?"; }
// One side of a range is either a digit amount (optional currency, grouping commas, decimals,
// percent) or a bounded number word or ordinal.
std::string numAtom() {
    return digitAtom() + "|" + B() + "(?:" + numberWordAlternation() + "|" + joined(ordinals()) + ")" + B();
}

// Covers "3 to 5", "$10-$20" and "two or three". numbers16 runs this pattern first so the whole
// range is claimed before its single numbers are matched.
VOICE_PATTERN(rangeRe, "(?:" + numAtom() + ")" + WS() + "*(?:to|and|or|\\-)" + WS() + "*(?:" + numAtom() + ")", true)
VOICE_PATTERN(digitsRe, digitAtom(), false)
VOICE_PATTERN(wordNumRe, B() + "(?:" + numberWordAlternation() + "|" + joined(ordinals()) + ")" + B(), true)
VOICE_PATTERN(unitTailRe, WS() + "+([A-Za-z][A-Za-z\\-]*)", false)
VOICE_PATTERN(sentEndRe, "[.!?][\\]\\)'\\u2019\"\\u201D]*" + WS() + "+\\z", false)
VOICE_PATTERN(spacesRe, WS() + "+", false)
VOICE_PATTERN(outsideRe, "[^a-z0-9$. ]+", false)
VOICE_PATTERN(alphaWordRe, B() + "[A-Za-z]+" + B(), false)
VOICE_PATTERN(loneDigitsRe, "(?<![\\p{Nd}.])\\p{Nd}+(?![\\p{Nd}.])", false)
VOICE_PATTERN(rangeToRe, "(\\p{Nd})" + WS() + "+to" + WS() + "+(\\p{Nd})", false)
VOICE_PATTERN(leadingCurrencyRe, "\\A[\\$\\u00A3\\u20AC]" + WS() + "?", false)
VOICE_PATTERN(dotZeroZeroRe, "(\\p{Nd})\\.00" + B(), false)

#undef VOICE_PATTERN

enum Rule { url, email, path, version, date, time, file, code, number, quote, proper, compound, domain };

// Offsets are UTF-16 code units into the analysed text, half-open [start, end).
struct Fact16 {
    int rule;
    int32_t start, end;
};

// lower drops apostrophes and stem keeps only the part before the first one, so "Don't" gives
// lower "dont" and stem "don". opens marks the first word, a word after a newline, and a word
// after sentence-ending punctuation.
struct Tok {
    int32_t start, end;
    std::string lower, stem;
    bool opens;
    bool upperStart;  // first scalar has the Uppercase property
    bool innerCap;    // an upper-case scalar after the first
};

// Requires 0 <= s <= e <= t.size(). A start past the end makes substr throw.
std::u16string_view sub(std::u16string_view t, int32_t s, int32_t e) {
    return t.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
}

// Uses ICU's Uppercase property, so it also accepts non-ASCII capitals. Contrast this with the A-Z
// checks in tokens16.
bool isUpper(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }

// The fact of a match: its text trimmed, placed where the trimmed text is.
void addMatch(std::vector<Fact16>& out, int rule, std::u16string_view t, int32_t s, int32_t e) {
    // strip16 must return a view into m. The pointer difference is then the number of leading code
    // units removed. For example, a match at 3..8 whose first code unit is trimmed gives a fact at
    // 4..8, and an all-blank match adds nothing.
    const auto m = sub(t, s, e);
    const auto trimmed = strip16(m);
    if (trimmed.empty()) return;
    const auto start = s + static_cast<int32_t>(trimmed.data() - m.data());
    out.push_back({rule, start, start + static_cast<int32_t>(trimmed.size())});
}

void addAll(std::vector<Fact16>& out, int rule, const Regex& re, std::u16string_view t) {
    for (const Span& m : findAll(re, t)) addMatch(out, rule, t, m.start, m.end);
}

// prevEnd starts at 0, so the first gap runs from the start of the text to the first word.
std::vector<Tok> tokens16(std::u16string_view t) {
    std::vector<Tok> out;
    int32_t prevEnd = 0;
    Matcher sentEnd(sentEndRe());
    for (const Span& w : wordSpans(t)) {
        Tok tok;
        tok.start = w.start;
        tok.end = w.end;
        const auto word = sub(t, w.start, w.end);
        const auto gap = sub(t, prevEnd, w.start);
        // The first token always opens. Later ones open when the gap before them holds a newline
        // or ends a sentence.
        tok.opens = out.empty() || gap.find(u'\n') != std::u16string_view::npos || sentEnd.any(gap);
        std::string lowered;  // lower-cased with U+2019 as "'"; words are ASCII letters and apostrophes
        for (char16_t u : word) {
            if (u == u'\u2019') u = u'\'';
            // Only A-Z are folded here, which matches the note that words are ASCII letters and
            // apostrophes.
            lowered.push_back(static_cast<char>(u >= u'A' && u <= u'Z' ? u + 32 : u));
        }
        for (char c : lowered)
            if (c != '\'') tok.lower.push_back(c);
        tok.stem = lowered.substr(0, lowered.find('\''));
        // word[0] is read without a size check, so wordSpans must never yield an empty span.
        tok.upperStart = word[0] >= u'A' && word[0] <= u'Z';
        tok.innerCap = false;
        for (std::size_t i = 1; i < word.size(); ++i)
            if (word[i] >= u'A' && word[i] <= u'Z') tok.innerCap = true;
        prevEnd = w.end;
        out.push_back(std::move(tok));
    }
    return out;
}

// Only U+0020 is trimmed. A gap holding a tab, newline or punctuation stays non-empty, and callers
// treat that as the words not being adjacent.
std::string stripSpaces(std::u16string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    return u8(s.substr(a, b - a));
}

// Linear scan comparing the apostrophe-free lower form against the greetings list.
bool isGreeting(const std::string& lower) {
    const auto& g = VoiceSpans::greetings();
    return std::find(g.begin(), g.end(), lower) != g.end();
}

// Patterns run in order: ranges, digit amounts, then number words. ranges collects each accepted
// span including any unit words, and a later match lying wholly inside one is skipped, so "3 to 5"
// blocks separate facts for 3 and 5.
void numbers16(std::vector<Fact16>& out, std::u16string_view t) {
    std::vector<Span> ranges;
    Matcher unitTail(unitTailRe());
    auto process = [&](const Regex& re, bool flag) {
        for (const Span& m : findAll(re, t)) {
            bool held = false;
            for (const Span& r : ranges)
                if (r.start <= m.start && m.end <= r.end) {
                    held = true;
                    break;
                }
            if (held) continue;
            int32_t end = m.end;
            bool unit = false;
            // A two-word tail is tried before a one-word tail, and it counts only when its last
            // word is a unit. In "3 days ago" the two-word tail ends in "ago" and fails, while the
            // one-word tail "days" succeeds, giving the fact "3 days".
            for (int n : {2, 1}) {
                int32_t pos = m.end;
                std::string last;
                bool complete = true;
                for (int k = 0; k < n; ++k) {
                    auto tail = matchAt(unitTailRe(), t, pos);
                    if (!tail || !tail->groups[1]) {
                        complete = false;
                        break;
                    }
                    pos = tail->whole.end;
                    last = u8(sub(t, tail->groups[1]->start, tail->groups[1]->end));
                }
                if (!complete) continue;
                // The unit word is lower-cased and has hyphens trimmed from both ends before the
                // lookup.
                if (units().count(Py::strip(lowerUtf8(last), "-"))) {
                    end = pos;
                    unit = true;
                    break;
                }
            }
            // flag is false only for number words, so "one of them" yields nothing while "two
            // hours" yields a fact. Ranges and digits are kept without a unit.
            if (!unit && !flag) continue;
            ranges.push_back({m.start, end});
            addMatch(out, number, t, m.start, end);
        }
    };
    process(rangeRe(), true);
    process(digitsRe(), true);
    process(wordNumRe(), false);
}

// A lower-case word with an inner capital, like "fooBar", is a fact alone. A capitalised word
// starts a run that extends over following capitalised words joined only by spaces, stopping
// before any I-form. Greetings are skipped one token at a time, so in "Hello World" only "World"
// is considered.
void proper16(std::vector<Fact16>& out, std::u16string_view t, const std::vector<Tok>& toks) {
    std::size_t i = 0;
    while (i < toks.size()) {
        const Tok& tok = toks[i];
        if (!tok.upperStart) {
            if (tok.innerCap) addMatch(out, proper, t, tok.start, tok.end);
            ++i;
            continue;
        }
        if (isGreeting(tok.lower)) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < toks.size() && toks[j].upperStart && !pronounI().count(toks[j].lower) &&
               stripSpaces(sub(t, toks[j - 1].end, toks[j].start)).empty())
            ++j;
        const bool single = j == i + 1;
        // The two empty branches emit nothing. A lone capitalised word that opens a sentence may
        // only be sentence case, and runs headed by an I-form are pronouns. The run is still
        // consumed either way.
        if (single && tok.opens && !tok.innerCap) {
        } else if (pronounI().count(tok.lower)) {
        } else {
            addMatch(out, proper, t, tok.start, toks[j - 1].end);
        }
        i = j;
    }
}

// Claimed spans, with queries for points inside them.
class Claimed {
public:
    // Sorted by start then end. maxEnd_[k] holds the largest end among the first k+1 pairs, so
    // each query needs one binary search. With pairs [2,5), [4,9) and [10,12), maxEnd_ is 5, 9,
    // 12.
    explicit Claimed(std::vector<Span> pairs) : pairs_(std::move(pairs)) {
        std::sort(pairs_.begin(), pairs_.end(),
                  [](const Span& a, const Span& b) { return a.start != b.start ? a.start < b.start : a.end < b.end; });
        int32_t best = INT32_MIN;
        for (const Span& p : pairs_) {
            best = std::max(best, p.end);
            maxEnd_.push_back(best);
        }
    }
    // Some pair has a < x < b (strict) or a <= x < b (inclusive start).
    bool strictlyInside(int32_t x) const { return covers(x, false); }
    bool inside(int32_t x) const { return covers(x, true); }

private:
    // partition_point needs the sorted order set up in the constructor. With the pairs above,
    // inside(9) looks at the first two pairs and finds max end 9, which is not greater than 9, so
    // the result is false. strictlyInside(4) looks only at [2,5), and 5 > 4, so it returns true.
    // No pairs at all gives false.
    bool covers(int32_t x, bool inclusive) const {
        // Pairs whose start is below x (or at most x): the largest end among them decides.
        const auto it = std::partition_point(pairs_.begin(), pairs_.end(), [&](const Span& p) {
            return inclusive ? p.start <= x : p.start < x;
        });
        if (it == pairs_.begin()) return false;
        return maxEnd_[static_cast<std::size_t>(it - pairs_.begin() - 1)] > x;
    }
    std::vector<Span> pairs_;
    std::vector<int32_t> maxEnd_;
};

// Returns where a compound starting one word before token j begins. It gives nothing when that
// word is not joined to token j by spaces alone, is a stop word or greeting, or looks like a verb
// after a cue word (in "they caching layer", "caching" follows "they" and ends in "ing"). Hyphen
// chains are then walked back, so "read-only cache" starts at "read".
std::optional<int32_t> modifierStart(std::u16string_view t, const std::vector<Tok>& toks, std::size_t j,
                                     const std::unordered_map<int32_t, std::size_t>& tokenEndingAt,
                                     const Claimed& claimed) {
    if (j == 0) return std::nullopt;
    const Tok& prev = toks[j - 1];
    if (!stripSpaces(sub(t, prev.end, toks[j].start)).empty()) return std::nullopt;
    if (stop().count(prev.lower) || isGreeting(prev.lower)) return std::nullopt;
    if (j >= 2 && verbCues().count(toks[j - 2].lower)) {
        const std::string& l = prev.lower;
        auto endsWith = [&](std::string_view s) { return l.size() >= s.size() && l.compare(l.size() - s.size(), s.size(), s) == 0; };
        if (endsWith("s") || endsWith("ed") || endsWith("ing")) return std::nullopt;
    }
    int32_t start = prev.start;
    // Each step needs a token ending exactly at the hyphen. tokenEndingAt maps every token end to
    // its index.
    while (start > 1 && t[static_cast<std::size_t>(start - 1)] == u'-') {
        auto it = tokenEndingAt.find(start - 1);
        if (it == tokenEndingAt.end()) break;
        start = toks[it->second].start;
    }
    // A start strictly inside a claimed span would cut that fact in half, so no compound is
    // reported.
    if (claimed.strictlyInside(start)) return std::nullopt;
    return start;
}

// A word survives only if it is long enough, not a stop or common word (directly or by its stem),
// does not end in "ly", does not sit beside a hyphen or follow a dot, and does not follow a verb
// cue. Survivors become compounds when a modifier precedes them. Otherwise lower-case ones become
// domain candidates and capitalised ones are left to proper16.
void terms16(std::vector<Fact16>& out, std::u16string_view t, const std::vector<Tok>& toks, const Claimed& claimed) {
    std::unordered_map<int32_t, std::size_t> tokenEndingAt;
    for (std::size_t i = 0; i < toks.size(); ++i) tokenEndingAt[toks[i].end] = i;
    std::vector<Fact16> domains;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        const Tok& tok = toks[i];
        if (static_cast<std::size_t>(tok.end - tok.start) < minTermLen) continue;  // words are BMP only
        if (stop().count(tok.lower) || claimed.inside(tok.start)) continue;
        if (tok.stem != tok.lower && (stop().count(tok.stem) || isCommon(tok.stem))) continue;
        if (isCommon(tok.lower)) continue;
        if (tok.lower.size() >= 2 && tok.lower.compare(tok.lower.size() - 2, 2, "ly") == 0) continue;
        const auto after = static_cast<std::size_t>(tok.end);
        // A following hyphen means this word is a modifier. The compound is reported from the last
        // word of the chain instead.
        if (after < t.size() && t[after] == u'-') continue;
        if (tok.start > 0 && (t[static_cast<std::size_t>(tok.start - 1)] == u'-' || t[static_cast<std::size_t>(tok.start - 1)] == u'.'))
            continue;
        if (i > 0 && verbCues().count(toks[i - 1].lower)) continue;
        const auto m = modifierStart(t, toks, i, tokenEndingAt, claimed);
        // Two code units are decoded so that a surrogate pair yields one scalar for the Uppercase
        // test. A capitalised head needs a capitalised modifier to form a compound.
        if (m && (!tok.upperStart || isUpper(Common::codePointsFromUtf16(sub(t, *m, std::min<int32_t>(*m + 2, static_cast<int32_t>(t.size()))))[0]))) {
            addMatch(out, compound, t, *m, tok.end);
        } else if (tok.upperStart) {
        } else {
            domains.push_back({domain, tok.start, tok.end});
        }
    }
    // Keeps the maxDomain longest candidates, with ties going to the earlier one. It then restores
    // text order before appending.
    domains = stableSorted(std::move(domains), [](const Fact16& a, const Fact16& b) {
        if (a.end - a.start != b.end - b.start) return a.end - a.start > b.end - b.start;
        return a.start < b.start;
    });
    if (domains.size() > maxDomain) domains.resize(maxDomain);
    domains = stableSorted(std::move(domains), [](const Fact16& a, const Fact16& b) { return a.start < b.start; });
    out.insert(out.end(), domains.begin(), domains.end());
}

// Detectors run in a fixed order and may overlap or repeat (a link can match both link patterns).
// Only the claimed rules block terms. proper, number and the term rules themselves do not.
std::vector<Fact16> find16(std::u16string_view t) {
    const auto toks = tokens16(t);
    std::vector<Fact16> out;
    addAll(out, url, urlRe(), t);
    addAll(out, url, bareHostRe(), t);
    addAll(out, email, emailRe(), t);
    addAll(out, path, pathRe(), t);
    addAll(out, version, versionRe(), t);
    addAll(out, date, isoDateRe(), t);
    addAll(out, date, monthDateRe(), t);
    addAll(out, date, weekdayRe(), t);
    addAll(out, time, timeRe(), t);
    addAll(out, time, clockWordRe(), t);
    addAll(out, file, fileRe(), t);
    addAll(out, code, backtickRe(), t);
    addAll(out, code, weldedRe(), t);
    numbers16(out, t);
    addAll(out, quote, quoteRe(), t);
    proper16(out, t, toks);
    std::vector<Span> claimedPairs;
    for (const Fact16& f : out)
        if (claimedRules().count(rules()[static_cast<std::size_t>(f.rule)])) claimedPairs.push_back({f.start, f.end});
    terms16(out, t, toks, Claimed(std::move(claimedPairs)));
    // Final order is by start, then rule index, then the longer fact first at the same start and
    // rule.
    return stableSorted(std::move(out), [](const Fact16& a, const Fact16& b) {
        if (a.start != b.start) return a.start < b.start;
        if (a.rule != b.rule) return a.rule < b.rule;
        return a.end > b.end;
    });
}

// Copies the text between matches verbatim and replaces each whole match with the callback's
// result. The matcher's offsets are UTF-16 indices, so text must be the string the matcher runs
// over.
std::u16string replaceGroups(const Regex& re, std::u16string_view text,
                             const std::function<std::u16string(const icu::RegexMatcher&, std::u16string_view)>& with) {
    std::u16string out;
    std::size_t pos = 0;
    forEachMatch(re, text, [&](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        const auto s = static_cast<std::size_t>(m.start(status));
        const auto e = static_cast<std::size_t>(m.end(status));
        out.append(text.substr(pos, s - pos));
        out += with(m, text.substr(s, e - s));
        pos = e;
    });
    out.append(text.substr(pos));
    return out;
}

// An unmatched group gives an empty string instead of failing.
std::u16string groupText(const icu::RegexMatcher& m, int32_t g, std::u16string_view text) {
    const auto span = groupSpan(m, g);
    return span ? std::u16string(sub(text, span->start, span->end)) : std::u16string();
}

// Normal forms are ASCII only ("a"-"z", "0"-"9", "$", ".", " "), so byte
// search equals the UTF-16 count the checks use. A form is a sub-fact when it
// occurs inside a different form; each form looks for itself in every longer
// form through a rolling hash per distinct length.
std::vector<bool> containedInOther(const std::vector<std::string>& forms) {
    // byForm groups equal forms, so identical facts are not marked as containing each other. Only
    // strictly longer forms are scanned.
    std::vector<bool> contained(forms.size(), false);
    std::unordered_map<std::string, std::vector<std::size_t>> byForm;
    for (std::size_t i = 0; i < forms.size(); ++i) byForm[forms[i]].push_back(i);
    std::map<std::size_t, std::vector<const std::string*>> byLength;
    for (const auto& [form, idx] : byForm) byLength[form.size()].push_back(&form);
    // The hash is polynomial in base 1000003 with unsigned 64-bit wraparound, which is well
    // defined. power is base^(len-1), the weight of the character leaving the window.
    constexpr std::uint64_t base = 1000003;
    for (const auto& [len, group] : byLength) {
        if (len == 0) continue;
        std::unordered_map<std::uint64_t, std::vector<const std::string*>> hashes;
        auto hashOf = [&](std::string_view s) {
            std::uint64_t h = 0;
            for (unsigned char c : s) h = h * base + c;
            return h;
        };
        for (const std::string* f : group) hashes[hashOf(*f)].push_back(f);
        std::uint64_t power = 1;
        for (std::size_t k = 1; k < len; ++k) power *= base;
        for (const auto& [other, idx] : byForm) {
            if (other.size() <= len) continue;
            std::uint64_t h = hashOf(std::string_view(other).substr(0, len));
            for (std::size_t p = 0;; ++p) {
                if (auto it = hashes.find(h); it != hashes.end()) {
                    for (const std::string* f : it->second)
                        if (std::string_view(other).substr(p, len) == *f)
                            for (std::size_t i : byForm[*f]) contained[i] = true;
                }
                // A form of length L has L-len+1 windows. The loop stops after the last one
                // instead of rolling past the end.
                if (p + len >= other.size()) break;
                h = (h - static_cast<unsigned char>(other[p]) * power) * base + static_cast<unsigned char>(other[p + len]);
            }
        }
    }
    return contained;
}

}  // namespace

// Index order matches the Rule enumerators. The names are the keys used by claimedRules and the
// rule strings handed out by find.
const std::vector<std::string>& rules() {
    static const std::vector<std::string> r = {"url",  "email",  "path",  "version", "date",     "time",  "file",
                                               "code", "number", "quote", "proper",  "compound", "domain"};
    return r;
}

// Reverse lookup from rule name to its index, built once from rules().
const std::map<std::string, int>& ruleOrder() {
    static const std::map<std::string, int> m = [] {
        std::map<std::string, int> out;
        for (std::size_t i = 0; i < rules().size(); ++i) out[rules()[i]] = static_cast<int>(i);
        return out;
    }();
    return m;
}

// proper, number, compound and domain are absent, so their spans never block terms16.
const std::unordered_set<std::string>& claimedRules() {
    static const std::unordered_set<std::string> s = {"url", "email", "path", "file", "code",
                                                      "version", "date", "time", "quote"};
    return s;
}

// Used in both directions by swapNumbers. Only these 29 single words are covered, so compounds
// such as "twenty-one" are not read as one number.
const std::vector<std::pair<std::string, std::string>>& numberWords() {
    static const std::vector<std::pair<std::string, std::string>> w = {
        {"zero", "0"},      {"one", "1"},        {"two", "2"},       {"three", "3"},    {"four", "4"},
        {"five", "5"},      {"six", "6"},        {"seven", "7"},     {"eight", "8"},    {"nine", "9"},
        {"ten", "10"},      {"eleven", "11"},    {"twelve", "12"},   {"thirteen", "13"}, {"fourteen", "14"},
        {"fifteen", "15"},  {"sixteen", "16"},   {"seventeen", "17"}, {"eighteen", "18"}, {"nineteen", "19"},
        {"twenty", "20"},   {"thirty", "30"},    {"forty", "40"},    {"fifty", "50"},   {"sixty", "60"},
        {"seventy", "70"},  {"eighty", "80"},    {"ninety", "90"},   {"hundred", "100"}};
    return w;
}

const std::vector<std::string>& ordinals() {
    static const std::vector<std::string> o = {"first", "second",  "third",  "fourth", "fifth",
                                               "sixth", "seventh", "eighth", "ninth",  "tenth"};
    return o;
}

// "may" is an ordinary word too, but every monthDateRe alternative also requires digits, so the
// bare word is never a date.
const std::vector<std::string>& months() {
    static const std::vector<std::string> m = {"january", "february", "march",     "april",   "may",      "june",
                                               "july",    "august",   "september", "october", "november", "december"};
    return m;
}

const std::vector<std::string>& weekdays() {
    static const std::vector<std::string> d = {"monday", "tuesday", "wednesday", "thursday",
                                               "friday", "saturday", "sunday"};
    return d;
}

// bareHostRe accepts only hosts ending in one of these labels.
const std::vector<std::string>& tlds() {
    static const std::vector<std::string> t = {"com", "org", "net", "io", "dev", "app", "ai", "co",
                                               "sh",  "me",  "edu", "gov", "uk", "de",  "fr", "eu"};
    return t;
}

// Matched against the lower-cased last word of a unit tail with its hyphens trimmed.
const std::unordered_set<std::string>& units() {
    static const auto s = wordSet(
        "second seconds minute minutes hour hours day days week weeks month months year years quarter quarters byte "
        "bytes kb mb gb tb pb kib mib gib bit bits px pt em rem ms ns fps dpi ppi percent pc gh ghz mhz khz hz core "
        "cores thread threads dollar dollars euro euros pound pounds cent cents usd eur gbp step steps time times user "
        "users seat seats licence licences license licenses word words character characters line lines page pages "
        "file files item items attempt attempts try tries device devices machine machines copy copies");
    return s;
}

// Entries are apostrophe-free because Tok::lower drops apostrophes, so "don't" is looked up as
// "dont".
const std::unordered_set<std::string>& stop() {
    static const auto s = wordSet(
        "a an the this that these those there here its it he she they we you i me him her them us my your his their "
        "our who whom whose which what when where why how of in on at by for to from with without into onto over "
        "under above below between through during before after since until about across against among around behind "
        "beneath beside besides beyond despite except inside outside past toward towards upon within along amid per "
        "via and or but nor so yet if then than as because although though while whether unless once whenever "
        "wherever is are was were be been being am do does did doing done have has had having can could may might "
        "must shall should will would im ive id ill lets thats whats youre didnt doesnt isnt hes shes theyre hasnt "
        "havent couldnt shouldnt wouldnt wasnt werent theres heres wheres arent youve weve theyve youll cant wont "
        "dont");
    return s;
}

const std::unordered_set<std::string>& verbCues() {
    static const auto s = wordSet(
        "is are was were be been being am do does did doing done have has had having can could may might must shall "
        "should will would to that which who i we you they he she it also already simply just never rather really "
        "actually only still then thereby thus therefore hereby im ive id ill lets thats youre didnt doesnt isnt hes "
        "shes theyre hasnt havent couldnt shouldnt wouldnt wasnt werent arent youve weve theyve youll cant wont "
        "dont");
    return s;
}

const std::unordered_set<std::string>& pronounI() {
    static const std::unordered_set<std::string> s = {"i", "im", "ive", "ill", "id"};
    return s;
}

// Whitespace-separated word list, split into a set by common().
const std::string& commonWords() {
    static const std::string text =
#include "CommonWords.inc"
        ;
    return text;
}

const std::unordered_set<std::string>& common() {
    static const auto s = wordSet(commonWords());
    return s;
}

// These accessors expose the compiled patterns that back the matching detectors.
const icu::RegexPattern& urlRegex() { return urlRe().pattern(); }
const icu::RegexPattern& bareHostRegex() { return bareHostRe().pattern(); }
const icu::RegexPattern& emailRegex() { return emailRe().pattern(); }
const icu::RegexPattern& pathRegex() { return pathRe().pattern(); }
const icu::RegexPattern& versionRegex() { return versionRe().pattern(); }
const icu::RegexPattern& monthDateRegex() { return monthDateRe().pattern(); }
const icu::RegexPattern& timeRegex() { return timeRe().pattern(); }
const icu::RegexPattern& fileRegex() { return fileRe().pattern(); }
const icu::RegexPattern& weldedRegex() { return weldedRe().pattern(); }
const icu::RegexPattern& quoteRegex() { return quoteRe().pattern(); }
const icu::RegexPattern& rangeRegex() { return rangeRe().pattern(); }

// Besides a direct hit, it tries stems: the part before an apostrophe, "ies" to "y", dropping "s"
// or "es", dropping "ing" or replacing it with "e", and dropping "ed" or "d". Only stems of at
// least three code points count. "caching" is tested as "cach" and "cache", and "tries" as "try",
// "trie" and "tri".
bool isCommon(const std::string& word) {
    const std::string w = lowerUtf8(word);
    const auto& c = common();
    if (c.count(w)) return true;
    const std::u32string cps = Common::toCodePoints(w);
    const std::size_t n = cps.size();
    auto endsWith = [&](std::u32string_view s) {
        return n >= s.size() && std::u32string_view(cps).substr(n - s.size()) == s;
    };
    auto cut = [&](std::size_t drop) { return Common::fromCodePoints(std::u32string_view(cps).substr(0, n - drop)); };
    std::vector<std::string> stems;
    if (const auto q = cps.find(U'\''); q != std::u32string::npos)
        stems.push_back(Common::fromCodePoints(std::u32string_view(cps).substr(0, q)));
    if (endsWith(U"ies")) stems.push_back(cut(3) + "y");
    if (endsWith(U"s")) {
        stems.push_back(cut(1));
        if (n >= 2) stems.push_back(cut(2));
    }
    if (endsWith(U"ing")) {
        stems.push_back(cut(3));
        stems.push_back(cut(3) + "e");
    }
    if (endsWith(U"ed")) {
        stems.push_back(cut(2));
        stems.push_back(cut(1));
    }
    for (const auto& s : stems)
        if (Common::codePointCount(s) >= 3 && c.count(s)) return true;
    return false;
}

// Offsets stay in UTF-16 code units of the text even though text and token strings are UTF-8.
std::vector<Token> tokens(const std::string& text) {
    const std::u16string t = u16(text);
    std::vector<Token> out;
    for (const Tok& tok : tokens16(t))
        out.push_back({u8(sub(t, tok.start, tok.end)), tok.start, tok.end, tok.lower, tok.stem, tok.opens});
    return out;
}

// start and end are UTF-16 offsets into draft, not byte offsets.
std::vector<VoiceFact> find(const std::string& draft) {
    const std::u16string t = u16(draft);
    std::vector<VoiceFact> out;
    for (const Fact16& f : find16(t))
        out.push_back({rules()[static_cast<std::size_t>(f.rule)], u8(sub(t, f.start, f.end)), f.start, f.end});
    return out;
}

// Whitespace runs collapse before outsideRe runs, so a removed symbol can leave a double space.
// "Build #42!" becomes "build  42 ", and "don’t" becomes "don t".
std::string norm(const std::string& text) {
    std::u16string t = lower16(u16(text));
    for (auto& u : t) {
        if (u == u'\u2019') u = u'\'';
        else if (u == u'\u201C' || u == u'\u201D') u = u'"';
        else if (u == u'\u2014') u = u' ';
    }
    t = replaceAll(spacesRe(), t, u" ");
    t = replaceAll(outsideRe(), t, u" ");
    return u8(t);
}

// Returns only variants that differ from the input: number words to digits, digits to words, then
// "N to M" as "N-M" on the input and each variant. "two to 5 days" gives "2 to 5 days", "two to
// five days" and "2-5 days".
std::vector<std::string> swapNumbers(const std::string& text) {
    const std::u16string x = u16(text);
    std::vector<std::u16string> results;
    std::unordered_map<std::string, std::string> digitsForWord, wordForDigits;
    for (const auto& [word, digits] : numberWords()) {
        digitsForWord[word] = digits;
        wordForDigits[digits] = word;
    }
    const std::u16string r1 = replaceGroups(alphaWordRe(), x, [&](const icu::RegexMatcher&, std::u16string_view m) {
        auto it = digitsForWord.find(lowerUtf8(u8(m)));
        return it != digitsForWord.end() ? u16(it->second) : std::u16string(m);
    });
    if (r1 != x) results.push_back(r1);
    const std::u16string r2 = replaceGroups(loneDigitsRe(), x, [&](const icu::RegexMatcher&, std::u16string_view m) {
        auto it = wordForDigits.find(u8(m));
        return it != wordForDigits.end() ? u16(it->second) : std::u16string(m);
    });
    if (r2 != x) results.push_back(r2);
    std::vector<std::u16string> inputs = {x};
    inputs.insert(inputs.end(), results.begin(), results.end());
    for (const auto& in : inputs) {
        const std::u16string r = replaceGroups(rangeToRe(), in, [&](const icu::RegexMatcher& m, std::u16string_view) {
            return groupText(m, 1, in) + u"-" + groupText(m, 2, in);
        });
        if (r != in) results.push_back(r);
    }
    std::vector<std::string> out;
    for (const auto& r : results) out.push_back(u8(r));
    return out;
}

// Starts with the fact and its lower-case form. It adds number swaps of each, then strips a
// leading currency sign and ".00" from everything so far, skipping empties and exact duplicates.
// "$5.00" gives "$5.00", "5.00" and "5".
std::vector<std::string> alternatives(const std::string& fact) {
    std::vector<std::string> list = {fact};
    auto push = [&](const std::string& s) {
        if (!s.empty() && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
    };
    push(lowerUtf8(fact));
    // Iterating over a snapshot keeps push from growing the list being walked.
    const std::vector<std::string> first = list;
    for (const auto& entry : first)
        for (const auto& s : swapNumbers(entry)) push(s);
    const std::vector<std::string> second = list;
    for (const auto& entry : second) {
        const std::u16string c = replaceAll(leadingCurrencyRe(), u16(entry), u"");
        push(u8(c));
        const std::u16string d = replaceGroups(dotZeroZeroRe(), c, [&](const icu::RegexMatcher& m, std::u16string_view) {
            return groupText(m, 1, c);
        });
        push(u8(d));
    }
    return list;
}

// Facts whose casefolded text equals a VoiceSpans span are dropped. The sort by rule index, then
// length, then position decides which duplicate survives: the first one seen for each casefolded
// key. Facts with an empty normal form are dropped too, and so are forms found inside another kept
// form.
std::vector<std::string> extract(const std::string& draft) {
    const std::u16string t = u16(draft);
    std::unordered_set<std::string> spanKeys;
    for (const auto& s : VoiceSpans::extract(draft)) spanKeys.insert(Py::casefold(s));

    struct Kept {
        Fact16 fact;
        std::string text, form;
        std::size_t scalars;
    };
    std::vector<Kept> all;
    for (const Fact16& f : find16(t)) {
        const auto view = sub(t, f.start, f.end);
        all.push_back({f, u8(view), {}, scalarCount(view)});
    }
    all = stableSorted(std::move(all), [](const Kept& a, const Kept& b) {
        if (a.fact.rule != b.fact.rule) return a.fact.rule < b.fact.rule;
        if (a.scalars != b.scalars) return a.scalars > b.scalars;
        return a.fact.start < b.fact.start;
    });
    std::vector<Kept> kept;
    std::unordered_set<std::string> seen;
    for (auto& k : all) {
        const std::string key = Py::casefold(k.text);
        if (seen.count(key) || spanKeys.count(key)) continue;
        k.form = Py::strip(norm(k.text));
        if (k.form.empty()) continue;
        seen.insert(key);
        kept.push_back(std::move(k));
    }
    std::vector<std::string> forms;
    for (const auto& k : kept) forms.push_back(k.form);
    const auto contained = containedInOther(forms);
    std::vector<Kept> rest;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (!contained[i]) rest.push_back(std::move(kept[i]));
    rest = stableSorted(std::move(rest), [](const Kept& a, const Kept& b) {
        if (a.fact.start != b.fact.start) return a.fact.start < b.fact.start;
        return a.fact.rule < b.fact.rule;
    });
    // Surplus facts are removed from the highest rule index first and the shortest within a rule,
    // so domain terms go before compounds and names. Survivors keep their positional order.
    if (rest.size() > maxFacts) {
        std::vector<std::size_t> positions(rest.size());
        for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
        positions = stableSorted(std::move(positions), [&](std::size_t a, std::size_t b) {
            if (rest[a].fact.rule != rest[b].fact.rule) return rest[a].fact.rule > rest[b].fact.rule;
            return rest[a].scalars < rest[b].scalars;
        });
        std::vector<bool> drop(rest.size(), false);
        for (std::size_t i = 0; i < rest.size() - maxFacts; ++i) drop[positions[i]] = true;
        std::vector<Kept> capped;
        for (std::size_t i = 0; i < rest.size(); ++i)
            if (!drop[i]) capped.push_back(std::move(rest[i]));
        rest = std::move(capped);
    }
    std::vector<std::string> out;
    for (const auto& k : rest) out.push_back(k.text);
    return out;
}

}  // namespace VoiceEngine::VoiceFacts
