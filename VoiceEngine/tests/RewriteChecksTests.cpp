/*
 * Tests the rewrite checks that judge a model reply against its draft. It covers cleaning the
 * reply, counting kept facts and spans, the word-length band, the clean-text test, and picking the
 * best of several candidates. check returns one record whose flags all feed ok. pickBest returns
 * the chosen candidate's index, text and check record.
 */
#include <gtest/gtest.h>

#include "VoiceEngine/RewriteChecks.h"

using namespace VoiceEngine;
using Strings = std::vector<std::string>;

TEST(VoiceVerify, CleanReply) {
    struct Case {
        std::string reply, cleaned;
    };
    // A preamble line is dropped only when a blank line follows it. One layer of double or curly
    // quotes is removed, single quotes stay, and an unclosed lowercase think block runs to the
    // first blank line.
    const Case cases[] = {
        {"<think>plan</think>\n\"Ship it today.\"", "Ship it today."},
        {"Sure, here it is:\n\nHello", "Hello"},
        {"Sure, here it is:\nHello\nthere", "Sure, here it is:\nHello\nthere"},
        {"'It's fine'", "'It's fine'"},
        {"\"'wrapped twice'\"", "'wrapped twice'"},
        {"\"", "\""},
        {"<think>never closed\nstill thinking\n\nThe answer.", "The answer."},
        {"<THINK>never closed\n\nThe answer.", "<THINK>never closed\n\nThe answer."},
        {"<THINK>closed</think> Done", "Done"},
        {"\u201CCurly.\u201D", "Curly."},
        {"  plain  ", "plain"},
        {"Here's the rewrite\n \nline one\nline two", "line one\nline two"},
        {"", ""},
    };
    // The raw reply is streamed with each failure.
    for (const auto& c : cases) EXPECT_EQ(VoiceVerify::cleanReply(c.reply), c.cleaned) << c.reply;
}

TEST(VoiceVerify, CheckCountsFactsSpansLengthAndStructure) {
    const std::string draft = "Hi Anna, we ship 3 files on Friday.";
    // "3 files" matches "three files" and "Friday" is found, but "v2" is not, giving 2 of 3. The
    // titled name is also absent. The draft has 7 words and the reply 8.
    const auto c = VoiceVerify::check(draft, "Hi Anna, three files go out Friday, fine.", {"3 files", "Friday", "v2"},
                                      {"Anna", "Dr. Smith"});
    EXPECT_EQ(c.factsKept, 2);
    EXPECT_EQ(c.factsTotal, 3);
    EXPECT_EQ(c.factsMissing, (Strings{"v2"}));
    EXPECT_EQ(c.spansKept, 1);
    EXPECT_EQ(c.spansMissing, (Strings{"Dr. Smith"}));
    EXPECT_EQ(c.draftWords, 7);
    EXPECT_EQ(c.nWords, 8);
    EXPECT_TRUE(c.lengthOK);
    EXPECT_TRUE(c.cleanOK);
    EXPECT_TRUE(c.structureOK);
    // Length, cleanliness and structure all pass, yet the missing fact and span make ok false;
    // misses counts both.
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.misses(), 2);
}

TEST(VoiceVerify, LengthBandEdges) {
    // An empty draft gives a ratio of 0 and fails the length check rather than dividing by zero.
    EXPECT_FALSE(VoiceVerify::check("", "anything", {}, {}).lengthOK);
    EXPECT_DOUBLE_EQ(VoiceVerify::check("", "anything", {}, {}).lengthRatio, 0);
    // With 4 draft words, ratios 0.5 and 1.5 pass and 0.25 fails under the default band; a band
    // starting at 0.25 accepts it.
    EXPECT_TRUE(VoiceVerify::check("a b c d", "a b", {}, {}).lengthOK);
    EXPECT_TRUE(VoiceVerify::check("a b c d", "a b c d e f", {}, {}).lengthOK);
    EXPECT_FALSE(VoiceVerify::check("a b c d", "a", {}, {}).lengthOK);
    EXPECT_TRUE(VoiceVerify::check("a b c d", "a", {}, {}, VoiceVerify::Band{0.25, 1}).lengthOK);
    // Words inside the think block are removed before counting, leaving 0.
    const auto think = VoiceVerify::check("a b", "<think>a b c</think>", {}, {});
    EXPECT_EQ(think.nWords, 0);
    EXPECT_TRUE(think.structureOK);  // the skeleton reads the rewrite as given: one paragraph
    // The image tag is not counted as words.
    EXPECT_EQ(VoiceVerify::check("a b", "[Image: x] a b", {}, {}).nWords, 2);
}

TEST(VoiceVerify, FactsAndSpansEdges) {
    EXPECT_TRUE(VoiceVerify::factKept("we need three files", "3 files"));
    EXPECT_TRUE(VoiceVerify::factKept("anything", ""));
    // With a word splitter that returns nothing, even an identical fact is not found.
    EXPECT_FALSE(VoiceVerify::factKept("3 files", "3 files", [](const std::string&) { return Strings{}; }));
    EXPECT_TRUE(VoiceVerify::factKept("he said \"ship it\" ok", "\"ship it\""));
    EXPECT_TRUE(VoiceVerify::factKept("he said ship it ok", "\"ship it\""));  // spaces stand for the quotes
    EXPECT_FALSE(VoiceVerify::factKept("we will ship it", "\"ship it\""));   // nothing after the last word
    // The span match ignores the period but keeps case and word order.
    EXPECT_TRUE(VoiceVerify::spanKept("Dr Smith, thanks", "Dr. Smith"));
    EXPECT_FALSE(VoiceVerify::spanKept("dr smith", "Dr. Smith"));
    EXPECT_FALSE(VoiceVerify::spanKept("Smith, Dr", "Dr. Smith"));
    // A span made only of punctuation counts as kept, even in empty text.
    EXPECT_TRUE(VoiceVerify::spanKept("", "..."));
    // Checks for a contiguous run of words; an empty run is found in an empty list.
    EXPECT_TRUE(VoiceVerify::contains({"a", "b", "c"}, {"b", "c"}));
    EXPECT_FALSE(VoiceVerify::contains({"a", "b"}, {"a", "b", "c"}));
    EXPECT_TRUE(VoiceVerify::contains({}, {}));
}

TEST(VoiceVerify, CleanCheckUsesSpacesAndPunct) {
    EXPECT_TRUE(VoiceVerify::cleanOK("Plain text, nothing odd."));
    EXPECT_FALSE(VoiceVerify::cleanOK("odd\u00A0space"));
    EXPECT_FALSE(VoiceVerify::cleanOK("curly \u201Cquotes\u201D"));
    // A failed clean check alone is enough to make ok false.
    const auto c = VoiceVerify::check("say it", "say\u00A0it", {}, {});
    EXPECT_FALSE(c.cleanOK);
    EXPECT_FALSE(c.ok);
}

TEST(VoiceVerify, PickBest) {
    EXPECT_EQ(VoiceVerify::pickBest("a b", {}, {}, {}), std::nullopt);
    // Against 4 draft words the ratios are 0.25, 1.25, 1 and 1; the last ratio-1 candidate comes
    // later, so index 2 wins.
    const auto best = VoiceVerify::pickBest("a b c d", {"a", "a b c d e", "a b c e", "w x y z"}, {}, {});
    ASSERT_TRUE(best);
    EXPECT_EQ(best->index, 2);  // ratio 1 beats 1.25; ties keep the earlier one
    EXPECT_EQ(best->text, "a b c e");
    // The later candidate wins because it keeps the fact "v2".
    const auto facts = VoiceVerify::pickBest("ship v2 now", {"ship now please", "ship v2 today"}, {"v2"}, {});
    EXPECT_EQ(facts->index, 1);
    EXPECT_TRUE(facts->check.ok);
}

TEST(VoiceVerify, BadInput) {
    const auto blank = VoiceVerify::check("   ", " \n ", {"x"}, {"Anna"});
    EXPECT_FALSE(blank.ok);
    EXPECT_EQ(VoiceVerify::cleanReply(" \n\t "), "");
    // 1 MiB of seven-letter words separated by spaces, checked against itself with a matching
    // fact, must still pass.
    std::string big(1 << 20, 'a');
    for (std::size_t i = 7; i < big.size(); i += 8) big[i] = ' ';
    const auto c = VoiceVerify::check(big, big, {"aaaaaaa"}, {});
    EXPECT_TRUE(c.ok);
}
