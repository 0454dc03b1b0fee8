/*
 * Checks the engine's code point range tables and the predicates built on them. Each RangeSet is
 * first checked to be sorted, non-overlapping closed ranges, and then inRanges is compared with a
 * plain linear scan over every code point. Further tests fix the range counts, sample memberships,
 * the glue set as a union of smaller sets, the punctuation map and its findPunct shortcut, and the
 * joining-script and letter-block enumerations with their raw strings. The two anonymous helpers
 * serve only the linear-scan comparison.
 */
#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "engine/CodePointSets.h"
#include "engine/UnicodeData.h"

using namespace ParvelleEngine;
namespace LT = ParvelleEngine::LiteralTables;

namespace {

// Returns true when every range is non-empty (lower <= upper) and starts strictly after the
// previous one ends; this is the order the binary search inside inRanges relies on.
bool sortedAndDisjoint(RangeSet set) {
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set[i].lower > set[i].upper) return false;
        // The comparison is <=, so a shared endpoint fails: {0x10,0x20},{0x20,0x30} is rejected
        // because 0x20 <= 0x20. Touching ranges such as {0x2010,0x2027},{0x2028,0x2029} pass
        // because 0x2028 > 0x2027.
        if (i > 0 && set[i].lower <= set[i - 1].upper) return false;
    }
    return true;
}

// Membership by linear scan, to check the binary search against.
bool linearIn(char32_t cp, RangeSet set) {
    for (const auto& r : set) {
        if (cp >= r.lower && cp <= r.upper) return true;
    }
    return false;
}

}  // namespace

// Both range ends are inclusive: with {0x10,0x20}, 0x10 and 0x20 are members and 0x0F and 0x21 are
// not. An empty set holds nothing, not even 0.
TEST(InRanges, EmptyAndBounds) {
    EXPECT_FALSE(inRanges(0, RangeSet{}));
    const CodePointRange one[] = {{0x10, 0x20}};
    EXPECT_FALSE(inRanges(0x0F, one));
    EXPECT_TRUE(inRanges(0x10, one));
    EXPECT_TRUE(inRanges(0x20, one));
    EXPECT_FALSE(inRanges(0x21, one));
    // Touching ranges.
    const CodePointRange touching[] = {{0x2010, 0x2027}, {0x2028, 0x2029}};
    // Adjacent ranges with no gap between them, so the search must pick the correct side at the
    // seam, 0x2027 against 0x2028.
    EXPECT_TRUE(inRanges(0x2027, touching));
    EXPECT_TRUE(inRanges(0x2028, touching));
    EXPECT_FALSE(inRanges(0x202A, touching));
}

// Covers the literal tables and the generated Unicode tables. A new RangeSet must be added to this
// list to get the same check.
TEST(InRanges, AgreesWithLinearScanOnEverySet) {
    const std::vector<std::pair<const char*, RangeSet>> sets{
        {"alwaysStrip", LT::alwaysStripRanges}, {"bidiAlways", LT::bidiAlwaysRanges},
        {"bidiMark", LT::bidiMarkRanges}, {"glue", LT::glueRanges},
        {"orthographicCf", LT::orthographicCfRanges}, {"space", LT::spaceRanges},
        {"lineBreak", LT::lineBreakRanges}, {"control", LT::controlRanges},
        {"gutter", LT::gutterRanges}, {"wordBoundary", LT::wordBoundaryRanges},
        {"emojiBase", LT::emojiBaseRanges}, {"cjk", LT::cjkRanges},
        {"hangulJamo", LT::hangulJamoRanges}, {"hangulFiller", LT::hangulFillerRanges},
        {"vsText", LT::vsTextRanges}, {"vsEmoji", LT::vsEmojiRanges},
        {"vsSupplement", LT::vsSupplementRanges}, {"mongolianFvs", LT::mongolianFvsRanges},
        {"khmerVowel", LT::khmerVowelRanges}, {"egyptianCf", LT::egyptianCfRanges},
        {"duployanCf", LT::duployanCfRanges}, {"tagChar", LT::tagCharRanges},
        {"cf", Tables::cfRanges}, {"co", Tables::coRanges}, {"rtl", Tables::rtlRanges},
        {"joining", Tables::joiningLetterOrMarkRanges}, {"scriptLetter", Tables::scriptLetterRanges},
    };
    for (const auto& [name, set] : sets) {
        // ASSERT stops the whole test at the first unsorted set, because the search comparison
        // means nothing for a set that breaks the search's precondition.
        ASSERT_TRUE(sortedAndDisjoint(set)) << name;
        int mismatches = 0;
        // The loop includes 0x110000, one past the last code point, so a value just outside the
        // scalar range is also compared. After five mismatches it moves on to the next set.
        for (char32_t cp = 0; cp <= 0x110000 && mismatches < 5; ++cp) {
            if (inRanges(cp, set) != linearIn(cp, set)) {
                ++mismatches;
                ADD_FAILURE() << name << " " << formatCodepoint(cp);
            }
        }
    }
}

// Range counts are fixed here. Any change that adds, merges or splits ranges in one of these
// tables must update its number.
TEST(LiteralTables, SetSizes) {
    EXPECT_EQ(LT::alwaysStripRanges.size(), 33u);
    EXPECT_EQ(LT::bidiMarkRanges.size(), 3u);
    EXPECT_EQ(LT::glueRanges.size(), 9u);
    EXPECT_EQ(LT::orthographicCfRanges.size(), 6u);
    EXPECT_EQ(LT::spaceRanges.size(), 6u);
    EXPECT_EQ(LT::lineBreakRanges.size(), 2u);
    EXPECT_EQ(LT::controlRanges.size(), 5u);
    EXPECT_EQ(LT::gutterRanges.size(), 2u);
    EXPECT_EQ(LT::wordBoundaryRanges.size(), 26u);
    EXPECT_EQ(LT::emojiBaseRanges.size(), 14u);
    EXPECT_EQ(LT::cjkRanges.size(), 4u);
    EXPECT_EQ(LT::hangulJamoRanges.size(), 3u);
}

TEST(LiteralTables, Membership) {
    struct Case {
        const char* what;
        RangeSet set;
        char32_t cp;
        bool in;
    };
    // Each case names a set, a code point and the expected membership. The what string is printed
    // when a case fails, so it says which rule broke.
    const Case cases[] = {
        // every noncharacter is always stripped
        {"U+FDD0", LT::alwaysStripRanges, 0xFDD0, true},
        {"U+FFFF", LT::alwaysStripRanges, 0xFFFF, true},
        {"U+10FFFE", LT::alwaysStripRanges, 0x10FFFE, true},
        {"U+2065 unassigned", LT::alwaysStripRanges, 0x2065, true},
        {"U+FFFD kept", LT::alwaysStripRanges, 0xFFFD, false},
        {"U+200C is glue, not stripped", LT::alwaysStripRanges, 0x200C, false},
        // controls leave out tab, LF, CR and NEXT LINE
        {"tab", LT::controlRanges, 0x09, false},
        {"LF", LT::controlRanges, 0x0A, false},
        {"VT", LT::controlRanges, 0x0B, true},
        {"CR", LT::controlRanges, 0x0D, false},
        {"NEL", LT::controlRanges, 0x85, false},
        {"DEL", LT::controlRanges, 0x7F, true},
        {"U+009F", LT::controlRanges, 0x9F, true},
        {"NEL line break", LT::lineBreakRanges, 0x85, true},
        {"U+0020 no unusual space", LT::spaceRanges, 0x20, false},
        {"U+202F", LT::spaceRanges, 0x202F, true},
        {"U+200B not a space", LT::spaceRanges, 0x200B, false},
        {"U+2028 word boundary", LT::wordBoundaryRanges, 0x2028, true},
        {"letter no word boundary", LT::wordBoundaryRanges, U'a', false},
        {"underscore boundary", LT::wordBoundaryRanges, U'_', true},
        {"digit is emoji base", LT::emojiBaseRanges, U'7', true},
        {"U+1F600 emoji base", LT::emojiBaseRanges, 0x1F600, true},
        {"U+E0000 tag", LT::tagCharRanges, 0xE0000, true},
        {"U+E0080 not a tag", LT::tagCharRanges, 0xE0080, false},
    };
    // Every case goes through inRanges, the same lookup the engine uses, and not through the
    // linear scan.
    for (const Case& c : cases) EXPECT_EQ(inRanges(c.cp, c.set), c.in) << c.what;
}

// Requires isGlue to be exactly ZWNJ, ZWJ and the nine part sets. A code point in glueRanges but
// in no part fails, and so does a code point in a part but not in glueRanges.
TEST(LiteralTables, GlueIsTheUnionOfItsParts) {
    const std::vector<RangeSet> parts{LT::hangulFillerRanges, LT::khmerVowelRanges,
                                      LT::mongolianFvsRanges, LT::vsTextRanges,
                                      LT::vsEmojiRanges, LT::egyptianCfRanges,
                                      LT::duployanCfRanges, LT::tagCharRanges,
                                      LT::vsSupplementRanges};
    // Covers all of 0 to 0x10FFFF, surrogates included. ASSERT stops at the first disagreement so
    // that a wrong table gives one message, not thousands.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        bool inPart = cp == LT::zwnj || cp == LT::zwj;
        for (RangeSet part : parts) inPart = inPart || inRanges(cp, part);
        ASSERT_EQ(isGlue(cp), inPart) << formatCodepoint(cp);
    }
}

// Single-value constants are fixed against their literal code points, and flagTagRange against its
// closed range.
TEST(LiteralTables, SingleValues) {
    EXPECT_EQ(LT::zwnj, U'\u200C');
    EXPECT_EQ(LT::zwj, U'\u200D');
    EXPECT_EQ(LT::blackFlag, U'\U0001F3F4');
    EXPECT_EQ(LT::flagTagRange, (CodePointRange{0xE0020, 0xE007E}));
    EXPECT_EQ(LT::tagEnd, U'\U000E007F');
}

TEST(LiteralTables, Punct) {
    const auto& punct = LT::punct();
    // The map has 20 entries. The loop below checks only a sample of ten of them with their ASCII
    // text.
    EXPECT_EQ(punct.size(), 20u);
    struct Case {
        char32_t cp;
        const char* text;
    };
    for (const Case& c : {Case{0x2018, "'"}, Case{0x2019, "'"}, Case{0x201C, "\""},
                          Case{0x201D, "\""}, Case{0x02BC, "'"}, Case{0x2033, "\""},
                          Case{0x2026, "..."}, Case{0x2014, "-"}, Case{0x2212, "-"},
                          Case{0x2044, "/"}}) {
        // count must be exactly 1 before at() is called, so a missing key fails here and does not
        // throw from at().
        ASSERT_EQ(punct.count(c.cp), 1u) << formatCodepoint(c.cp);
        EXPECT_EQ(punct.at(c.cp), c.text);
    }
    EXPECT_EQ(punct.count(0x2016), 0u);
    // The shortcut agrees with the map for every code point.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const std::string* found = LT::findPunct(cp);
        auto it = punct.find(cp);
        ASSERT_EQ(found != nullptr, it != punct.end()) << formatCodepoint(cp);
        if (found) {
            EXPECT_EQ(*found, it->second);
        }
    }
    // Plain ASCII hyphen-minus has no entry, so ASCII text is never rewritten through this map.
    EXPECT_EQ(punct.count(U'-'), 0u);
}

// Each case evaluates its predicate when the array is built and compares it with the expected
// value. The what string identifies the failing case.
TEST(Predicates, Table) {
    struct Case {
        const char* what;
        bool actual;
        bool expected;
    };
    const Case cases[] = {
        {"isEmojiBase heart", isEmojiBase(0x2764), true},
        {"isEmojiBase a", isEmojiBase(U'a'), false},
        {"isCjk U+4E00", isCjk(0x4E00), true},
        {"isCjk U+323AF", isCjk(0x323AF), true},
        {"isCjk U+3040", isCjk(0x3040), false},
        {"isHangulJamo U+1100", isHangulJamo(0x1100), true},
        {"isHangulJamo U+AC00", isHangulJamo(0xAC00), false},
        {"isGlue ZWJ", isGlue(0x200D), true},
        {"isGlue VS-18", isGlue(0xE0101), true},
        {"isGlue word joiner", isGlue(0x2060), false},
        {"isGlue ZWSP", isGlue(0x200B), false},
        {"isRtl RLM", isRtl(0x200F), true},
        {"isRtl U+05C8 unassigned", isRtl(0x05C8), false},
        {"isRtl Arabic digit", isRtl(0x0660), true},
        {"isFormatControl U+0891", isFormatControl(0x0891), true},
        {"isFormatControl U+2065", isFormatControl(0x2065), false},
        {"isPrivateUse U+E000", isPrivateUse(0xE000), true},
        {"isPrivateUse U+10FFFD", isPrivateUse(0x10FFFD), true},
        {"isPrivateUse U+10FFFE", isPrivateUse(0x10FFFE), false},
        {"isAsciiAlnum 0", isAsciiAlnum(U'0'), true},
        {"isAsciiAlnum Z", isAsciiAlnum(U'Z'), true},
        {"isAsciiAlnum z", isAsciiAlnum(U'z'), true},
        {"isAsciiAlnum @", isAsciiAlnum(U'@'), false},
        {"isAsciiAlnum [", isAsciiAlnum(U'['), false},
        {"isAsciiAlnum _", isAsciiAlnum(U'_'), false},
        {"isAsciiAlnum fullwidth A", isAsciiAlnum(0xFF21), false},
        {"khmer letter", isLetterIn(0x1780, LetterBlock::khmer), true},
        {"khmer inherent vowel is no letter", isLetterIn(0x17B4, LetterBlock::khmer), false},
        {"khmer letter is not mongolian", isLetterIn(0x1780, LetterBlock::mongolian), false},
        {"mongolian letter is not khmer", isLetterIn(0x1820, LetterBlock::khmer), false},
        {"egyptian joiner outside the span", isLetterIn(0x13430, LetterBlock::egyptian), false},
        {"mongolian letter", isLetterIn(0x1820, LetterBlock::mongolian), true},
        {"mongolian FVS is no letter", isLetterIn(0x180B, LetterBlock::mongolian), false},
        {"egyptian hieroglyph", isLetterIn(0x13000, LetterBlock::egyptian), true},
        {"egyptian format control", isLetterIn(0x13430, LetterBlock::egyptian), false},
        {"duployan letter", isLetterIn(0x1BC00, LetterBlock::duployan), true},
        {"duployan unassigned", isLetterIn(0x1BC6B, LetterBlock::duployan), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// joiningScript returns a script for letters and marks of the joining scripts and nullopt for
// everything else. The nullopt cases are digits, punctuation, symbols, a format character inside
// an Arabic block, and Hebrew.
TEST(Predicates, JoiningScript) {
    struct Case {
        char32_t cp;
        std::optional<JoiningScript> script;
    };
    const Case cases[] = {
        {0x0627, JoiningScript::arabic},      // ARABIC LETTER ALEF
        {0x0628, JoiningScript::arabic},      // ARABIC LETTER BEH
        {0x06CC, JoiningScript::arabic},      // ARABIC LETTER FARSI YEH
        {0x064B, JoiningScript::arabic},      // a mark
        {0xFB56, JoiningScript::arabic},      // presentation form
        {0xFE8F, JoiningScript::arabic},
        {0x0915, JoiningScript::indic},       // DEVANAGARI LETTER KA
        {0x094D, JoiningScript::indic},       // virama
        {0x0D15, JoiningScript::indic},
        {0x1000, JoiningScript::southAsian},  // MYANMAR LETTER KA
        {0x0F40, JoiningScript::southAsian},
        {0x1780, JoiningScript::khmer},
        {0x1820, JoiningScript::mongolian},
        {0x180B, JoiningScript::mongolian},   // free variation selector (a mark)
        {0x0660, std::nullopt},               // Arabic-Indic digit
        {0x060C, std::nullopt},               // Arabic comma
        {0xFBB2, std::nullopt},               // symbol
        {0x0966, std::nullopt},               // Devanagari digit
        {0x0041, std::nullopt},
        {0xFEFF, std::nullopt},               // in an Arabic block, but a format character
        {0x08E2, std::nullopt},
        {0x05D0, std::nullopt},               // Hebrew is no joining script
    };
    // A mismatch prints the code point through formatCodepoint, because the cases carry no
    // description.
    for (const Case& c : cases) EXPECT_EQ(joiningScript(c.cp), c.script) << formatCodepoint(c.cp);
}

// The order of allJoiningScripts must match the list below. rawValue and joiningScriptFromRawValue
// must map each script to its lower-case, hyphenated string and back.
TEST(Enumerations, JoiningScriptRawValues) {
    const std::vector<std::pair<JoiningScript, std::string_view>> expected{
        {JoiningScript::arabic, "arabic"}, {JoiningScript::indic, "indic"},
        {JoiningScript::southAsian, "south-asian"}, {JoiningScript::khmer, "khmer"},
        {JoiningScript::mongolian, "mongolian"}};
    ASSERT_EQ(allJoiningScripts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(allJoiningScripts[i], expected[i].first);
        EXPECT_EQ(rawValue(expected[i].first), expected[i].second);
        EXPECT_EQ(joiningScriptFromRawValue(expected[i].second), expected[i].first);
    }
    // Parsing is exact: a wrong case, camelCase, a space instead of a hyphen, an empty string or a
    // trailing space all give nullopt.
    for (std::string_view bad : {"Arabic", "southAsian", "south asian", "", "arabic "}) {
        EXPECT_EQ(joiningScriptFromRawValue(bad), std::nullopt) << bad;
    }
    // Putting the cases into a set proves the five entries are distinct, so no script is listed
    // twice.
    std::unordered_set<JoiningScript> set(allJoiningScripts.begin(), allJoiningScripts.end());
    EXPECT_EQ(set.size(), 5u);
}

// Fixes each letter block to its closed span. isLetterIn uses these spans, so 0x13430, just past
// the Egyptian span, is never an Egyptian letter.
TEST(Enumerations, LetterBlockSpans) {
    EXPECT_EQ(span(LetterBlock::khmer), (CodePointRange{0x1780, 0x17FF}));
    EXPECT_EQ(span(LetterBlock::mongolian), (CodePointRange{0x1800, 0x18AF}));
    EXPECT_EQ(span(LetterBlock::egyptian), (CodePointRange{0x13000, 0x1342F}));
    EXPECT_EQ(span(LetterBlock::duployan), (CodePointRange{0x1BC00, 0x1BC9F}));
    std::unordered_set<LetterBlock> set(allLetterBlocks.begin(), allLetterBlocks.end());
    EXPECT_EQ(set.size(), 4u);
}
