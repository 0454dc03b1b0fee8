// The linear scans of the style analysis must give exactly what the ICU
// patterns they replace give. Each test draws thousands of short random
// inputs (fixed seed) from an alphabet chosen to hit every branch: sentence
// marks, quotes, capitals, digits, whitespace of several kinds, word
// characters outside ASCII and the BMP, and the characters next to them.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "common/Py.h"
#include "EngineTestUtil.h"
#include "common/Unicode.h"
#include "engine/StyleText.h"

using namespace ParvelleEngine;

namespace {

std::string show(std::u16string_view s) { return Common::fromUtf16(s); }

std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::RegexPattern& pattern, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(text, status));
    EXPECT_TRUE(U_SUCCESS(status));
    return m;
}

std::vector<Span> icuMatches(const icu::RegexPattern& pattern, std::u16string_view text) {
    const icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    auto m = matcherFor(pattern, s);
    std::vector<Span> out;
    UErrorCode status = U_ZERO_ERROR;
    while (m->find(status) && U_SUCCESS(status))
        out.push_back({static_cast<std::size_t>(m->start(status)), static_cast<std::size_t>(m->end(status))});
    return out;
}

std::optional<Span> icuLastWordGroup(std::u16string_view text) {
    const icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    auto m = matcherFor(lastWordRegex(), s);
    UErrorCode status = U_ZERO_ERROR;
    if (!m->find(status) || U_FAILURE(status)) return std::nullopt;
    const int32_t start = m->start(1, status);
    if (start < 0) return std::nullopt;
    return Span{static_cast<std::size_t>(start), static_cast<std::size_t>(m->end(1, status))};
}

// The sentence split written directly with the two ICU patterns, as the
// reference for the split that uses the linear scans.
std::vector<std::u16string> referenceSentences(std::u16string_view paragraph) {
    const icu::UnicodeString input(paragraph.data(), static_cast<int32_t>(paragraph.size()));
    auto ws = matcherFor(whitespaceRunRegex(), input);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString replaced = ws->replaceAll(u" ", status);
    const std::u16string replaced16(replaced.getBuffer(), static_cast<std::size_t>(replaced.length()));
    const std::u16string flat = Common::toUtf16(Common::Py::strip(Common::codePointsFromUtf16(replaced16)));

    std::vector<std::u16string> pieces;
    std::size_t start = 0;
    auto strip = [](std::u16string_view s) {
        return Common::toUtf16(Common::Py::strip(Common::codePointsFromUtf16(s)));
    };
    for (const Span& m : icuMatches(sentenceEndRegex(), flat)) {
        const std::u16string chunk = flat.substr(start, m.end - start);
        if (auto g = icuLastWordGroup(chunk)) {
            std::u16string word = StyleUnits::lowercase(std::u16string_view(chunk).substr(g->start, g->end - g->start));
            while (!word.empty() && word.back() == u'.') word.pop_back();
            bool abbreviation = false;
            for (const auto& a : abbreviations()) abbreviation = abbreviation || Common::toUtf16(a) == word;
            if (abbreviation) continue;
        }
        pieces.push_back(strip(chunk));
        start = m.end;
    }
    const std::u16string rest = strip(std::u16string_view(flat).substr(start));
    if (!rest.empty()) pieces.push_back(rest);
    std::vector<std::u16string> out;
    for (auto& p : pieces)
        if (!icuMatches(hasWordRegex(), p).empty()) out.push_back(p);
    return out;
}

using EngineTest::RandomText;

// Sentence-scan alphabet: marks and dots weigh most, then quotes, capitals,
// digits and whitespace. U+1D400 is a letter outside the BMP, U+0301 a mark
// (not a word character), U+00E9 a lower-case letter outside ASCII.
const std::vector<std::u16string> kScanAlphabet = {
    u".", u".", u".", u".", u"!", u"?", u" ", u" ", u" ", u"\t", u"\n", u"\u00A0", u"\u2028", u"\u3000",
    u"\"", u"'", u"\u201C", u"\u201D", u"(", u")", u"A", u"Z", u"Q", u"a", u"z", u"e", u"g", u"i",
    u"0", u"7", u"_", u",", u"-", u"\u00E9", u"\u00C9", u"\U0001D400", u"\u0301", u"\u2019", u"%", u"\u0661"};

// The same plus whole abbreviations, so that the abbreviation branch is taken often.
std::vector<std::u16string> sentenceAlphabet() {
    std::vector<std::u16string> a = kScanAlphabet;
    for (const char16_t* word : {u"Dr", u"e.g", u"U.S", u"Inc", u"etc", u"No", u"word", u"Then", u"I", u"St"})
        for (int i = 0; i < 3; ++i) a.push_back(word);
    return a;
}

}  // namespace

TEST(StyleScanDifferential, SentenceEndScanEqualsThePattern) {
    RandomText random(20261214);
    for (int i = 0; i < 20000; ++i) {
        const std::u16string text = random.next(24, kScanAlphabet);
        ASSERT_EQ(sentenceEndMatches(text), icuMatches(sentenceEndRegex(), text)) << "input: " << show(text);
    }
}

TEST(StyleScanDifferential, LastWordScanEqualsThePattern) {
    RandomText random(7);
    for (int i = 0; i < 20000; ++i) {
        std::u16string text = random.next(20, kScanAlphabet);
        // Most chunks the split hands over end in marks; keep both kinds.
        if (random.below(4) != 0) text += random.below(2) ? u"." : u"..!";
        ASSERT_EQ(lastWordGroup(text), icuLastWordGroup(text)) << "input: " << show(text);
    }
}

TEST(StyleScanDifferential, LastWordScanHonoursTheChunkStart) {
    // The split hands over views into a longer text; the scan must not look
    // before the view's start.
    RandomText random(99);
    for (int i = 0; i < 5000; ++i) {
        const std::u16string text = random.next(24, kScanAlphabet) + u"x.";
        const std::size_t from = random.below(text.size());
        const std::u16string copy = text.substr(from);
        ASSERT_EQ(lastWordGroup(std::u16string_view(text).substr(from)), icuLastWordGroup(copy))
            << "input: " << show(copy);
    }
}

TEST(StyleScanDifferential, SentenceSplitEqualsTheSplitWithThePatterns) {
    RandomText random(424242);
    const auto alphabet = sentenceAlphabet();
    for (int i = 0; i < 5000; ++i) {
        const std::u16string text = random.next(30, alphabet);
        ASSERT_EQ(StyleUnits::sentences(text), referenceSentences(text)) << "input: " << show(text);
    }
}

TEST(StyleScanDifferential, WordListCountsEqualThePatterns) {
    // Texts made of list words, their neighbours and joining characters.
    std::vector<std::u16string> alphabet = {u" ", u" ", u" ", u"-", u"_", u"'", u".", u",", u"\n", u"x",
                                            u"s", u"1", u"\u00E9", u"\U0001D400", u"\u0301", u"ness", u"un"};
    for (const auto* list : {&tellWordRegexes(), &hedgeRegexes()})
        for (const auto& entry : *list) alphabet.push_back(Common::toUtf16(entry.word));
    for (const char16_t* extra : {u"to", u"in", u"it", u"is", u"some", u"cases", u"edge", u"cutting"})
        alphabet.push_back(extra);

    RandomText random(5150);
    for (int i = 0; i < 3000; ++i) {
        const std::u16string text = random.next(12, alphabet);
        const auto words = tellWordCounts(text);
        const auto hedges = hedgeCounts(text);
        for (std::size_t k = 0; k < words.size(); ++k)
            ASSERT_EQ(words[k], countMatches(*tellWordRegexes()[k].pattern, text))
                << tellWordRegexes()[k].word << " in " << show(text);
        for (std::size_t k = 0; k < hedges.size(); ++k)
            ASSERT_EQ(hedges[k], countMatches(*hedgeRegexes()[k].pattern, text))
                << hedgeRegexes()[k].word << " in " << show(text);
    }
}

TEST(StyleScanDifferential, PhraseCountsEqualCountOccurrences) {
    std::vector<std::u16string> alphabet = {u" ", u"'", u",", u".", u"!", u"a", u"n", u"in", u"to", u"the"};
    for (const auto& entry : tellPhraseUnits()) alphabet.push_back(entry.units);
    RandomText random(31337);
    for (int i = 0; i < 3000; ++i) {
        const std::u16string text = random.next(10, alphabet);
        const auto counts = tellPhraseCounts(text);
        for (std::size_t k = 0; k < counts.size(); ++k)
            ASSERT_EQ(counts[k], static_cast<std::int64_t>(Common::countOccurrences(text, tellPhraseUnits()[k].units)))
                << tellPhraseUnits()[k].phrase << " in " << show(text);
    }
}

TEST(StyleScanDifferential, OverlappingNeedlesCountedLikeCountOccurrences) {
    const std::vector<std::u16string> needles = {u"aa", u"aba", u"a"};
    const auto counts = countLiterals(u"aaaa ababa", needles, false);
    EXPECT_EQ(counts, (std::vector<std::int64_t>{2, 1, 7}));
    // Bounded: only whole words count.
    EXPECT_EQ(countLiterals(u"aa aaa a-aa", needles, true), (std::vector<std::int64_t>{2, 0, 1}));
}

namespace {

std::u16string icuReplaceRuns(std::u16string_view text) {
    const icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    auto m = matcherFor(whitespaceRunRegex(), s);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString r = m->replaceAll(u" ", status);
    return std::u16string(r.getBuffer(), static_cast<std::size_t>(r.length()));
}

// Pieces of every pattern with a fast counter, their neighbours, and the
// characters whose case folding or class membership is unusual: U+0345 is a
// word character only for case-insensitive patterns, U+017F folds to s,
// U+212A to k, U+0130 is a capital I with a dot.
const std::vector<std::u16string> kCountAlphabet = {
    u" ",  u" ",  u" ",  u"\n", u"\n", u"\t", u"\u00A0", u"\u2028", u"a", u"x", u"Z", u"T", u"s", u"t",
    u"1",  u"42", u"_",  u"'",  u"'",  u"-",  u",",      u",",      u".", u"!", u":", u"#", u"##", u"*",
    u"**", u"\u2022", u"\u2014", u"\u2013", u"1.", u"2)", u"it's", u"It", u"IS", u"isn't", u"is not",
    u"not only", u"this is", u"that's", u"but", u"rather", u"instead", u"and", u"or", u"I", u"I'm",
    u"me", u"my", u"mine", u"we", u"we're", u"our", u"us", u"don", u"re", u"ll", u"ve", u"d", u"m",
    u"\u0345", u"\u017F", u"\u212A", u"\u0130", u"\u00E9", u"\U0001D400", u"\u0301", u"Title", u"Summary",
    u"h\u0331", u"\u00DF", u"\uFB06", u"\u1E9E"};

}  // namespace

TEST(StyleScanDifferential, FastCountsEqualThePatterns) {
    RandomText random(271828);
    for (int i = 0; i < 6000; ++i) {
        const std::u16string text = random.next(i < 3000 ? 12 : 40, kCountAlphabet);
        SCOPED_TRACE("input: " + show(text));
        ASSERT_EQ(countWordRuns(text), countMatches(wordRunRegex(), text));
        ASSERT_EQ(hasWordCharacter(text), countMatches(hasWordRegex(), text) > 0);
        ASSERT_EQ(collapseWhitespace(text), icuReplaceRuns(text));
        ASSERT_EQ(countContractions(text), countMatches(contractionRegex(), text));
        ASSERT_EQ(countTricolons(text), countMatches(tricolonRegex(), text));
        ASSERT_EQ(countNotXButY(text), countMatches(notXButYRegex(), text));
        ASSERT_EQ(countFirstPerson(text), countMatches(firstPersonRegex(), text));
        ASSERT_EQ(countAtLineStarts(bulletRegex(), text), countMatches(bulletRegex(), text));
        ASSERT_EQ(countAtLineStarts(headingRegex(), text), countMatches(headingRegex(), text));
        ASSERT_EQ(countAtLineStarts(boldLeadRegex(), text), countMatches(boldLeadRegex(), text));
    }
}

TEST(StyleScanDifferential, FastCountsSeeTheUnusualWordCharacters) {
    // U+0345 joins a word for the case-insensitive contraction pattern only.
    EXPECT_EQ(countContractions(u"\u0345abc't"), countMatches(contractionRegex(), u"\u0345abc't"));
    EXPECT_EQ(countContractions(u"\u0345abc't"), 1);
    EXPECT_EQ(countWordRuns(u"\u0345abc"), 1);
    // A later start inside a comma's run (x-y,) is the same match as the first.
    EXPECT_EQ(countTricolons(u"x-y, b, and c"), 1);
    EXPECT_EQ(countTricolons(u"a-a-a-a-a-a, b and c; d-, e, or f"), 2);
}

TEST(StyleScanDifferential, LineStartCountsEqualThePatternsOnBlankLines) {
    // Lines of whitespace and list or heading shapes, where the patterns'
    // leading whitespace runs across line feeds.
    const std::vector<std::u16string> alphabet = {u"\n", u"\n", u"\n", u" ", u" ", u"\t", u"\u2028", u"-", u"*",
                                                  u"**", u"\u2022", u"#", u"###", u"1.", u"2)", u"Ab", u"Title",
                                                  u":", u":", u"x", u"\u2014", u"a", u"**Term:**", u"**T** -"};
    RandomText random(1618);
    for (int i = 0; i < 8000; ++i) {
        const std::u16string text = random.next(i < 4000 ? 10 : 30, alphabet);
        SCOPED_TRACE("input: " + show(text));
        ASSERT_EQ(countAtLineStarts(bulletRegex(), text), countMatches(bulletRegex(), text));
        ASSERT_EQ(countAtLineStarts(headingRegex(), text), countMatches(headingRegex(), text));
        ASSERT_EQ(countAtLineStarts(boldLeadRegex(), text), countMatches(boldLeadRegex(), text));
    }
}
