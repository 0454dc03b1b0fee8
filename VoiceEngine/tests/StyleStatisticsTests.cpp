/*
 * Checks the VoiceStats text helpers and the style vector built from them against small
 * hand-worked texts. normalise strips reasoning blocks and image placeholders. sentences and words
 * split the normalised text, and styleVector turns the pieces into counts, per-sentence shares and
 * per-word rates. VoiceStyleVector can also be read by snake_case key.
 */
#include <gtest/gtest.h>

#include "VoiceEngine/StyleStatistics.h"

using namespace VoiceEngine;
using Strings = std::vector<std::string>;

// An image placeholder goes away together with adjacent whitespace, so "see [Image] now" keeps one
// space. A think block, matched without regard to case, leaves the spaces around it, as the two
// spaces in "a  b c" show. An unclosed <think> is kept. An ideographic space counts as whitespace,
// and the result is trimmed.
TEST(VoiceStatsNormalise, RemovesReasoningBlocksAndImagePlaceholders) {
    EXPECT_EQ(VoiceStats::normalise("[Image: chart]   Hello there."), "Hello there.");
    EXPECT_EQ(VoiceStats::normalise("see [Image] now"), "see now");
    EXPECT_EQ(VoiceStats::normalise("<THINK>plan</think> ok"), "ok");
    EXPECT_EQ(VoiceStats::normalise("a <think>x</think> b <think>y</THINK>c"), "a  b c");
    EXPECT_EQ(VoiceStats::normalise("<think>never closed"), "<think>never closed");
    EXPECT_EQ(VoiceStats::normalise(" \u3000 "), "");
}

// A sentence ends after a run of ., ? or ! that is followed by whitespace, or at a line feed. So
// "3.14" stays whole, "wait..." keeps all three dots, and blank lines or all-space input give no
// sentences.
TEST(VoiceStatsSentences, SplitsAfterTerminalsAndAtLineFeeds) {
    struct Case {
        std::string text;
        Strings sentences;
    };
    const Case cases[] = {
        {"Hello world. how are you? Fine!", {"Hello world.", "how are you?", "Fine!"}},
        {"e.g. this works", {"e.g.", "this works"}},
        {"3.14 is pi", {"3.14 is pi"}},
        {"first line\nsecond line", {"first line", "second line"}},
        {"a.\n\n\nb", {"a.", "b"}},
        {"  \n\n ", {}},
        {"", {}},
        {"wait...   what", {"wait...", "what"}},
    };
    for (const auto& c : cases) EXPECT_EQ(VoiceStats::sentences(c.text), c.sentences) << c.text;
}

// A word is a run of ASCII letters and apostrophes, straight or U+2019, that does not start with
// an apostrophe. Digits, hyphens and non-ASCII letters end a word: "naïve" gives "na" and "ve",
// and "'quoted'" gives "quoted'".
TEST(VoiceStatsWords, AsciiLettersAndApostrophesOnly) {
    EXPECT_EQ(VoiceStats::words("don't stop"), (Strings{"don't", "stop"}));
    EXPECT_EQ(VoiceStats::words("e-mail 3rd na\u00EFve"), (Strings{"e", "mail", "rd", "na", "ve"}));
    EXPECT_EQ(VoiceStats::words("'quoted'"), (Strings{"quoted'"}));
    EXPECT_EQ(VoiceStats::words("it\u2019s"), (Strings{"it\u2019s"}));
    EXPECT_TRUE(VoiceStats::words("").empty());
}

// Sentence lengths are 2, 3 and 1 words: the mean is 2, the median is 2, and the sample deviation
// is sqrt((0+1+1)/2) = 1. One sentence of three starts lowercase ("how"), one ends in ?, and one
// ends in !, so each share is 1/3.
TEST(VoiceStatsStyleVector, WorkedExampleOfThreeSentences) {
    const auto v = VoiceStats::styleVector("Hello world. how are you? Fine!");
    EXPECT_EQ(v.nSentences, 3);
    EXPECT_EQ(v.nWords, 6);
    EXPECT_DOUBLE_EQ(v.meanSentenceLen, 2);
    EXPECT_DOUBLE_EQ(v.medianSentenceLen, 2);
    EXPECT_DOUBLE_EQ(v.sdSentenceLen, 1);
    EXPECT_DOUBLE_EQ(v.lowerStartShare, 1.0 / 3);
    EXPECT_DOUBLE_EQ(v.questionRate, 1.0 / 3);
    EXPECT_DOUBLE_EQ(v.exclamRate, 1.0 / 3);
}

// A text with nothing left after normalise gives the default, all-zero vector.
TEST(VoiceStatsStyleVector, EmptyAndReasoningOnlyTextsAreAllZero) {
    EXPECT_EQ(VoiceStats::styleVector(""), VoiceStyleVector{});
    EXPECT_EQ(VoiceStats::styleVector("<THINK>plan</think>"), VoiceStyleVector{});
    EXPECT_EQ(VoiceStats::styleVector("  \n\t "), VoiceStyleVector{});
}

// One sentence gives a deviation of 0, the single-value guard. Lengths 2 and 4 give a median of
// (2+4)/2 = 3. "123 456." has no words but still counts as one sentence of length 2, so sentence
// length counts tokens and not words, while per-word measures stay 0.
TEST(VoiceStatsStyleVector, SentenceShapes) {
    const auto one = VoiceStats::styleVector("just one sentence here");
    EXPECT_DOUBLE_EQ(one.sdSentenceLen, 0);
    EXPECT_DOUBLE_EQ(one.medianSentenceLen, 4);
    const auto two = VoiceStats::styleVector("a b. c d e f.");
    EXPECT_DOUBLE_EQ(two.medianSentenceLen, 3);
    // No words: sentence measures set, per-word rates zero.
    const auto digits = VoiceStats::styleVector("123 456.");
    EXPECT_EQ(digits.nSentences, 1);
    EXPECT_EQ(digits.nWords, 0);
    EXPECT_DOUBLE_EQ(digits.meanSentenceLen, 2);
    EXPECT_DOUBLE_EQ(digits.commaRate, 0);
    EXPECT_DOUBLE_EQ(digits.avgWordLen, 0);
    EXPECT_DOUBLE_EQ(digits.droppedApostropheRate, 0);
}

TEST(VoiceStatsStyleVector, Contractions) {
    struct Case {
        std::string text;
        double rate, straight, curly, dropped;
    };
    const Case cases[] = {
        {"DON'T", 1000, 1000, 0, 0},
        {"it\u2019s", 1000, 0, 1000, 0},
        {"ma'am", 0, 0, 0, 0},
        {"rock'n'roll", 0, 0, 0, 0},
        {"dont", 0, 0, 0, 1000},
        {"I'm here now you'll see", 400, 400, 0, 0},
        {"x'y\u2019s", 1000, 1000, 1000, 0},  // both apostrophes: counted in both
    };
    for (const auto& c : cases) {
        const auto v = VoiceStats::styleVector(c.text);
        EXPECT_DOUBLE_EQ(v.contractionRate, c.rate) << c.text;
        EXPECT_DOUBLE_EQ(v.contractionRateStraight, c.straight) << c.text;
        EXPECT_DOUBLE_EQ(v.contractionRateCurly, c.curly) << c.text;
        EXPECT_DOUBLE_EQ(v.droppedApostropheRate, c.dropped) << c.text;
    }
}

// Dashes and commas are per 100 words. In "a - b", one spaced dash over 2 words gives 50, and the
// hyphen in "a-b" is not a connector. Three commas over 4 words give 75. avgWordLen for "ab cdef"
// is (2+4)/2 = 3. An arrow at the very end still counts.
TEST(VoiceStatsStyleVector, Punctuation) {
    EXPECT_DOUBLE_EQ(VoiceStats::styleVector("a - b").dashConnectorRate, 50);
    EXPECT_DOUBLE_EQ(VoiceStats::styleVector("a-b").dashConnectorRate, 0);
    EXPECT_EQ(VoiceStats::styleVector("a\u2014b\u2014c").emDashCount, 2);
    EXPECT_EQ(VoiceStats::styleVector("x -> y ->").arrowCount, 2);
    EXPECT_DOUBLE_EQ(VoiceStats::styleVector("a, b, c, d").commaRate, 75);
    EXPECT_DOUBLE_EQ(VoiceStats::styleVector("ab cdef").avgWordLen, 3);
}

// Only sentences whose first character is a letter enter the share. In the first text, the quoted
// and digit starts drop out, leaving "lower." and "Upper.", so the share is 1/2. A non-ASCII
// lowercase letter such as é counts. With no letter starts the share is 0.
TEST(VoiceStatsStyleVector, LowerStartCountsOnlyLetterStarts) {
    EXPECT_DOUBLE_EQ(VoiceStats::styleVector("\u201Cquoted start. 2 apples. lower. Upper.").lowerStartShare, 0.5);
    EXPECT_DOUBLE_EQ(VoiceStats::styleVector("\u00E9t\u00E9 ici").lowerStartShare, 1);
    EXPECT_DOUBLE_EQ(VoiceStats::styleVector("2 things").lowerStartShare, 0);
}

// There are 17 keys. A known key returns its field as a double, and an unknown key returns
// nullopt.
TEST(VoiceStyleVector, SubscriptByKey) {
    VoiceStyleVector v;
    v.nWords = 7;
    v.commaRate = 1.5;
    v.arrowCount = 2;
    EXPECT_EQ(VoiceStyleVector::keys().size(), 17u);
    EXPECT_EQ(v["n_words"], 7.0);
    EXPECT_EQ(v["comma_rate"], 1.5);
    EXPECT_EQ(v["arrow_count"], 2.0);
    EXPECT_EQ(v["nope"], std::nullopt);
}
