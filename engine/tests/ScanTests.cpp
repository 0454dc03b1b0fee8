/*
 * Exercises the scanner through find, which takes UTF-8 text and returns one finding per flagged
 * scalar with its position, kind, flag, default action and replacement. actionFor and toFinding
 * are tested on hand-built hits to show how the enabled flag set picks the action. clean is used
 * to show that options change nothing but that action. Most texts are written as UTF-32 literals
 * and passed through u8, so each case can name its scalars directly.
 */
#include <gtest/gtest.h>

#include "EngineTestUtil.h"
#include "engine/Engine.h"  // the umbrella must compile on its own

using namespace ParvelleEngine;
using EngineTest::u8;

TEST(Scan, NothingToFind) {
    EXPECT_TRUE(find("").empty());
    EXPECT_TRUE(find("The quick brown fox jumps over the lazy dog.\nTabs\tand CR LF\r\n are fine.").empty());
}

TEST(Scan, Positions) {
    struct Case {
        const char* what;
        std::u32string text;
        std::vector<std::array<std::int64_t, 3>> positions;  // index, line, col
    };
    const std::vector<Case> cases{
        {"after LF", U"a\nb\u200B", {{3, 2, 2}}},
        {"CR does not start a line", U"a\r\n\u200B", {{3, 2, 1}}},
        {"line separator is a finding, no line", U"a\u2028\u200B", {{1, 1, 2}, {2, 1, 3}}},
        {"supplementary is one scalar", U"\U0001F600\u200B", {{1, 1, 2}}},
        {"next line does not start a line", U"\u0085\u200B", {{0, 1, 1}, {1, 1, 2}}},
        {"first character", U"\u200Bx\n\n\u200B", {{0, 1, 1}, {4, 3, 1}}},
    };
    for (const auto& t : cases) {
        const auto findings = find(u8(t.text));
        ASSERT_EQ(findings.size(), t.positions.size()) << t.what;
        for (std::size_t i = 0; i < findings.size(); ++i) {
            EXPECT_EQ(findings[i].index, t.positions[i][0]) << t.what;
            EXPECT_EQ(findings[i].line, t.positions[i][1]) << t.what;
            EXPECT_EQ(findings[i].col, t.positions[i][2]) << t.what;
        }
    }
}

TEST(Scan, FindReportsDefaultActions) {
    struct Case {
        const char* what;
        std::u32string text;
        std::size_t at;  // which finding
        Kind kind;
        Flag flag;
        Action action;
        std::optional<std::string> replacement;
    };
    const std::vector<Case> cases{
        {"no-break space", U"a\u00A0b", 0, Kind::space, Flag::spaces, Action::foundNotTargeted, " "},
        {"zwj in emoji", U"\U0001F468\u200D\U0001F469", 0, Kind::glue, Flag::aggressive, Action::keptLoadBearing, {}},
        {"zwj in Latin", U"a\u200Db", 0, Kind::glue, Flag::default_, Action::removed, {}},
        {"lrm in Latin", U"a\u200Eb", 0, Kind::bidiMark, Flag::default_, Action::removed, {}},
        {"lrm in Hebrew", U"\u05D0\u200E\u05D1", 0, Kind::bidiMark, Flag::bidi, Action::keptLoadBearing, {}},
        // The scan judges the joiner by the zero-width space before it.
        {"zwj after zwsp", U"\U0001F468\u200B\u200D\U0001F469", 1, Kind::glue, Flag::default_, Action::removed, {}},
        {"confusable", U"p\u0430ypal", 0, Kind::confusable, Flag::confusables, Action::foundNotTargeted, "a"},
        {"gutter", U"\u2502 q", 0, Kind::gutter, Flag::gutters, Action::foundNotTargeted, {}},
    };
    for (const auto& t : cases) {
        const auto findings = find(u8(t.text));
        ASSERT_GT(findings.size(), t.at) << t.what;
        const auto& f = findings[t.at];
        EXPECT_EQ(f.kind, t.kind) << t.what;
        EXPECT_EQ(f.flag, t.flag) << t.what;
        EXPECT_EQ(f.action, t.action) << t.what;
        EXPECT_EQ(f.replacement, t.replacement) << t.what;
    }
    // The literal is split so that b is not read as a further hex digit of the \xA0 escape.
    const auto nbsp = find("a\xC2\xA0" "b");
    EXPECT_EQ(nbsp[0].name, "NO-BREAK SPACE");
    EXPECT_EQ(nbsp[0].cp, 0xA0u);
}

TEST(Scan, ActionFor) {
    // Hits are built directly so actionFor can be checked without a scan. A glue hit under the
    // aggressive flag is kept by default and removed once aggressive is enabled too.
    ScanHit glue{0, 1, 1, 0x200D, Kind::glue, Flag::aggressive, ""};
    EXPECT_EQ(actionFor(glue, defaultEnabledFlags()), Action::keptLoadBearing);
    EXPECT_EQ(actionFor(glue, FlagSet{Flag::default_, Flag::aggressive}), Action::removed);
    ScanHit mark{0, 1, 1, 0x200F, Kind::bidiMark, Flag::bidi, ""};
    EXPECT_EQ(actionFor(mark, defaultEnabledFlags()), Action::keptLoadBearing);
    ScanHit space{0, 1, 1, 0xA0, Kind::space, Flag::spaces, " "};
    EXPECT_EQ(actionFor(space, defaultEnabledFlags()), Action::foundNotTargeted);
    // Under CleanOptions::max the same no-break space is replaced rather than only reported, and a
    // gutter hit is removed.
    EXPECT_EQ(actionFor(space, enabledFlags(CleanOptions::max())), Action::replaced);
    ScanHit gutter{0, 1, 1, 0x2502, Kind::gutter, Flag::gutters, ""};
    EXPECT_EQ(actionFor(gutter, enabledFlags(CleanOptions::max())), Action::removed);

    const auto f = toFinding(space, defaultEnabledFlags());
    EXPECT_EQ(f.replacement, " ");  // kept whatever the action
    EXPECT_EQ(toFinding(glue, defaultEnabledFlags()).replacement, std::nullopt);
}

TEST(Scan, OptionsChangeOnlyTheAction) {
    const std::string text = "a\xC2\xA0" "b";
    const auto max = clean(text, CleanOptions::max()).findings;
    const auto none = clean(text, CleanOptions::none()).findings;
    ASSERT_EQ(max.size(), 1u);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(max[0].action, Action::replaced);
    EXPECT_EQ(none[0].action, Action::foundNotTargeted);
    // Copying the CleanOptions::none finding and setting only its action must make it equal to the
    // max finding, so every other field is independent of the options.
    Finding sameAction = none[0];
    sameAction.action = Action::replaced;
    EXPECT_EQ(sameAction, max[0]);
}

TEST(Scan, BadUtf8BecomesReplacementCharacter) {
    // Ill-formed bytes are one U+FFFD each and count as one scalar.
    const std::string text = "a\xFF\xC0\x80" "b\xE2\x80\x8B" "c\xF0\x9F" "d\xE2\x80";
    // The truncated sequences after c and d also decode to U+FFFD but produce no findings, so the
    // zero-width space is the only finding. The overlong C0 80 pair counts as two replacement
    // characters, not one.
    const auto findings = find(text);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].cp, 0x200Bu);
    EXPECT_EQ(findings[0].index, 5);  // a, FFFD, FFFD, FFFD, b
    EXPECT_EQ(findings[0].col, 6);
}
