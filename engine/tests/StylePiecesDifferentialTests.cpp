// The fast and side-by-side forms of the style analysis must give exactly what
// the plain forms give: lower-casing by table against ICU, conversions and
// counts done in pieces against the whole, views of paragraphs and sentences
// against the copies made with the patterns, and the whole report with its
// passes side by side against the same text measured on one thread. Inputs
// are short random texts (fixed seeds) drawn from alphabets that hit the
// awkward cases: text outside ASCII and the BMP, combining marks, a capital
// sigma, letters whose lower case is longer, whitespace of several kinds,
// line breaks, apostrophes and abbreviations; cuts are tried everywhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "EngineTestUtil.h"
#include "StyleMatch.h"
#include "common/Py.h"
#include "common/Unicode.h"
#include "engine/Py.h"
#include "engine/Style.h"
#include "engine/StyleText.h"

using namespace ParvelleEngine;

namespace {

std::string show(std::u16string_view s) { return Common::fromUtf16(s); }

using EngineTest::RandomText;

// Letters whose lower case is longer (U+0130), context-bound (U+03A3), outside
// the BMP (U+10400), a combining mark, Greek with iota subscript, the Kelvin
// and Ohm signs, and plain ASCII of both cases.
const std::vector<std::u16string> kCaseAlphabet = {
    u"A", u"b", u"Z", u"q", u"1", u" ", u".", u"'", u"\n", u"ABC", u"xyz", u"\u0130", u"\u00C9", u"\u00E9",
    u"\u0301", u"\u0345", u"\U00010400", u"\U0001D400", u"\u1E9E", u"\u1F88", u"\u212A", u"\u2126", u"\u00DF",
    u"\u0399\u0308", u"\u00A0", u"\u2019"};

std::vector<std::u16string> withSigma(std::vector<std::u16string> alphabet) {
    alphabet.push_back(u"\u03A3");
    alphabet.push_back(u"\u039F\u03A3");
    return alphabet;
}

}  // namespace

TEST(StylePiecesDifferential, LowercaseEqualsIcuAndCutsBeforeAscii) {
    RandomText random(8128);
    const auto sigmaAlphabet = withSigma(kCaseAlphabet);
    for (int i = 0; i < 4000; ++i) {
        const bool sigma = i % 4 == 0;
        const std::u16string text = random.next(24, sigma ? sigmaAlphabet : kCaseAlphabet);
        SCOPED_TRACE("input: " + show(text));
        const std::u16string lower = StyleUnits::lowercase(text);
        ASSERT_EQ(lower, StyleUnits::lowercaseWithIcu(text));
        if (i % 4 == 1) {
            for (std::size_t threads : {2u, 3u, 8u})
                ASSERT_EQ(StyleUnits::lowercaseInParallel(text, threads).view(), std::u16string_view(lower));
        }
        if (text.find(u'\u03A3') != std::u16string::npos) continue;
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            if (cut < text.size() && text[cut] >= 0x80) continue;
            const std::u16string_view view = text;
            ASSERT_EQ(StyleUnits::lowercase(view.substr(0, cut)) + StyleUnits::lowercase(view.substr(cut)), lower)
                << "cut " << cut;
        }
    }
}

TEST(StylePiecesDifferential, Utf16InPiecesEqualsTheWholeConversion) {
    const std::vector<std::string> pieces = {"a", "B ", "\xC3\xA9", "\xE2\x80\x8B", "\xF0\x9F\x98\x80", "\xC3",
                                             "\xE2\x80", "\xED\xA0\x80", "\x80", "\xFF", "12345678"};
    std::mt19937 rng(77);
    for (int i = 0; i < 600; ++i) {
        std::string bytes;
        const int count = static_cast<int>(rng() % 30);
        for (int k = 0; k < count; ++k) bytes += pieces[rng() % pieces.size()];
        const std::u16string whole = Common::toUtf16(bytes);
        for (std::size_t threads : {1u, 2u, 5u, 8u})
            ASSERT_EQ(StyleUnits::toUtf16InParallel(bytes, threads).view(), std::u16string_view(whole))
                << "input " << i << " in " << threads;
    }
}

namespace {

// Word runs, their class's neighbours and every kind of character that a
// boundary or a run cut must get right.
const std::vector<std::u16string> kRunAlphabet = {
    u" ",  u" ",  u"\n", u"\t", u"\u00A0", u"\u3000", u"a", u"Z", u"_", u"1", u"'", u"'", u"-", u"--",
    u",",  u".",  u"!",  u"\u2019", u"\u00E9", u"\U0001D400", u"\u0301", u"\u0345", u"\u0661", u"x-y",
    u"it's", u"e.g.", u"\u200B", std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDC00))};

}  // namespace

TEST(StylePiecesDifferential, WordRunsCountedInPiecesAddUpToThePattern) {
    RandomText random(1729);
    for (int i = 0; i < 4000; ++i) {
        const std::u16string text = random.next(i < 2000 ? 10 : 30, kRunAlphabet);
        SCOPED_TRACE("input: " + show(text));
        const std::int64_t whole = countMatches(wordRunRegex(), text);
        ASSERT_EQ(countWordRuns(text), whole);
        std::vector<std::size_t> cuts;
        for (std::size_t c = 0; c < text.size(); ++c)
            if (isWordRunCut(text, c)) cuts.push_back(c);
        for (std::size_t c : cuts)
            ASSERT_EQ(countWordRunsIn(text, 0, c) + countWordRunsIn(text, c, text.size()), whole) << "cut " << c;
        if (cuts.size() >= 2) {
            const std::size_t a = cuts[random.below(cuts.size())], b = cuts[random.below(cuts.size())];
            const std::size_t lo = std::min(a, b), hi = std::max(a, b);
            ASSERT_EQ(countWordRunsIn(text, 0, lo) + countWordRunsIn(text, lo, hi) + countWordRunsIn(text, hi, text.size()),
                      whole)
                << "cuts " << lo << ", " << hi;
        }
    }
}

namespace {

// The paragraph split written with the pattern, as the reference for the views.
std::vector<std::u16string> referenceParagraphs(std::u16string_view text) {
    std::vector<std::u16string> out;
    std::size_t pos = 0;
    auto take = [&](std::u16string_view piece) {
        const std::u16string stripped = Common::toUtf16(Common::Py::strip(Common::codePointsFromUtf16(piece)));
        if (!stripped.empty()) out.push_back(stripped);
    };
    const icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(paragraphSplitRegex().matcher(s, status));
    while (m->find(status) && U_SUCCESS(status)) {
        const auto start = static_cast<std::size_t>(m->start(status));
        take(text.substr(pos, start - pos));
        pos = static_cast<std::size_t>(m->end(status));
    }
    take(text.substr(pos));
    return out;
}

}  // namespace

TEST(StylePiecesDifferential, ParagraphViewsEqualTheSplitWithThePattern) {
    const std::vector<std::u16string> alphabet = {u"\n", u"\n", u"\n", u" ", u" ", u"\t", u"\r", u"\u2028",
                                                  u"\u00A0", u"\u0085", u"\u001C", u"a", u"B.", u"\u00E9",
                                                  u"\U0001D400", u"x y"};
    RandomText random(3141);
    for (int i = 0; i < 6000; ++i) {
        const std::u16string text = random.next(i < 3000 ? 8 : 24, alphabet);
        std::vector<std::u16string> views;
        for (std::u16string_view v : StyleUnits::paragraphViews(text)) views.emplace_back(v);
        ASSERT_EQ(views, referenceParagraphs(text)) << "input: " << show(text);
    }
}

TEST(StylePiecesDifferential, SentenceViewsMeasureAsTheCollapsedSentences) {
    // Sentence marks, abbreviations and whitespace of several kinds, so that
    // pieces hold long and mixed whitespace runs.
    std::vector<std::u16string> alphabet = {u". ", u"! ", u"? ", u".", u" ", u"  ", u"\t", u"\n", u"\u00A0",
                                            u"\u2028 ", u"\u3000", u"\"", u"'", u"\u201C", u"(", u"A", u"Z", u"q",
                                            u"3", u"\u00E9", u"\U0001D400", u"\u0301", u"-", u"it's", u"Dr.",
                                            u"e.g.", u"U.S.", u"However,", u"In addition", u"in\u00A0 addition",
                                            u"On  the other\thand", u"\u03A3", u"\u0130"};
    StyleUnits::SentenceSplitter splitter;
    RandomText random(2718);
    for (int i = 0; i < 3000; ++i) {
        // Long openings too, so that the 64 units the transitions read end
        // inside, before and after whitespace runs and sigmas.
        const std::u16string text = random.next(i < 1500 ? 20 : 80, alphabet);
        SCOPED_TRACE("input: " + show(text));
        for (std::u16string_view piece : splitter.pieces(text)) {
            const std::u16string flat = collapseWhitespace(piece);
            ASSERT_EQ(countWordRuns(piece), countWordRuns(flat)) << show(piece);
            ASSERT_EQ(lowercaseOpening(collapsedOpening(piece)), lowercaseOpening(flat)) << show(piece);
        }
    }
}

TEST(StylePiecesDifferential, OpeningFiltersKeepEveryMatch) {
    // The openings of the two voice patterns in every case, near misses, and
    // the characters that fold to ASCII letters or join words unexpectedly.
    const std::vector<std::u16string> alphabet = {
        u" ", u" ", u" ", u"\n", u",", u".", u"'", u"\u2019", u"_", u"1", u"x", u"IT'S", u"Its", u"iTs", u"it",
        u"ThIs Is", u"THAT'S", u"thats", u"ISN'T", u"isnt", u"Is Not", u"is", u"not", u"NOT JUST", u"not only",
        u"Not Merely", u"not simply", u"i", u"t", u"n", u"s", u"but", u"rather", u"instead", u"I", u"I'm",
        u"I've", u"I'd", u"I'll", u"Im", u"me", u"my", u"mine", u"mi", u"we", u"we're", u"we've", u"our", u"us",
        u"m", u"w", u"o", u"u", u"\u017F", u"\u212A", u"\u0130", u"\u0131", u"\u00E9", u"\U0001D400", u"\u0345"};
    // Openings that match only through a fold from outside ASCII (U+017F
    // folds to s, U+212A to k) or that a boundary outside ASCII ends.
    for (const char16_t* text : {u"it\u017F plain, but fine", u"thi\u017F i\u017F so, rather not",
                                 u"NOT \u017FIMPLY this but that", u"its\u00E9 x y but z", u"its\u0301 so but no",
                                 u"I\u00E9 me", u"I\u0301 me", u"u\u017F", u"\u017Fo it's a thing, but"}) {
        SCOPED_TRACE("input: " + show(text));
        EXPECT_EQ(countNotXButY(text), countMatches(notXButYRegex(), text));
        EXPECT_EQ(countFirstPerson(text), countMatches(firstPersonRegex(), text));
    }
    EXPECT_EQ(countNotXButY(u"it\u017F plain, but fine"), 1);

    RandomText random(6174);
    for (int i = 0; i < 8000; ++i) {
        const std::u16string text = random.next(i < 4000 ? 8 : 24, alphabet);
        SCOPED_TRACE("input: " + show(text));
        ASSERT_EQ(countNotXButY(text), countMatches(notXButYRegex(), text));
        ASSERT_EQ(countFirstPerson(text), countMatches(firstPersonRegex(), text));
    }
}

namespace {

icu::RegexPattern* compileBounded(const std::u16string& needle) {
    const std::string source = Py::boundary() + Py::escapeLiteral(Common::fromUtf16(needle)) + Py::boundary();
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe{};
    return icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, pe, status);
}

}  // namespace

TEST(StylePiecesDifferential, LiteralCountsByLeadingUnitsEqualOneNeedleAtATime) {
    // Needles of one unit, of two ASCII units, going on outside ASCII after an
    // ASCII unit, and starting outside ASCII or the BMP.
    const std::vector<std::u16string> needles = {u"a",  u"ab", u"aba", u"b a", u"a\u00E9", u"\u00E9",
                                                 u"\u00E9a", u"\U0001D400", u"\U0001D400b", u"'s", u"a-",
                                                 u"\u2019s"};
    std::vector<std::unique_ptr<icu::RegexPattern>> patterns;
    for (const auto& needle : needles) {
        patterns.emplace_back(compileBounded(needle));
        ASSERT_TRUE(patterns.back());
    }
    const std::vector<std::u16string> alphabet = {u"a", u"a", u"b", u" ", u"-", u"'", u"s", u"\u00E9",
                                                  u"\U0001D400", u"\u2019", u"\u0301", u"_", u"ab"};
    RandomText random(4096);
    for (int i = 0; i < 3000; ++i) {
        const std::u16string text = random.next(16, alphabet);
        SCOPED_TRACE("input: " + show(text));
        const auto loose = countLiterals(text, needles, false);
        const auto bounded = countLiterals(text, needles, true);
        for (std::size_t k = 0; k < needles.size(); ++k) {
            ASSERT_EQ(loose[k], static_cast<std::int64_t>(Common::countOccurrences(text, needles[k])))
                << show(needles[k]);
            ASSERT_EQ(bounded[k], countMatches(*patterns[k], text)) << show(needles[k]);
        }
    }
}

namespace {

// Paragraphs of sentences that touch every pass of the report.
const std::vector<std::string> kReportAlphabet = {
    " ", " ", " ", "  ", "\t", "\u00A0", "\n", "\n\n", "\n \n", ". ", ". ", "! ", "? ", ", ", "The", "cat",
    "Maria", "Lisbon", "12", "40%", "It's not", "it's", "this is", "but", "rather", "I", "I'm", "we", "our",
    "don't", "delve", "robust", "cutting-edge", "in today's", "it is important to note", "may", "tend to",
    "in many cases", "However,", "Moreover,", "On the other hand", "In conclusion", "a, b, and c",
    "\u2014", "\u2013", "- ", "* ", "1. ", "## ", "**Term:** ", "Title:", "Dr.", "e.g.", "\u03A3", "\u0130",
    "\u00C9cole", "\U0001D400", "\u0301", "\u2019", "\"", "\u201C", "("};

std::string reportText(RandomText& random, std::size_t pieces) {
    std::string out;
    const std::size_t n = random.below(pieces + 1);
    for (std::size_t i = 0; i < n; ++i) out += kReportAlphabet[random.below(kReportAlphabet.size())];
    return out;
}

}  // namespace

TEST(StylePiecesDifferential, ReportSideBySideEqualsTheReportOnOneThread) {
    RandomText random(1234);
    constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();
    for (int i = 0; i < 120; ++i) {
        const std::string text = reportText(random, i < 60 ? 60 : 600);
        SCOPED_TRACE("input: " + text);
        const std::string serial = toJson(analyzeStyleWith(text, {kNever, 1}));
        for (std::size_t threads : {2u, 8u})
            ASSERT_EQ(toJson(analyzeStyleWith(text, {0, threads})), serial) << threads << " threads";
    }
    EXPECT_EQ(toJson(analyzeStyle("One sentence. Another one here.")),
              toJson(analyzeStyleWith("One sentence. Another one here.", {kNever, 1})));
}
