// Fast, exact counting for the style patterns.
//
// Scanning a whole text with an ICU pattern that begins with a look-around
// costs a full match attempt at every position. Most style patterns can only
// start where a cheap test holds (after an apostrophe's word, before a comma,
// at a line start, at a word start with a given letter), so the counters here
// list those candidate positions and let ICU try the pattern only there, with
// transparent bounds so look-behinds still see the text before. Every position
// left out is one where the pattern provably cannot start, so the count equals
// the pattern's own non-overlapping count. The three single-class patterns
// (word run, whitespace run, any word character) are scanned directly.

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "StyleMatch.h"
#include "common/Py.h"
#include "engine/StyleText.h"

namespace ParvelleEngine {

namespace {

struct CodePoint {
    UChar32 cp;
    std::size_t length;
};

CodePoint at(std::u16string_view text, std::size_t pos) {
    UChar32 cp;
    std::size_t next = pos;
    U16_NEXT(text.data(), next, text.size(), cp);
    return {cp, next - pos};
}

std::size_t previousStart(std::u16string_view text, std::size_t pos) {
    U16_BACK_1(text.data(), 0, pos);
    return pos;
}

bool isAsciiWordRunUnit(char16_t u) { return u == u'\'' || u == u'-' || isAsciiWordUnit(u); }
bool inWordRunClass(UChar32 cp) { return cp == U'\'' || cp == U'-' || isWordCodePoint(cp); }

// A word start: a word character with no word character before it.
template <bool (*IsWord)(UChar32) = isWordCodePoint>
bool isWordStart(std::u16string_view text, std::size_t pos) {
    return wordAt<IsWord>(text, pos) && !wordBefore<IsWord>(text, pos);
}

}  // namespace

std::int64_t PatternMatcher::countAt(std::u16string_view text, const std::vector<std::size_t>& candidates,
                                     const std::vector<std::size_t>* groups) {
    reset(text);
    matcher_->useTransparentBounds(true);
    matcher_->useAnchoringBounds(false);
    std::int64_t count = 0;
    std::size_t nextAllowed = 0;
    bool triedGroup = false;
    std::size_t lastGroup = 0;
    const auto limit = static_cast<int64_t>(text.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::size_t p = candidates[i];
        if (p < nextAllowed) continue;
        if (groups) {
            if (triedGroup && (*groups)[i] == lastGroup) continue;
            triedGroup = true;
            lastGroup = (*groups)[i];
        }
        UErrorCode status = U_ZERO_ERROR;
        matcher_->region(static_cast<int64_t>(p), limit, status);
        if (U_FAILURE(status)) continue;
        if (matcher_->lookingAt(status) && U_SUCCESS(status)) {
            ++count;
            const auto end = static_cast<std::size_t>(matcher_->end64(status));
            nextAllowed = end > p ? end : p + 1;
        }
    }
    return count;
}

// B [C'-]+ B: at a start p (a boundary, inside the class) the run is taken as
// far as it goes and given back until a boundary follows; a start with no
// such end fails and the next position is tried.
//
// The scan steps one code point at a time, or jumps from a start to an end
// that lies no further than the first unit outside the class after it; so it
// stops at every such unit, and what it counts from there on depends only on
// the text, never on what it counted before. A scan of [from, to) between two
// such units (or the ends) therefore counts exactly the runs the whole scan
// counts there.
std::int64_t countWordRunsIn(std::u16string_view text, std::size_t from, std::size_t to) {
    const std::size_t n = text.size();
    std::int64_t count = 0;
    std::size_t p = from;
    while (p < to) {
        const char16_t u = text[p];
        if (u < 0x80 && !isAsciiWordRunUnit(u)) {
            ++p;
            continue;
        }
        const CodePoint c = at(text, p);
        if (!inWordRunClass(c.cp) || !boundaryAt(text, p)) {
            p += c.length;
            continue;
        }
        std::size_t e = p + c.length;
        while (e < n) {
            if (text[e] < 0x80) {
                if (!isAsciiWordRunUnit(text[e])) break;
                ++e;
                continue;
            }
            const CodePoint d = at(text, e);
            if (!inWordRunClass(d.cp)) break;
            e += d.length;
        }
        std::size_t q = e;
        while (q > p && !boundaryAt(text, q)) q = previousStart(text, q);
        if (q > p) {
            ++count;
            p = q;
        } else {
            p += c.length;
        }
    }
    return count;
}

std::int64_t countWordRuns(std::u16string_view text) { return countWordRunsIn(text, 0, text.size()); }

bool isWordRunCut(std::u16string_view text, std::size_t p) { return text[p] < 0x80 && !isAsciiWordRunUnit(text[p]); }

bool hasWordCharacter(std::u16string_view text) {
    for (std::size_t p = 0; p < text.size();) {
        const CodePoint c = at(text, p);
        if (isWordCodePoint(c.cp)) return true;
        p += c.length;
    }
    return false;
}

std::u16string collapseWhitespace(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    bool inRun = false;
    for (char16_t unit : text) {  // every whitespace code point is one BMP unit
        if (isSpaceUnit(unit)) {
            if (!inRun) out.push_back(u' ');
            inRun = true;
        } else {
            out.push_back(unit);
            inRun = false;
        }
    }
    return out;
}

// B C+'(?:t|s|re|ve|ll|d|m) B: C+ must end right before an apostrophe and a
// start needs a non-word character before it, so the only possible start for
// an apostrophe is the beginning of the word-character run that ends at it
// (word characters as this case-insensitive pattern sees them).
std::int64_t countContractions(std::u16string_view text) {
    std::vector<std::size_t> candidates;
    for (std::size_t a = 0; a < text.size(); ++a) {
        if (text[a] != u'\'') continue;
        std::size_t r = a;
        while (r > 0 && wordBefore<isFoldedWordCodePoint>(text, r)) r = previousStart(text, r);
        if (r < a) candidates.push_back(r);
    }
    PatternMatcher matcher(contractionRegex());
    return matcher.countAt(text, candidates);
}

// B C[C'-]*, ...: the first item runs to the first character outside
// [C'-], which must be a comma, so a start lies in the [C'-] run that ends at
// a comma and is a word start. Everything after the comma is the same for
// every start before it, so only the first start of each run is tried.
std::int64_t countTricolons(std::u16string_view text) {
    std::vector<std::size_t> candidates;
    std::size_t runStart = 0;  // start of the current [C'-] run
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n) {
        const CodePoint c = at(text, p);
        if (inWordRunClass(c.cp)) {
            p += c.length;
            continue;
        }
        if (c.cp == U',') {
            for (std::size_t s = runStart; s < p;) {
                if (isWordStart(text, s)) {
                    candidates.push_back(s);
                    break;
                }
                s += at(text, s).length;
            }
        }
        p += c.length;
        runStart = p;
    }
    // A run may hold several word starts (x-y,). An earlier match that ends
    // inside the run ends after its last word character, so it covers either
    // all of the run's starts or none of them.
    PatternMatcher matcher(tricolonRegex());
    return matcher.countAt(text, candidates);
}

namespace {

// Whether the case-insensitive pattern literal (lower-case ASCII letters,
// spaces, apostrophes) followed by a boundary may match at p. Only ASCII is
// decided here: between ASCII units case-insensitive matching is equality
// after ASCII lower-casing, but a unit outside ASCII may fold to more than one
// letter (or to an ASCII letter), so on meeting one the answer is yes and the
// pattern decides.
bool mayMatchFolded(std::u16string_view text, std::size_t p, std::u16string_view literal) {
    for (std::size_t k = 0; k < literal.size(); ++k) {
        if (p + k >= text.size()) return false;
        char16_t u = text[p + k];
        if (u >= 0x80) return true;
        if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
        if (u != literal[k]) return false;
    }
    const std::size_t after = p + literal.size();
    return after >= text.size() || text[after] >= 0x80 || !isAsciiWordUnit(text[after]);
}

constexpr std::u16string_view kNotXButYOpenings[] = {u"it's",   u"its",     u"this is",  u"that's",
                                                     u"thats",  u"isn't",   u"isnt",     u"is not",
                                                     u"not just", u"not only", u"not merely", u"not simply"};

}  // namespace

// B(?:it'?s|this is|...)B ... (case-insensitive): a start is a word start
// whose first letter can fold to i, t or n; anything outside ASCII is left to
// the pattern. An ASCII start must also open with one of the alternatives
// and a boundary after it.
std::int64_t countNotXButY(std::u16string_view text) {
    std::vector<std::size_t> candidates;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char16_t u = text[p];
        const bool letter = u == u'i' || u == u'I' || u == u't' || u == u'T' || u == u'n' || u == u'N' || u >= 0x80;
        if (!letter || !isWordStart<isFoldedWordCodePoint>(text, p) ||
            (U16_IS_TRAIL(u) && p > 0 && U16_IS_LEAD(text[p - 1])))
            continue;
        bool opens = u >= 0x80;
        for (std::size_t k = 0; !opens && k < std::size(kNotXButYOpenings); ++k)
            opens = mayMatchFolded(text, p, kNotXButYOpenings[k]);
        if (opens) candidates.push_back(p);
    }
    PatternMatcher matcher(notXButYRegex());
    return matcher.countAt(text, candidates);
}

// B(?:I|I'm|...|me|my|mine|we|...|our|us)B (case-sensitive): a word start on
// I, m, w, o or u that opens one of the alternatives: every I form goes on
// with an apostrophe or a boundary, the others with a fixed second letter.
std::int64_t countFirstPerson(std::u16string_view text) {
    std::vector<std::size_t> candidates;
    const std::size_t n = text.size();
    for (std::size_t p = 0; p < n; ++p) {
        const char16_t u = text[p];
        if (u != u'I' && u != u'm' && u != u'w' && u != u'o' && u != u'u') continue;
        const char16_t next = p + 1 < n ? text[p + 1] : u'\0';
        bool opens = false;
        switch (u) {
            case u'I': opens = next == u'\'' || !isAsciiWordUnit(next); break;
            case u'm': opens = next == u'e' || next == u'y' || next == u'i'; break;
            case u'w': opens = next == u'e'; break;
            case u'o': opens = next == u'u'; break;
            default: opens = next == u's'; break;
        }
        if (opens && !wordBefore(text, p)) candidates.push_back(p);
    }
    PatternMatcher matcher(firstPersonRegex());
    return matcher.countAt(text, candidates);
}

// bulletRegex, headingRegex and boldLeadRegex: every branch begins with
// (?<![^\n]), so only line starts can start a match. A branch that goes on
// with S* runs over every whitespace character, line feeds included, and what
// follows must be a character outside S; so for all line starts inside one
// whitespace run the attempt depends only on where the run ends (the other
// heading branch needs a capital at the line start, which no such line start
// has). Trying the first free line start of each run is therefore enough, and
// keeps a text of blank lines linear (the pattern itself rescans the rest of
// the run from every line start).
//
// The group of a line start is found by walking back over the whitespace
// before it, no further than the line start before it: reaching that one
// means the whole line between is whitespace, so both share its group. Each
// unit is walked over at most once.
LineStarts lineStarts(std::u16string_view text) {
    LineStarts out;
    const std::size_t n = text.size();
    std::size_t previous = 0, previousGroup = 0;
    for (std::size_t p = 0; p < n;) {
        std::size_t group = p;
        if (isSpaceUnit(text[p]) && p > 0) {
            std::size_t r = p;
            while (r > previous && isSpaceUnit(text[r - 1])) --r;
            group = r == previous ? previousGroup : r;
        }
        out.candidates.push_back(p);
        out.groups.push_back(group);
        previous = p;
        previousGroup = group;
        const std::size_t feed = text.find(u'\n', p);
        if (feed == std::u16string_view::npos) break;
        p = feed + 1;
    }
    return out;
}

std::int64_t countAtLineStarts(const icu::RegexPattern& pattern, std::u16string_view text, const LineStarts& starts) {
    PatternMatcher matcher(pattern);
    return matcher.countAt(text, starts.candidates, &starts.groups);
}

std::int64_t countAtLineStarts(const icu::RegexPattern& pattern, std::u16string_view text) {
    return countAtLineStarts(pattern, text, lineStarts(text));
}

}  // namespace ParvelleEngine
