/*
 * Checks VoiceSpans::extract against a table of drafts, each paired with the exact spans it must
 * return, then calls the firstLine and isPlausible helpers directly. The expected values show
 * salutations taken only from the first non-blank line, "Name," and "Title Name:" addresses, and
 * @-mentions, whose repeats that differ only in case collapse to the first spelling.
 */
#include <gtest/gtest.h>

#include "VoiceEngine/NameSpans.h"

using namespace VoiceEngine;
using Strings = std::vector<std::string>;

TEST(VoiceSpans, SalutationsAddressesAndMentions) {
    struct Case {
        std::string draft;
        Strings spans;
    };
    // Empty span lists mark drafts that must yield nothing: a bare greeting, "Thanks John", a
    // salutation below the first line, a three-word name and an e-mail address.
    const Case cases[] = {
        {"Hi Anna,\nthe build is green.", {"Anna"}},
        {"Good morning Anna! Ready?", {"Anna"}},
        {"Hi Dr. Smith, quick one.", {"Dr. Smith"}},
        {"Good morning,\nall set.", {}},
        {"Hi there,\nall set.", {"there"}},
        {"Hey team, standup moved.", {"team"}},
        {"Anna, can you look?", {"Anna"}},
        {"Dr Smith: results attached.", {"Dr Smith"}},
        {"dr Smith: results attached.", {"dr Smith"}},
        {"Dr. Smith, results attached.", {}},
        {"Thanks John, that works.", {}},
        {"\n\n  \nHi Anna\nrest", {"Anna"}},
        {"Hi Anna Maria Smith, hello", {}},
        {"Status update\nHi Anna, later line", {}},
        {"ping @anna and @Anna and @bob", {"anna", "bob"}},
        {"mail me at me@example.com", {}},
        {"Hi Anna, cc @anna", {"Anna"}},
        {"x@Anna y.@bob _@carl (@dave)", {"dave"}},
        {"", {}},
        {"   \n\t", {}},
    };
    // The draft is streamed into the failure message so a mismatch names its case.
    for (const auto& c : cases) EXPECT_EQ(VoiceSpans::extract(c.draft), c.spans) << c.draft;
}

TEST(VoiceSpans, Helpers) {
    // Blank and whitespace-only lines are skipped, but the returned line keeps its own leading and
    // trailing spaces; all-blank input gives "".
    EXPECT_EQ(VoiceSpans::firstLine("\n \n  Hi Anna  \nnext"), "  Hi Anna  ");
    EXPECT_EQ(VoiceSpans::firstLine(" \n\t"), "");
    EXPECT_TRUE(VoiceSpans::isPlausible("Dr. Smith"));
    EXPECT_FALSE(VoiceSpans::isPlausible("Thanks John"));
    EXPECT_FALSE(VoiceSpans::isPlausible("Morning."));
    EXPECT_FALSE(VoiceSpans::isPlausible("a b c d"));
    EXPECT_FALSE(VoiceSpans::isPlausible("  "));
}
