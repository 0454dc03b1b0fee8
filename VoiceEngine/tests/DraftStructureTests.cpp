#include <gtest/gtest.h>

#include "VoiceEngine/DraftStructure.h"

using namespace VoiceEngine;
using Strings = std::vector<std::string>;

TEST(VoiceStructure, SkeletonsOfDrafts) {
    struct Case {
        std::string draft;
        Strings skeleton;
        bool structured;
    };
    const Case cases[] = {
        {"Just one line of prose.", {"p"}, false},
        {"Hi Sam\n", {"h0"}, true},
        {"Dear Sam,\n\nThanks for this.", {"p", "p"}, true},
        {"# Title", {"h1"}, true},
        {"####### Seven", {"p"}, false},
        {"#Title", {"p"}, false},
        {"#   ", {"h1"}, true},
        {" # indented", {"p"}, false},
        {">quoted", {"p"}, false},
        {"-item", {"p"}, false},
        {"- ", {"ibullet"}, true},
        {"A. Smith called.", {"inumber"}, true},
        {"1. one\n2. two", {"inumber", "inumber"}, true},
        {"- a\n  more of a\nnot indented", {"ibullet", "p"}, true},
        {"> a\n> b\nplain", {"q", "p"}, true},
        {"\u2022 dot\n* star\n+ plus", {"ibullet", "ibullet", "ibullet"}, true},
        {"## Plan\n\n- one\n- two", {"h2", "ibullet", "ibullet"}, true},
        {"", {}, false},
        {"\n\n  \n", {}, false},
        {"Title here\n\nBody text follows.\nStill body.", {"h0", "p"}, true},
        {"One two three four five six seven eight nine\n\nBody.", {"p", "p"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoiceStructure::skeleton(c.draft), c.skeleton) << c.draft;
        EXPECT_EQ(VoiceStructure::isStructured(c.draft), c.structured) << c.draft;
    }
}

TEST(VoiceStructure, BlockFields) {
    const auto items = VoiceStructure::blocks("1. one\n2. two");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].prefix, "1. ");
    EXPECT_EQ(items[0].number, 1);
    EXPECT_EQ(items[1].number, 2);
    EXPECT_FALSE(items[1].blankBefore);

    const auto letter = VoiceStructure::blocks("A. Smith called.");
    EXPECT_EQ(letter[0].marker, VoiceMarkerClass::number);
    EXPECT_EQ(letter[0].number, std::nullopt);
    EXPECT_EQ(letter[0].prefix, "A. ");
    EXPECT_EQ(letter[0].text, "Smith called.");

    const auto heading = VoiceStructure::blocks("##\tPlan ahead  ");
    EXPECT_EQ(heading[0].prefix, "##\t");
    EXPECT_EQ(heading[0].text, "Plan ahead");
    EXPECT_EQ(heading[0].level, 2);

    const auto joined = VoiceStructure::blocks("- a\n\tmore\n> q1\n> q2");
    EXPECT_EQ(joined[0].text, "a more");
    EXPECT_EQ(joined[1].text, "q1 q2");
    EXPECT_EQ(joined[1].prefix, "> ");

    const auto paras = VoiceStructure::blocks("\n\nFirst line\nsecond line.\n\n\n\nNext.");
    ASSERT_EQ(paras.size(), 2u);
    EXPECT_FALSE(paras[0].blankBefore);
    EXPECT_EQ(paras[0].text, "First line second line.");
    EXPECT_TRUE(paras[1].blankBefore);

    EXPECT_EQ(VoiceStructure::blocks("a\r\nb\rc\n\nd"), VoiceStructure::blocks("a\nb\nc\n\nd"));
}

TEST(VoiceStructure, MarkerNumbers) {
    EXPECT_EQ(VoiceStructure::markerNumber("12."), 12);
    EXPECT_EQ(VoiceStructure::markerNumber("007)"), 7);
    EXPECT_EQ(VoiceStructure::markerNumber("a."), std::nullopt);
    EXPECT_EQ(VoiceStructure::markerNumber("-"), std::nullopt);
    EXPECT_EQ(VoiceStructure::markerNumber("9223372036854775807."), INT64_MAX);
    EXPECT_EQ(VoiceStructure::markerNumber("9223372036854775808."), std::nullopt);
    const auto huge = VoiceStructure::blocks("99999999999999999999. big");
    EXPECT_EQ(huge[0].marker, VoiceMarkerClass::number);
    EXPECT_EQ(huge[0].number, std::nullopt);
}

TEST(VoiceStructure, CountsAndPhrases) {
    EXPECT_EQ(VoiceStructure::countPhrase({1, 0, 0, 0}), "1 paragraph");
    EXPECT_EQ(VoiceStructure::countPhrase({2, 3, 1, 0}), "2 paragraphs, 3 list items and 1 heading");
    EXPECT_EQ(VoiceStructure::countPhrase({0, 1, 0, 2}), "1 list item and 2 quotes");
    EXPECT_EQ(VoiceStructure::countPhrase({}), "");
    const auto c = VoiceStructure::counts(Strings{"h0", "ibullet", "zzz", "q", "p"});
    EXPECT_EQ(c, (VoiceBlockCounts{2, 1, 1, 1}));
    EXPECT_EQ(c.total(), 5);
    EXPECT_EQ(VoiceStructure::counts(VoiceStructure::blocks("# H\n\n- a\n- b\n\ntext\n> q")), (VoiceBlockCounts{1, 2, 1, 1}));
}

TEST(VoiceStructure, Assemble) {
    const auto b = VoiceStructure::blocks("## Plan\n\n- one\n- two");
    EXPECT_EQ(VoiceStructure::assemble(b, {"New plan", "first", "second"}), "## New plan\n\n- first\n- second");
    try {
        VoiceStructure::assemble(b, {"x", "y"});
        FAIL() << "expected a mismatch";
    } catch (const VoiceStructureError& e) {
        EXPECT_EQ(e.kind(), VoiceStructureError::Case::textPerBlock);
    }
    EXPECT_EQ(VoiceStructure::assemble({}, {}), "");
}

TEST(VoiceStructure, BadInput) {
    // Whitespace only, a lone URL and a 1 MiB draft: results, never a crash.
    EXPECT_TRUE(VoiceStructure::blocks(" \t\n \u3000").empty());
    EXPECT_EQ(VoiceStructure::skeleton("https://example.com/a"), (Strings{"p"}));
    std::string big;
    while (big.size() < (1u << 20)) big += "- item with words\n  continued\n\n";
    const auto blocks = VoiceStructure::blocks(big);
    EXPECT_GT(blocks.size(), 30000u);
    EXPECT_EQ(blocks[0].text, "item with words continued");
}
