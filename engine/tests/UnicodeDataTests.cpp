/*
 * Tests for the generated Unicode tables: code-point range sets, canonical combining classes,
 * primary composites, confusable skeletons, character names and code-point formatting. Range sets
 * are checked both by row counts and by exact contents or spot rows, and by the sorted,
 * non-overlapping order that the helper verifies. The lookup maps are checked for size, key
 * packing and agreement with their find functions across the whole code space. The last test makes
 * several threads race through first use of the lazily built maps and checks that all of them see
 * complete results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/UnicodeData.h"

using namespace ParvelleEngine;

namespace {

// Copies the set into a vector so gtest can compare it with == and print both sides on failure.
std::vector<CodePointRange> asVector(RangeSet set) { return {set.begin(), set.end()}; }

// Requires lower <= upper in each row and each row to start after the previous upper; touching
// rows such as {1,2},{3,4} pass, while overlapping or unordered rows fail.
bool sortedAndDisjoint(RangeSet set) {
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set[i].lower > set[i].upper) return false;
        if (i > 0 && set[i].lower <= set[i - 1].upper) return false;
    }
    return true;
}

}  // namespace

TEST(UnicodeTables, VersionConstants) {
    // Both table groups must come from the same Unicode release.
    EXPECT_EQ(Tables::unicodeVersion, "16.0.0");
    EXPECT_EQ(Normalization::unicodeVersion, "16.0.0");
}

TEST(UnicodeTables, RangeSetSizesAndOrder) {
    struct Case {
        const char* name;
        RangeSet set;
        std::size_t count;
    };
    // Each set is checked for its exact row count and for order; the name labels the failure.
    for (const Case& c : {Case{"cf", Tables::cfRanges, 21}, Case{"co", Tables::coRanges, 3},
                          Case{"rtl", Tables::rtlRanges, 143},
                          Case{"joining", Tables::joiningLetterOrMarkRanges, 166},
                          Case{"scriptLetter", Tables::scriptLetterRanges, 12}}) {
        EXPECT_EQ(c.set.size(), c.count) << c.name;
        EXPECT_TRUE(sortedAndDisjoint(c.set)) << c.name;
    }
}

TEST(UnicodeTables, FormatAndPrivateUseInFull) {
    const std::vector<CodePointRange> cf{
        {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
        {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x180E, 0x180E}, {0x200B, 0x200F}, {0x202A, 0x202E},
        {0x2060, 0x2064}, {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0001, 0xE0001}, {0xE0020, 0xE007F}};
    // Whole-table equality, so any added, dropped or merged row fails.
    EXPECT_EQ(asVector(Tables::cfRanges), cf);
    const std::vector<CodePointRange> co{{0xE000, 0xF8FF}, {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD}};
    EXPECT_EQ(asVector(Tables::coRanges), co);
    const std::vector<CodePointRange> letters{
        {0x1780, 0x17B3}, {0x17D7, 0x17D7}, {0x17DC, 0x17DC}, {0x1820, 0x1878},
        {0x1880, 0x1884}, {0x1887, 0x18A8}, {0x18AA, 0x18AA}, {0x13000, 0x1342F},
        {0x1BC00, 0x1BC6A}, {0x1BC70, 0x1BC7C}, {0x1BC80, 0x1BC88}, {0x1BC90, 0x1BC99}};
    EXPECT_EQ(asVector(Tables::scriptLetterRanges), letters);
}

TEST(UnicodeTables, RightToLeftRows) {
    const auto rtl = asVector(Tables::rtlRanges);
    const std::vector<CodePointRange> first{
        {0x05BE, 0x05BE}, {0x05C0, 0x05C0}, {0x05C3, 0x05C3}, {0x05C6, 0x05C6}, {0x05D0, 0x05EA}};
    // Compares only the first five rows of the right-to-left set, then its last row.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), rtl.begin()));
    EXPECT_EQ(rtl.back(), (CodePointRange{0x1EEAB, 0x1EEBB}));
    // U+200F is listed as a row of its own.
    EXPECT_NE(std::find(rtl.begin(), rtl.end(), CodePointRange{0x200F, 0x200F}), rtl.end());
    // Spot checks inside listed rows; U+200E next to U+200F must stay outside.
    for (char32_t cp : {0x0600u, 0x0605u, 0x0660u, 0x0669u, 0x200Fu, 0x05D0u}) {
        EXPECT_TRUE(inRanges(cp, Tables::rtlRanges)) << formatCodepoint(cp);
    }
    // U+05C7 is a non-spacing mark, U+05C8 is unassigned.
    for (char32_t cp : {0x05C7u, 0x05C8u, 0x0041u, 0x200Eu}) {
        EXPECT_FALSE(inRanges(cp, Tables::rtlRanges)) << formatCodepoint(cp);
    }
}

TEST(UnicodeTables, JoiningLetterOrMarkRows) {
    const auto rows = asVector(Tables::joiningLetterOrMarkRanges);
    // The first two and the last rows pin the table's start and end.
    EXPECT_EQ(rows[0], (CodePointRange{0x0610, 0x061A}));
    EXPECT_EQ(rows[1], (CodePointRange{0x0620, 0x065F}));
    EXPECT_EQ(rows.back(), (CodePointRange{0xFE76, 0xFEFC}));
    // Runs are cut at the border between the Arabic and Indic spans.
    EXPECT_NE(std::find(rows.begin(), rows.end(), CodePointRange{0x08E3, 0x08FF}), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), CodePointRange{0x0900, 0x0963}), rows.end());
    // U+180E, skipped between these, belongs to cfRanges instead.
    for (char32_t cp : {0x180Bu, 0x180Cu, 0x180Du, 0x180Fu}) {
        EXPECT_TRUE(inRanges(cp, Tables::joiningLetterOrMarkRanges)) << formatCodepoint(cp);
    }
    // Every code point from U+FBB2 to U+FBC2 must fall outside the set.
    for (char32_t cp = 0xFBB2; cp <= 0xFBC2; ++cp) {
        EXPECT_FALSE(inRanges(cp, Tables::joiningLetterOrMarkRanges)) << formatCodepoint(cp);
    }
}

// Combining classes as ranges with a class each; the first five rows and the last are fixed, and
// the loop checks that every row is non-empty, ordered and stores a non-zero class.
TEST(UnicodeTables, CombiningClassRows) {
    const auto& rows = Normalization::cccRanges;
    ASSERT_EQ(rows.size(), 393u);
    struct Row {
        char32_t lower, upper;
        unsigned ccc;
    };
    const Row telling[] = {{0x0300, 0x0314, 230}, {0x0315, 0x0315, 232}, {0x0316, 0x0319, 220},
                           {0x031A, 0x031A, 232}, {0x031B, 0x031B, 216}};
    for (std::size_t i = 0; i < std::size(telling); ++i) {
        EXPECT_EQ(rows[i].lower, telling[i].lower);
        EXPECT_EQ(rows[i].upper, telling[i].upper);
        EXPECT_EQ(rows[i].combiningClass, telling[i].ccc);
    }
    EXPECT_EQ(rows.back().lower, 0x1E94Au);
    EXPECT_EQ(rows.back().upper, 0x1E94Au);
    EXPECT_EQ(rows.back().combiningClass, 7);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Class 0 never appears as a row, so a code point outside every row has no stored class.
        EXPECT_NE(rows[i].combiningClass, 0);
        EXPECT_LE(rows[i].lower, rows[i].upper);
        if (i > 0) {
            EXPECT_GT(rows[i].lower, rows[i - 1].upper);
            // Maximal runs: touching rows differ in class.
            if (rows[i].lower == rows[i - 1].upper + 1) {
                EXPECT_NE(rows[i].combiningClass, rows[i - 1].combiningClass);
            }
        }
    }
}

// The composite map must hold exactly one entry per compositeEntries row, 961 in all, with no key
// lost to a duplicate.
TEST(UnicodeTables, PrimaryComposites) {
    const auto& map = Normalization::primaryComposites();
    EXPECT_EQ(map.size(), 961u);
    EXPECT_EQ(Normalization::compositeEntries.size(), 961u);
    struct Case {
        char32_t first, second, composite;
    };
    for (const Case& c : {Case{0x003C, 0x0338, 0x226E}, Case{0x0041, 0x0300, 0x00C0},
                          Case{0x16D63, 0x16D67, 0x16D69}, Case{0x0065, 0x0301, 0x00E9}}) {
        // Lookups go through compositeKey, so the pair order matters: the first code point is the
        // starter.
        auto it = map.find(Normalization::compositeKey(c.first, c.second));
        ASSERT_NE(it, map.end()) << formatCodepoint(c.composite);
        EXPECT_EQ(it->second, c.composite);
    }
    // U+0F73 is excluded from composition; Hangul syllables compose arithmetically.
    EXPECT_EQ(map.count(Normalization::compositeKey(0x0F71, 0x0F72)), 0u);
    EXPECT_EQ(map.count(Normalization::compositeKey(0x1100, 0x1161)), 0u);
    // The key packs the first code point into the high 32 bits and the second into the low 32:
    // 0x41 and 0x300 become 0x0000004100000300.
    EXPECT_EQ(Normalization::compositeKey(0x41, 0x300), 0x0000004100000300ull);
}

// Every key lies above ASCII and every value is one to three characters from ASCII letters, digits
// and '|'.
TEST(UnicodeTables, ConfusablesShape) {
    const auto& table = Confusables::table();
    ASSERT_EQ(table.size(), 1513u);
    ASSERT_EQ(Confusables::entries.size(), 1513u);
    std::size_t byLength[4] = {0, 0, 0, 0};
    char32_t smallest = 0x10FFFF, largest = 0;
    for (const auto& [cp, text] : table) {
        EXPECT_GT(cp, 0x7Fu);
        smallest = std::min(smallest, cp);
        largest = std::max(largest, cp);
        ASSERT_GE(text.size(), 1u);
        ASSERT_LE(text.size(), 3u);
        // The size asserts above bound the index to 1..3 before the increment, so byLength[0]
        // stays unused.
        ++byLength[text.size()];
        for (char ch : text) {
            const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
                            (ch >= 'a' && ch <= 'z') || ch == '|';
            EXPECT_TRUE(ok) << formatCodepoint(cp) << " -> " << text;
        }
    }
    // 1417 + 85 + 11 = 1513, matching the table size, so every entry falls in one of the three
    // lengths.
    EXPECT_EQ(byLength[1], 1417u);
    EXPECT_EQ(byLength[2], 85u);
    EXPECT_EQ(byLength[3], 11u);
    EXPECT_EQ(smallest, 0x00C6u);
    EXPECT_EQ(largest, 0x1FBF9u);
}

TEST(UnicodeTables, ConfusablesTellingRows) {
    struct Row {
        char32_t cp;
        const char* text;
    };
    // Rows with a null text only assert that the key exists; its value is not compared.
    const Row rows[] = {
        // vertical strokes keep distinct values
        {0x04CF, "l"}, {0x01C0, "l"}, {0xFF4C, "l"}, {0x0399, "I"}, {0x0406, "I"}, {0x2160, "I"},
        {0x1D408, "I"}, {0x0661, "1"}, {0x1D7CF, "1"}, {0x05C0, "|"}, {0x217C, "|"},
        {0x2223, "|"}, {0xFFE8, "|"}, {0x07C0, "0"}, {0x1D7CE, "0"}, {0x3007, "O"},
        // look-alikes of m
        {0x217F, "rn"}, {0x1D426, "rn"},
        {0x00C6, "AE"}, {0x00D7, "x"}, {0x0131, "i"}, {0x0391, "A"}, {0x0430, "a"}, {0x0435, "e"},
        {0x043E, "o"}, {0x0440, "p"}, {0x0441, "c"}, {0x0445, "x"}, {0x0456, "i"}, {0x0458, "j"},
        {0x2121, "TEL"}, {0x2162, "III"}, {0xFB03, "ffi"}, {0x1F75C, "sss"}, {0x1FBF9, "9"},
        // characters assigned after Unicode 16.0.0
        {0x11DDA, nullptr}, {0x11DE0, nullptr}, {0x11DE1, nullptr}, {0x16EAA, nullptr},
        {0x16EB6, nullptr},
    };
    const auto& table = Confusables::table();
    for (const Row& row : rows) {
        auto it = table.find(row.cp);
        ASSERT_NE(it, table.end()) << formatCodepoint(row.cp);
        if (row.text) {
            EXPECT_EQ(it->second, row.text) << formatCodepoint(row.cp);
        }
    }
    // Scans all 0x110000 code points so find agrees with the map on presence and value; ASSERT
    // stops at the first mismatch instead of reporting thousands.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const std::string* found = Confusables::find(cp);
        auto it = table.find(cp);
        ASSERT_EQ(found != nullptr, it != table.end()) << formatCodepoint(cp);
        if (found) {
            ASSERT_EQ(*found, it->second);
        }
    }
    // ASCII is never a key.
    EXPECT_EQ(table.count(U'l'), 0u);
    EXPECT_EQ(table.count(U'0'), 0u);
}

TEST(UnicodeNames, TableKeys) {
    const auto& table = UnicodeNames::table();
    // The table holds 298 names; the code points checked after it are present or absent exactly as
    // listed.
    ASSERT_EQ(table.size(), 298u);
    ASSERT_EQ(UnicodeNames::entries.size(), 298u);
    for (char32_t cp : {0x0000u, 0x0020u, 0x007Fu, 0x00A0u, 0x02BCu, 0x0890u, 0x2064u, 0x2066u,
                        0xFB01u, 0x110CDu, 0x1D17Au, 0xE0001u, 0xE0020u, 0xE007Fu}) {
        EXPECT_EQ(table.count(cp), 1u) << formatCodepoint(cp);
    }
    // U+FE00 has a name yet is not a key, so nameOf derives variation selector names outside the
    // table.
    for (char32_t cp : {0x0021u, 0x0891u, 0x2065u, 0x2016u, 0xE0000u, 0xFE00u}) {
        EXPECT_EQ(table.count(cp), 0u) << formatCodepoint(cp);
    }
}

TEST(UnicodeNames, ControlNames) {
    const std::vector<std::string> c0{
        "NULL", "START OF HEADING", "START OF TEXT", "END OF TEXT", "END OF TRANSMISSION",
        "ENQUIRY", "ACKNOWLEDGE", "BELL", "BACKSPACE", "CHARACTER TABULATION", "LINE FEED",
        "LINE TABULATION", "FORM FEED", "CARRIAGE RETURN", "SHIFT OUT", "SHIFT IN",
        "DATA LINK ESCAPE", "DEVICE CONTROL ONE", "DEVICE CONTROL TWO", "DEVICE CONTROL THREE",
        "DEVICE CONTROL FOUR", "NEGATIVE ACKNOWLEDGE", "SYNCHRONOUS IDLE",
        "END OF TRANSMISSION BLOCK", "CANCEL", "END OF MEDIUM", "SUBSTITUTE", "ESCAPE",
        "INFORMATION SEPARATOR FOUR", "INFORMATION SEPARATOR THREE", "INFORMATION SEPARATOR TWO",
        "INFORMATION SEPARATOR ONE"};
    const std::vector<std::string> c1{
        "DELETE", "PADDING CHARACTER", "HIGH OCTET PRESET", "BREAK PERMITTED HERE",
        "NO BREAK HERE", "INDEX", "NEXT LINE", "START OF SELECTED AREA", "END OF SELECTED AREA",
        "CHARACTER TABULATION SET", "CHARACTER TABULATION WITH JUSTIFICATION",
        "LINE TABULATION SET", "PARTIAL LINE FORWARD", "PARTIAL LINE BACKWARD",
        "REVERSE LINE FEED", "SINGLE SHIFT TWO", "SINGLE SHIFT THREE", "DEVICE CONTROL STRING",
        "PRIVATE USE ONE", "PRIVATE USE TWO", "SET TRANSMIT STATE", "CANCEL CHARACTER",
        "MESSAGE WAITING", "START OF GUARDED AREA", "END OF GUARDED AREA", "START OF STRING",
        "SINGLE GRAPHIC CHARACTER INTRODUCER", "SINGLE CHARACTER INTRODUCER",
        "CONTROL SEQUENCE INTRODUCER", "STRING TERMINATOR", "OPERATING SYSTEM COMMAND",
        "PRIVACY MESSAGE", "APPLICATION PROGRAM COMMAND"};
    // 32 C0 names plus 33 names for U+007F through U+009F give 65.
    ASSERT_EQ(c0.size() + c1.size(), 65u);
    for (char32_t cp = 0; cp < 0x20; ++cp) EXPECT_EQ(nameOf(cp), c0[cp]);
    // The second list starts at DELETE, so it is indexed by cp - 0x7F.
    for (char32_t cp = 0x7F; cp <= 0x9F; ++cp) EXPECT_EQ(nameOf(cp), c1[cp - 0x7F]);
}

TEST(UnicodeNames, NameOfExamples) {
    struct Case {
        char32_t cp;
        const char* name;
    };
    // Variation selectors are numbered 1 to 16 from U+FE00 and 17 onward from U+E0100: U+E01EF is
    // 0xEF + 17 = 256, and U+E01F0 falls back to the U+ form like any code point without a name,
    // ASCII 'A' included.
    const Case cases[] = {
        {0x200B, "ZERO WIDTH SPACE"}, {0x0009, "CHARACTER TABULATION"},
        {0x0080, "PADDING CHARACTER"}, {0x0007, "BELL"}, {0x0020, "SPACE"},
        {0x00A0, "NO-BREAK SPACE"}, {0x2026, "HORIZONTAL ELLIPSIS"},
        {0xE0001, "LANGUAGE TAG"}, {0xE007F, "CANCEL TAG"}, {0x0430, "CYRILLIC SMALL LETTER A"},
        {0xFE00, "VARIATION SELECTOR-1"}, {0xFE0E, "VARIATION SELECTOR-15"},
        {0xFE0F, "VARIATION SELECTOR-16"}, {0xE0100, "VARIATION SELECTOR-17"},
        {0xE01EF, "VARIATION SELECTOR-256"},
        {0xE000, "U+E000"}, {0x1F600, "U+1F600"}, {0x0891, "U+0891"}, {0xE01F0, "U+E01F0"},
        {0x0041, "U+0041"},
    };
    for (const Case& c : cases) EXPECT_EQ(nameOf(c.cp), c.name) << formatCodepoint(c.cp);
}

TEST(UnicodeNames, FormatCodepoint) {
    struct Case {
        char32_t cp;
        const char* text;
    };
    // Uppercase hex padded to at least four digits; wider values use as many digits as they need,
    // even past U+10FFFF.
    for (const Case& c : {Case{0, "U+0000"}, Case{0x41, "U+0041"}, Case{0xE9, "U+00E9"},
                          Case{0xABCD, "U+ABCD"}, Case{0x1F600, "U+1F600"},
                          Case{0x10FFFF, "U+10FFFF"}, Case{0xFFFFFFFF, "U+FFFFFFFF"}}) {
        EXPECT_EQ(formatCodepoint(c.cp), c.text);
    }
}

TEST(UnicodeNames, ConcurrentFirstUse) {
    // Each test runs in its own process, so these threads race to build the maps.
    std::vector<std::thread> threads;
    std::vector<std::string> names(8);
    std::vector<std::size_t> sizes(8);
    // Each thread writes only its own slot, so the vectors need no locking; results are read after
    // every join.
    for (std::size_t i = 0; i < names.size(); ++i) {
        threads.emplace_back([&, i] {
            names[i] = nameOf(0x200B);
            // Summing both sizes touches two more maps on the same first-use path, and every
            // thread must see the full 1513 + 961.
            sizes[i] = Confusables::table().size() + Normalization::primaryComposites().size();
        });
    }
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], "ZERO WIDTH SPACE");
        EXPECT_EQ(sizes[i], 1513u + 961u);
    }
}
