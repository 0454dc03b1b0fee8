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

bool inWordRunClass(UChar32 cp) { return cp == U'\'' || cp == U'-' || isWordCodePoint(cp); }

bool isLineStart(std::u16string_view text, std::size_t pos) { return pos == 0 || text[pos - 1] == u'\n'; }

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
std::int64_t countWordRuns(std::u16string_view text) {
    const std::size_t n = text.size();
    std::int64_t count = 0;
    std::size_t p = 0;
    while (p < n) {
        const CodePoint c = at(text, p);
        if (!inWordRunClass(c.cp) || !boundaryAt(text, p)) {
            p += c.length;
            continue;
        }
        std::size_t e = p + c.length;
        while (e < n) {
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
        if (Common::Py::isSpace(unit)) {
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

// B(?:it'?s|this is|...)B ... (case-insensitive): a start is a word start
// whose first letter can fold to i, t or n; anything outside ASCII is left to
// the pattern.
std::int64_t countNotXButY(std::u16string_view text) {
    std::vector<std::size_t> candidates;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char16_t u = text[p];
        const bool letter = u == u'i' || u == u'I' || u == u't' || u == u'T' || u == u'n' || u == u'N' || u >= 0x80;
        if (letter && isWordStart<isFoldedWordCodePoint>(text, p) &&
            !(U16_IS_TRAIL(u) && p > 0 && U16_IS_LEAD(text[p - 1])))
            candidates.push_back(p);
    }
    PatternMatcher matcher(notXButYRegex());
    return matcher.countAt(text, candidates);
}

// B(?:I|I'm|...|me|my|mine|we|...|our|us)B (case-sensitive): a word start on I, m, w, o or u.
std::int64_t countFirstPerson(std::u16string_view text) {
    std::vector<std::size_t> candidates;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char16_t u = text[p];
        if ((u == u'I' || u == u'm' || u == u'w' || u == u'o' || u == u'u') && !wordBefore(text, p))
            candidates.push_back(p);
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
std::int64_t countAtLineStarts(const icu::RegexPattern& pattern, std::u16string_view text) {
    std::vector<std::size_t> candidates, groups;
    std::size_t runStart = 0;
    bool inRun = false;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const bool space = Common::Py::isSpace(text[p]);
        if (space && !inRun) runStart = p;
        inRun = space;
        if (isLineStart(text, p)) {
            candidates.push_back(p);
            groups.push_back(space ? runStart : p);
        }
    }
    PatternMatcher matcher(pattern);
    return matcher.countAt(text, candidates, &groups);
}

}  // namespace ParvelleEngine
