/*
 * Checks the classifier against fixed examples and against itself. The examples cover
 * single-position classification, flag-tag sequence detection, the gutter-stripping pass,
 * mixed-script word detection and the UTF-8 helpers. Two tests compare the cached Detail::Walk
 * with classify, one on random strings and one on every code point in three surrounding contexts.
 * A last test checks stripGutters against a plain reference written inside the test. Random inputs
 * come from fixed seeds, so any failure reproduces.
 */
#include <gtest/gtest.h>

#include <random>

#include "ClassifierInternal.h"
#include "EngineTestUtil.h"
#include "engine/Classifier.h"
#include "engine/CodePointSets.h"
#include "engine/Scan.h"

using namespace ParvelleEngine;
using EngineTest::u8;

namespace {

// One row of the case table: a label for failure output, the code points, the position to classify
// (which may lie outside the string), the last kept code point before it, and the expected result,
// where nullopt means no finding.
struct ClassifyCase {
    const char* what;
    std::u32string cps;
    std::int64_t index;
    std::optional<char32_t> prevKept;
    std::optional<Classification> expected;
};

// Builds an expected Classification; the replacement defaults to empty for cases that expect no
// replacement text.
Classification c(Kind k, Flag f, std::string r = {}) { return Classification{k, f, std::move(r)}; }

}  // namespace

TEST(Classifier, TableOfCases) {
    // Man, ZWJ, woman, ZWJ, girl: the joiners sit at indices 1 and 3, each with an emoji kept
    // before it.
    const std::u32string family{0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467};
    const std::vector<ClassifyCase> cases{
        {"zero width space", U"a\u200Bb", 1, U'a', c(Kind::invisible, Flag::default_)},
        {"soft hyphen", U"a\u00ADb", 1, U'a', c(Kind::invisible, Flag::default_)},
        {"byte order mark", U"\uFEFFa", 0, {}, c(Kind::invisible, Flag::default_)},
        {"word joiner", U"a\u2060b", 1, U'a', c(Kind::invisible, Flag::default_)},
        {"noncharacter", U"a\U0010FFFF", 1, U'a', c(Kind::invisible, Flag::default_)},
        {"rlo", U"a\u202Eb", 1, U'a', c(Kind::bidiOverride, Flag::default_)},
        {"rlm between Hebrew", U"\u05D0\u200F\u05D1", 1, U'\u05D0', c(Kind::bidiMark, Flag::bidi)},
        {"rlm between Latin", U"a\u200Fb", 1, U'a', c(Kind::bidiMark, Flag::default_)},
        {"rlm first before Arabic", U"\u200F\u0627", 0, {}, c(Kind::bidiMark, Flag::bidi)},
        {"lrm after Arabic digit", U"\u0661\u200E", 1, U'\u0661', c(Kind::bidiMark, Flag::bidi)},
        {"zwnj in Persian", U"\u0646\u200C\u0647", 1, U'\u0646', c(Kind::glue, Flag::aggressive)},
        {"zwnj in Latin", U"a\u200Cb", 1, U'a', c(Kind::glue, Flag::default_)},
        {"zwnj Arabic-Devanagari", U"\u0627\u200C\u0915", 1, U'\u0627', c(Kind::glue, Flag::default_)},
        {"zwnj in Devanagari", U"\u0915\u200C\u0937", 1, U'\u0915', c(Kind::glue, Flag::aggressive)},
        {"zwj in family", family, 1, family[0], c(Kind::glue, Flag::aggressive)},
        {"zwj in family 2", family, 3, family[2], c(Kind::glue, Flag::aggressive)},
        {"zwj between letters", U"a\u200Db", 1, U'a', c(Kind::glue, Flag::default_)},
        {"zwj emoji, prevKept not emoji", U"\U0001F468\u200D\U0001F469", 1, U'a', c(Kind::glue, Flag::default_)},
        {"vs16 after heart", U"\u2764\uFE0F", 1, U'\u2764', c(Kind::glue, Flag::aggressive)},
        {"vs16 after letter", U"a\uFE0F", 1, U'a', c(Kind::glue, Flag::default_)},
        {"vs1 after ideograph", U"\u4E00\uFE00", 1, U'\u4E00', c(Kind::glue, Flag::aggressive)},
        {"vs1 after letter", U"a\uFE00", 1, U'a', c(Kind::glue, Flag::default_)},
        {"vs17 after ideograph", U"\u845B\U000E0100", 1, U'\u845B', c(Kind::glue, Flag::aggressive)},
        {"mongolian fvs", U"\u1820\u180B", 1, U'\u1820', c(Kind::glue, Flag::aggressive)},
        {"mongolian fvs after Latin", U"a\u180B", 1, U'a', c(Kind::glue, Flag::default_)},
        {"khmer vowel", U"\u1780\u17B4", 1, U'\u1780', c(Kind::glue, Flag::aggressive)},
        {"hangul filler after jamo", U"\u1100\u1160", 1, U'\u1100', c(Kind::glue, Flag::aggressive)},
        {"hangul filler alone", U"a\u1160", 1, U'a', c(Kind::glue, Flag::default_)},
        {"egyptian joiner", U"\U00013000\U00013430", 1, U'\U00013000', c(Kind::glue, Flag::aggressive)},
        {"duployan", U"\U0001BC00\U0001BCA0", 1, U'\U0001BC00', c(Kind::glue, Flag::aggressive)},
        {"lone tag", U"a\U000E0067", 1, U'a', c(Kind::glue, Flag::default_)},
        {"arabic number sign", U"\u0600\u0661", 0, {}, std::nullopt},
        {"other format", U"a\u0890", 1, U'a', c(Kind::formatControl, Flag::default_)},
        {"private use", U"a\uE000", 1, U'a', c(Kind::privateUse, Flag::pua)},
        {"no-break space", U"a\u00A0b", 1, U'a', c(Kind::space, Flag::spaces, " ")},
        {"ideographic space", U"\u3000", 0, {}, c(Kind::space, Flag::spaces, " ")},
        {"line separator", U"a\u2028b", 1, U'a', c(Kind::lineBreak, Flag::newlines, "\n")},
        {"next line", U"a\u0085b", 1, U'a', c(Kind::lineBreak, Flag::newlines, "\n")},
        {"bell", U"a\u0007", 1, U'a', c(Kind::control, Flag::controls)},
        {"delete", U"\u007F", 0, {}, c(Kind::control, Flag::controls)},
        {"tab", U"a\tb", 1, U'a', std::nullopt},
        {"line feed", U"a\nb", 1, U'a', std::nullopt},
        {"carriage return", U"a\rb", 1, U'a', std::nullopt},
        {"ellipsis", U"a\u2026", 1, U'a', c(Kind::punct, Flag::punct, "...")},
        {"left quote", U"\u201Ca", 0, {}, c(Kind::punct, Flag::punct, "\"")},
        {"right quote", U"a\u201D", 1, U'a', c(Kind::punct, Flag::punct, "\"")},
        {"not a punct key", U"a \u2016", 2, U' ', std::nullopt},
        {"cyrillic a in paypal", U"p\u0430ypal", 1, U'p', c(Kind::confusable, Flag::confusables, "a")},
        {"cyrillic in cyrillic word", U"\u043F\u0430\u0440\u043E\u043B\u044C", 1, U'\u043F', std::nullopt},
        {"cyrillic a before space", U"\u0430 pple", 0, {}, std::nullopt},
        {"look-alike after digit", U"9\u0430", 1, U'9', c(Kind::confusable, Flag::confusables, "a")},
        {"roman numeral", U"x\u2162", 1, U'x', c(Kind::confusable, Flag::confusables, "III")},
        {"gutter bar", U"\u2502 quoted text", 0, {}, c(Kind::gutter, Flag::gutters)},
        {"gutter after blanks", U"  \u2503\tcode", 2, U' ', c(Kind::gutter, Flag::gutters)},
        {"table bar", U"\u2502 a \u2502 b \u2502", 0, {}, std::nullopt},
        {"bar mid-line", U"a \u2502 b", 2, U' ', std::nullopt},
        {"index below range", U"\u200B", -1, {}, std::nullopt},
        {"index past end", U"\u200B", 1, {}, std::nullopt},
        {"plain letter", U"abc", 1, U'a', std::nullopt},
    };
    for (const auto& t : cases) {
        // Each case computes the flag-tag set from its own code points, since classify takes that
        // set as input.
        const auto tags = validFlagTagIndices(t.cps);
        EXPECT_EQ(classify(t.cps, t.index, t.prevKept, tags), t.expected) << t.what;
    }
}

TEST(Classifier, FlagTagSequences) {
    // Black flag, five tag letters and the cancel tag make seven code points; indices 1 to 6 (the
    // tags and the cancel) are valid, while the flag at 0 is not.
    const std::u32string england{0x1F3F4, 0xE0067, 0xE0062, 0xE0065, 0xE006E, 0xE0067, 0xE007F};
    EXPECT_EQ(validFlagTagIndices(england), (IndexSet{1, 2, 3, 4, 5, 6}));
    for (std::int64_t i = 1; i <= 6; ++i) {
        const auto got = classify(england, i, england[0], validFlagTagIndices(england));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->flag, Flag::aggressive) << i;
    }
    // Dropping the cancel tag leaves no valid index, and classify given an empty set falls back to
    // the default flag.
    const std::u32string unterminated(england.begin(), england.end() - 1);
    EXPECT_TRUE(validFlagTagIndices(unterminated).empty());
    EXPECT_EQ(classify(unterminated, 2, unterminated[0], {})->flag, Flag::default_);

    // A cancel tag with no tag before it, and a flag at the very end.
    EXPECT_TRUE(validFlagTagIndices(U"\U0001F3F4\U000E007F").empty());
    EXPECT_TRUE(validFlagTagIndices(U"\U0001F3F4").empty());
    // Two sequences in a row, text around them.
    const std::u32string two = U"x" + england + england + U"y";
    EXPECT_EQ(validFlagTagIndices(two).size(), 12u);
    EXPECT_FALSE(validFlagTagIndices(two).contains(1));
    EXPECT_FALSE(validFlagTagIndices(two).contains(8));
}

TEST(Classifier, GutterPass) {
    struct Case {
        std::u32string in;
        std::u32string out;
    };
    const std::vector<Case> cases{
        {U"\u2502 quoted text", U"quoted text"},
        {U"  \u2503\tcode", U"  \tcode"},
        {U"\u2502 a \u2502 b \u2502", U"\u2502 a \u2502 b \u2502"},
        {U"\u2502 one\n\u2502 two\nthree", U"one\ntwo\nthree"},
        {U"\u258C\u258D x", U"\u258D x"},  // only one mark per line
        {U"\u258C\u258C x", U"\u258C\u258C x"},  // repeated on the line: no gutter
        {U"\u2502", U""},
        {U"\u2502  two spaces", U" two spaces"},
        {U"a \u2502 b", U"a \u2502 b"},
        {U"", U""},
    };
    for (const auto& t : cases) {
        // Both overloads, code points and UTF-8, must give the same result for each case.
        EXPECT_EQ(stripGutters(std::u32string_view(t.in)), t.out) << u8(t.in);
        EXPECT_EQ(stripGutters(std::string_view(u8(t.in))), u8(t.out));
    }
}

TEST(Classifier, MixedScriptWord) {
    // Index 1 is the Cyrillic letter inside a Latin word; 7 falls in a word of Cyrillic letters
    // only; 11 follows a Latin x in the same word; 13 is a lone Cyrillic letter because the hyphen
    // at 14 ends the word; -1 is out of range.
    const std::u32string s = U"p\u0430ypal \u0430\u0430 x\u0430 \u0430-a";
    EXPECT_TRUE(inMixedScriptWord(s, 1));
    EXPECT_FALSE(inMixedScriptWord(s, 7));
    EXPECT_TRUE(inMixedScriptWord(s, 11));
    EXPECT_FALSE(inMixedScriptWord(s, 13));  // "-" ends the word
    EXPECT_FALSE(inMixedScriptWord(s, -1));
}

TEST(Classifier, CodePointUtilities) {
    // The surrogate 0xD800 and the out-of-range 0x110000 are dropped rather than encoded, while
    // the stray byte 0xFF decodes to U+FFFD.
    EXPECT_EQ(fromCodePoints(std::u32string{0x61, 0xD800, 0x110000, 0x62}), "ab");
    EXPECT_EQ(toCodePoints("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(lastCodePoint(""), std::nullopt);
    EXPECT_EQ(lastCodePoint("ab"), U'b');
    EXPECT_EQ(lastCodePoint("a\xE2\x82\xAC"), U'\u20AC');
    EXPECT_EQ(lastCodePoint("\xF0\x9F\x98\x80"), U'\U0001F600');
    // A truncated three-byte sequence, and a stray continuation byte after a complete four-byte
    // one, both read back as U+FFFD.
    EXPECT_EQ(lastCodePoint("a\xE2\x82"), U'\uFFFD');
    EXPECT_EQ(lastCodePoint("\xF0\x9F\x98\x80\x80"), U'\uFFFD');
}

// The walks answer from caches; they must agree with classify() everywhere.
TEST(Classifier, WalkAgreesWithClassify) {
    const std::u32string alphabet = U"ab1 -\t\n\u0430\u0435\u043E\u2502\u200B\u200C\u200D\uFE0F\u2764"
                                    U"\u0646\u05D0\u200F\u00A0\u3007\u2026\U0001F468\U000E0067\U000E007F\U0001F3F4";
    // With fixed seed 12345, the test draws 400 strings of 0 to 39 code points from an alphabet
    // mixing letters, Cyrillic look-alikes, joiners, marks, tags and a gutter bar.
    std::mt19937 rng(12345);
    for (int round = 0; round < 400; ++round) {
        std::u32string cps;
        const int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i) cps.push_back(alphabet[rng() % alphabet.size()]);
        const auto tags = validFlagTagIndices(cps);
        // The walk is built from the code points alone, yet it must match classify given the
        // precomputed tag set.
        Detail::Walk walk(cps);
        std::optional<char32_t> prevKept;
        for (std::size_t i = 0; i < cps.size(); ++i) {
            const auto expected = classify(cps, static_cast<std::int64_t>(i), prevKept, tags);
            const auto got = walk.classify(i, prevKept);
            ASSERT_EQ(expected.has_value(), got.has_value()) << u8(cps) << " @" << i;
            if (got) {
                EXPECT_EQ(expected->kind, got->kind);
                EXPECT_EQ(expected->flag, got->flag);
                EXPECT_EQ(expected->replacement, got->replacement);
            }
            // prevKept advances only past code points that are not glue, so each query sees the
            // last non-glue code point before it.
            if (!isGlue(cps[i])) prevKept = cps[i];
        }
    }
}

// The walks find each character's row in a table and skip characters no row
// applies to; for every code point they must judge as the rows tried one by
// one do.
TEST(Classifier, WalkAgreesWithClassifyOnEveryCodePoint) {
    const IndexSet none;
    std::size_t skipped = 0;
    // Every code point from 0 to 0x10FFFF is tried, and the test counts those the walk's shortcut
    // can skip.
    for (char32_t cp = 0; cp < 0x110000; ++cp) {
        if (Detail::cannotBeFinding(cp)) ++skipped;
        // The walks read glue from the rows.
        if (cp >= 0x80) {
            ASSERT_EQ(Detail::glueByRow(Detail::findingRows(), cp), isGlue(cp)) << std::hex << static_cast<std::uint32_t>(cp);
        }
        // Three contexts are tried: between Latin letters, after a space and before a line feed,
        // and between Hebrew letters, so that neighbour-dependent rules are exercised.
        for (const std::u32string& cps : {std::u32string{U'a', cp, U'a'}, std::u32string{U' ', cp, U'\n'},
                                          std::u32string{U'\u05D0', cp, U'\u05D0'}}) {
            const auto expected = classify(cps, 1, cps[0], none);
            Detail::Walk walk(cps);
            const auto got = walk.classify(1, cps[0]);
            ASSERT_EQ(expected.has_value(), got.has_value()) << std::hex << static_cast<std::uint32_t>(cp);
            if (got) {
                ASSERT_EQ(expected->kind, got->kind) << std::hex << static_cast<std::uint32_t>(cp);
                ASSERT_EQ(expected->flag, got->flag) << std::hex << static_cast<std::uint32_t>(cp);
                ASSERT_EQ(expected->replacement, got->replacement) << std::hex << static_cast<std::uint32_t>(cp);
            }
            // A code point the shortcut skips must never produce a finding in any of the three
            // contexts.
            if (Detail::cannotBeFinding(cp)) {
                ASSERT_FALSE(expected.has_value()) << std::hex << static_cast<std::uint32_t>(cp);
            }
        }
    }
    // At least 900001 code points must be skipped; the checks below pin four more: three that may
    // be findings, and one orthographic format character that never is.
    EXPECT_GT(skipped, 900000u);
    EXPECT_FALSE(Detail::cannotBeFinding(0x200B));
    EXPECT_FALSE(Detail::cannotBeFinding(0x0430));
    EXPECT_FALSE(Detail::cannotBeFinding(0xE0067));
    EXPECT_TRUE(Detail::cannotBeFinding(0x0600));  // orthographic format: never a finding
}

// The gutter pass rewrites the list in place; it must agree with the rule as
// stated on the list as given.
TEST(Classifier, GutterPassAgreesWithTheRule) {
    // Reference rule, per line: copy leading spaces and tabs; if a bar or left-block mark follows
    // and isGutter accepts it, drop it and at most one following space; then copy through the line
    // feed. For two spaces, a heavy bar, a tab and code, the mark goes and the tab stays, giving
    // two spaces, a tab and code.
    const auto reference = [](const std::u32string& cps) {
        std::u32string out;
        std::size_t i = 0;
        while (i < cps.size()) {
            while (i < cps.size() && (cps[i] == U' ' || cps[i] == U'\t')) out.push_back(cps[i++]);
            if (i < cps.size() && (cps[i] == 0x2502 || cps[i] == 0x2503 || (cps[i] >= 0x258C && cps[i] <= 0x258F)) &&
                isGutter(cps, static_cast<std::int64_t>(i))) {
                ++i;
                if (i < cps.size() && cps[i] == U' ') ++i;
            }
            while (i < cps.size()) {
                const char32_t c = cps[i++];
                out.push_back(c);
                if (c == U'\n') break;
            }
        }
        return out;
    };
    // With seed 11, the test draws 5000 strings of under 20 code points from blanks, line feeds,
    // three gutter marks and two letters.
    const std::u32string alphabet = U" \t\n\u2502\u2503\u258Cax";
    std::mt19937 rng(11);
    for (int round = 0; round < 5000; ++round) {
        std::u32string cps;
        const int len = static_cast<int>(rng() % 20);
        for (int i = 0; i < len; ++i) cps.push_back(alphabet[rng() % alphabet.size()]);
        ASSERT_EQ(stripGutters(std::u32string_view(cps)), reference(cps)) << u8(cps);
    }
}
