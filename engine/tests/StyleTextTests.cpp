/*
 * Unit tests for the style-text layer: Python-compatible string helpers, sentence, paragraph and
 * word splitting, ICU regex feature counters, the fixed word and phrase lists with their one-pass
 * counters, rate and spread arithmetic, and locale-independent lowercasing. Each test feeds
 * literal input and compares the result with hand-worked output. Table-driven cases stream the
 * input text into the failure message so a broken case can be identified.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/Unicode.h"
#include "engine/Py.h"
#include "engine/StyleText.h"

using namespace ParvelleEngine;
using Strings = std::vector<std::string>;

namespace {
// Converts the UTF-8 literal to UTF-16 first, because countMatches takes the converted string that
// the ICU pattern runs over.
std::int64_t count(const icu::RegexPattern& pattern, const std::string& text) {
    return countMatches(pattern, Common::toUtf16(text));
}
}  // namespace

TEST(StyleEnginePy, ForwardsToTheSharedRoutines) {
    // Py::strip removes U+00A0 and U+3000 from both ends, while U+200B survives because it is not
    // in the strip set.
    EXPECT_EQ(Py::strip("\u00A0a\u3000"), "a");
    EXPECT_EQ(pythonStrip("\u200Ba\u200B"), "\u200Ba\u200B");
    // Both accessors expose the same 29-scalar set; U+205F is in it and U+200B is not.
    EXPECT_EQ(Py::stripScalars().size(), 29u);
    EXPECT_EQ(pythonSpaceScalars(), Py::stripScalars());
    EXPECT_TRUE(Py::stripScalars().count(0x205F));
    EXPECT_FALSE(Py::stripScalars().count(0x200B));
    // Only '.' and '*' gain a backslash here; '-' is left as written.
    EXPECT_EQ(Py::escapeLiteral("a.b*c"), "a\\.b\\*c");
    EXPECT_EQ(Py::escapeLiteral("x-y"), "x-y");
    // 0.125 is exact in binary, so the tie rounds to the even digit and gives "0.12"; -0.04 keeps
    // its sign after rounding to zero.
    EXPECT_EQ(pyFormatFixed(0.125, 2), "0.12");
    EXPECT_EQ(pyFormatFixed(-0.04, 1), "-0.0");
    // Matches do not overlap: "aaaa" holds "aa" at offsets 0 and 2, so the count is 2, not 3.
    EXPECT_EQ(countOccurrences(u"aaaa", u"aa"), 2u);
    EXPECT_EQ(lastCodepoints("abcd", 3), "bcd");

    UErrorCode status = U_ZERO_ERROR;
    UParseError pe{};
    std::unique_ptr<icu::RegexPattern> digits(icu::RegexPattern::compile(u"[0-9]", 0, pe, status));
    // Stops the test before the pattern is dereferenced if compilation failed.
    ASSERT_TRUE(U_SUCCESS(status));
    // Each digit is a separator, so the adjacent "22" leaves an empty piece between them; input
    // with no match comes back as one piece.
    EXPECT_EQ(split(*digits, "a1b22c"), (Strings{"a", "b", "", "c"}));
    EXPECT_EQ(split(*digits, "none"), (Strings{"none"}));
    // Emulates a word boundary with lookarounds over letters, digits and underscore.
    EXPECT_EQ(Py::boundary(),
              "(?:(?<=[\\p{L}\\p{N}_])(?![\\p{L}\\p{N}_])|(?<![\\p{L}\\p{N}_])(?=[\\p{L}\\p{N}_]))");
}

TEST(StyleText, SentencesHonourAbbreviationsAndMarks) {
    struct Case {
        std::string text;
        Strings sentences;
    };
    // A break needs an end mark, whitespace, then a capital or digit, optionally after a leading
    // quote or parenthesis; abbreviations such as Dr., e.g., U.S. and Inc. do not end a sentence,
    // runs like "?!" and "..." stay whole, and trailing space is dropped.
    const Case cases[] = {
        {"Dr. Smith arrived. He left.", {"Dr. Smith arrived.", "He left."}},
        {"See e.g. Figure 2. Then stop.", {"See e.g. Figure 2.", "Then stop."}},
        {"It cost 5.50 dollars. Fine.", {"It cost 5.50 dollars.", "Fine."}},
        {"Stop! go on.", {"Stop! go on."}},
        // The marks must be followed by whitespace: a closing quote keeps the sentence open.
        {"He said \"Stop.\" Then he left.", {"He said \"Stop.\" Then he left."}},
        // An opening quote, apostrophe, left double quote or parenthesis may stand before the capital.
        {"Wait. \"Go\" now. \u201CYes.\u201D (No) way. 'Ok'.", {"Wait.", "\"Go\" now.", "\u201CYes.\u201D (No) way.", "'Ok'."}},
        {"We met in the U.S. Then we left.", {"We met in the U.S. Then we left."}},
        {"Acme Inc. Was sold. Done.", {"Acme Inc. Was sold.", "Done."}},
        {"Really?! Yes... 3 times.", {"Really?!", "Yes...", "3 times."}},
        {"Ends with space.   ", {"Ends with space."}},
        {"no end mark here", {"no end mark here"}},
        {"...", {}},
        {"----", {}},
        {"", {}},
        {"A.\n\tB.", {"A.", "B."}},  // whitespace runs become one space first
    };
    for (const auto& c : cases) EXPECT_EQ(sentences(c.text), c.sentences) << c.text;
}

// Lines that are empty or whitespace-only separate paragraphs; a single newline stays inside one,
// each paragraph is trimmed, and empty ones are dropped.
TEST(StyleText, ParagraphsSplitOnBlankLines) {
    EXPECT_EQ(paragraphs("a\n\n\nb"), (Strings{"a", "b"}));
    EXPECT_EQ(paragraphs("a\n \t\nb"), (Strings{"a", "b"}));
    EXPECT_EQ(paragraphs("a\nb"), (Strings{"a\nb"}));
    EXPECT_EQ(paragraphs("\n\n  a  \n\n\n"), (Strings{"a"}));
    EXPECT_EQ(paragraphs("   "), Strings{});
    EXPECT_EQ(paragraphs(""), Strings{});
}

// Inner apostrophes and hyphens keep one word, a spaced hyphen separates two, and punctuation
// alone counts as zero.
TEST(StyleText, WordsAreRunsBetweenBoundaries) {
    struct Case {
        std::string text;
        std::int64_t words;
    };
    const Case cases[] = {
        {"don't", 1}, {"rock-'n'-roll", 1}, {"a - b", 2}, {"'quoted'", 1}, {"", 0},
        {"caf\u00E9 na\u00EFve 42 x_y", 4}, {"...", 0}, {"well-", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(wordCount(c.text), c.words) << c.text;
}

TEST(StyleText, PatternsCountWhatTheyShould) {
    EXPECT_EQ(count(firstPersonRegex(), "We went. My dog. I ran, and I'm here with me."), 3);
    EXPECT_EQ(count(contractionRegex(), "Don't, it's, THEY'RE, we'll, John's, rock'n"), 5);
    // 2023, 12.5 and 1,000 count; the digit in "v2" does not, being attached to a letter.
    EXPECT_EQ(count(numberRegex(), "In 2023 it rose 12.5% to 1,000 units; v2 no."), 3);
    // Maria, Paris and London count; "Rome" after a full stop does not.
    EXPECT_EQ(count(properRegex(), "we met Maria and, Paris; London. Rome"), 3);
    EXPECT_EQ(count(tricolonRegex(), "red, green, and blue; one, two or three; x, y and Z"), 3);
    EXPECT_EQ(count(tricolonRegex(), "red, green, And blue"), 0);  // "and" in lower case only
    EXPECT_EQ(count(notXButYRegex(), "It's not the money, it's the time. This is not luck but work."), 2);
    // Five markers followed by a space count; "-no" and "5.no" lack the space and do not.
    EXPECT_EQ(count(bulletRegex(), "- one\n  * two\n3. three\n4) four\n\u2022 five\n-no\n5.no"), 5);
    // "# Title", "###### Six", "Summary:" and "Abc:  " count; seven hashes, "Ab:" and "lower:" do
    // not.
    EXPECT_EQ(count(headingRegex(), "# Title\n###### Six\n####### Seven\nSummary:\nAbc:  \nAb:\nlower:\n"), 4);
    // The three bolded leads with a colon or dash count; "**a**:" and a bold word with nothing
    // after it do not.
    EXPECT_EQ(count(boldLeadRegex(), "**Term:** x\n- **Speed** \u2014 fast\n1. **Cost**: low\n**a**: no\n**Bold** alone"), 3);
    // "within summary" is rejected because "in" there is part of a longer word.
    EXPECT_EQ(count(conclusionRegex(), "in conclusion, in summary. within summary"), 2);
}

// The list sizes and positions are fixed, because the count tests below read results by index.
TEST(StyleText, ListsAreExactlyAsWritten) {
    EXPECT_EQ(abbreviations().size(), 21u);
    ASSERT_EQ(tellWordRegexes().size(), 64u);
    ASSERT_EQ(hedgeRegexes().size(), 18u);
    ASSERT_EQ(tellPhraseUnits().size(), 46u);
    ASSERT_EQ(transitionUnits().size(), 15u);
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(tellWords()[i], tellWordRegexes()[i].word);
    for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(hedges()[i], hedgeRegexes()[i].word);
    EXPECT_EQ(tellWordRegexes().front().word, "delve");
    EXPECT_EQ(tellWordRegexes().back().word, "revolutionize");
    EXPECT_EQ(hedgeRegexes()[7].word, "tend to");
    EXPECT_EQ(tellPhraseUnits()[9].phrase, "ultimately,");
    EXPECT_EQ(tellPhraseUnits().back().phrase, "great question.");
    EXPECT_EQ(transitionUnits()[8].phrase, "on the other hand");
    // Straight quotes, the left double quote and '(' qualify as leading marks; the em dash, left
    // single quote and '[' do not.
    for (char16_t q : {u'"', u'\'', u'\u201C', u'('}) EXPECT_TRUE(isLeadingQuoteUnit(q));
    for (char16_t q : {u'\u2014', u'\u2018', u'['}) EXPECT_FALSE(isLeadingQuoteUnit(q));
    // Every entry starts and ends with a word character (the one-pass count relies on it
    // only for speed; the differential test checks its results against the patterns).
    for (const auto* list : {&tellWordRegexes(), &hedgeRegexes()})
        for (const auto& e : *list) EXPECT_EQ(countMatches(*e.pattern, Common::toUtf16(e.word)), 1) << e.word;
}

TEST(StyleText, ListMatchingRules) {
    const auto words = tellWordCounts(u"robust robustness cutting-edge un-robust");
    EXPECT_EQ(words[9], 2);   // robust: alone and after a hyphen, not inside robustness
    EXPECT_EQ(words[37], 1);  // cutting-edge
    // Phrases are plain code-unit sequences: no boundary test, straight apostrophe only.
    const auto phrases = tellPhraseCounts(u"as an aid. in today\u2019s world, in today's world");
    EXPECT_EQ(phrases[22], 1);  // "as an ai" inside "as an aid"
    EXPECT_EQ(phrases[0], 1);   // only the straight-apostrophe "in today's"
}

TEST(StyleText, RatesAndSpread) {
    EXPECT_EQ(perThousand(3, 0), 0.0);
    // 1 of 3 words gives 333.33 per thousand, rounded to one decimal as 333.3; zero words gives 0
    // rather than a division by zero.
    EXPECT_EQ(perThousand(1, 3), 333.3);
    EXPECT_EQ(perThousand(1, 8), 125.0);
    EXPECT_EQ(perThousand(0, 8), 0.0);
    EXPECT_EQ(populationStdev({5, 5, 5}), 0.0);
    // Mean 5, squared deviations sum to 32, 32 / 8 = 4, root 2; an empty list gives 0.
    EXPECT_EQ(populationStdev({2, 4, 4, 4, 5, 5, 7, 9}), 2.0);
    EXPECT_EQ(populationStdev({}), 0.0);
    // Exact binary ties round to the even digit: 0.125 goes down to 0.12 and 0.375 goes up to
    // 0.38; the sign of negative zero and infinities pass through.
    EXPECT_EQ(roundedTo(0.125, 2), 0.12);
    EXPECT_EQ(roundedTo(0.375, 2), 0.38);
    EXPECT_TRUE(std::signbit(roundedTo(-0.04, 1)));
    EXPECT_TRUE(std::isinf(roundedTo(INFINITY, 1)));
}

TEST(StyleText, LowercaseIsLocaleIndependent) {
    // The root mapping: dotted capital I becomes i + U+0307 and plain I becomes i, whatever the locale.
    EXPECT_EQ(StyleUnits::lowercase(u"I\u0130\u03A3A"), u"ii\u0307\u03C3a");
    // Empty input maps to empty output.
    EXPECT_EQ(StyleUnits::lowercase(u""), u"");
}
