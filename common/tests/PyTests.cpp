/*
 * Tests the Py helpers and nearby free functions by their results: stripping by a fixed whitespace
 * set, splitting, counting, prefix tests, slicing by code point, regex escaping, code-point
 * ordering, number formatting, keeping trailing code points, and splitting on ICU patterns. Most
 * inputs are written as code points and encoded with u8, so non-ASCII text stays readable. One
 * test checks strip, lstrip and rstrip on pseudo-random texts against a reference built from
 * toCodePoints and Py::isSpace. The locale test changes process-wide state and puts it back at the
 * end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <unicode/regex.h>

#include "common/Py.h"
#include "common/Unicode.h"

using namespace Common;

namespace {
// fromCodePoints drops non-scalar values, so every literal passed through here comes out as
// well-formed UTF-8.
std::string u8(std::u32string_view cps) { return fromCodePoints(cps); }
}  // namespace

TEST(PyStrip, StripsTheFixedWhitespaceSetByCodePoint) {
    struct Case {
        std::u32string in, out;
    };
    // Each case is checked through both the UTF-8 and the UTF-32 overload, which must agree.
    const Case cases[] = {
        {U"", U""},
        {U"   ", U""},
        {U"\u00A0a\u3000", U"a"},
        {U"\u200Ba\u200B", U"\u200Ba\u200B"},  // zero width space is not whitespace
        {U"\u0085a\u001C", U"a"},
        {U" \u0301", U"\u0301"},  // code points, not characters
        {U"\u00A0x\u2028", U"x"},
        {U"\u200Bx", U"\u200Bx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Py::strip(u8(c.in)), u8(c.out));
        EXPECT_EQ(Py::strip(c.in), c.out);
    }
    // The whitespace set has a fixed size, so adding or removing a member fails here.
    EXPECT_EQ(Py::spaceScalars().size(), 29u);
}

// Texts of whitespace, letters, other code points and bytes that are not
// UTF-8, at both ends: the strip equals the one by code points (a text that
// loses nothing comes back as it was, ill-formed bytes and all).
TEST(PyStrip, EqualsTheStripByCodePoints) {
    // The lone 0xFF, 0xC2 and 0xE9 are ill-formed alone or before a non-continuation byte, so
    // texts mix valid whitespace with bytes that decode to U+FFFD.
    const std::string bits[] = {" ", "\t", "\n", "\x1C", "a", "Z", ".", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x8B", "\xFF", "\xC2", "\xE9"};
    std::uint32_t seed = 1;
    for (int round = 0; round < 20000; ++round) {
        std::string s;
        seed = seed * 1103515245u + 12345u;
        // (seed >> 16) % 6 gives zero to five pieces, so the empty text is covered too.
        for (std::uint32_t n = (seed >> 16) % 6; n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            s += bits[(seed >> 16) % std::size(bits)];
        }
        const std::u32string cps = toCodePoints(s);
        std::size_t first = 0, last = cps.size();
        while (first < last && Py::isSpace(cps[first])) ++first;
        while (last > first && Py::isSpace(cps[last - 1])) --last;
        // If nothing was stripped, the original bytes come back as they were. Otherwise the kept
        // code points are re-encoded, so an ill-formed byte inside becomes the three bytes of
        // U+FFFD.
        const auto expected = [&](std::size_t from, std::size_t to) {
            return to - from == cps.size() ? s : u8(cps.substr(from, to - from));
        };
        ASSERT_EQ(Py::strip(s), expected(first, last)) << s;
        // This is counted apart from last because rstrip trims from the full length whatever
        // lstrip would remove.
        std::size_t end = cps.size();
        while (end > 0 && Py::isSpace(cps[end - 1])) --end;
        ASSERT_EQ(Py::lstrip(s), expected(first, cps.size())) << s;
        ASSERT_EQ(Py::rstrip(s), expected(0, end)) << s;
    }
}

TEST(PyStrip, VariantsWithCharsAndOneSide) {
    EXPECT_EQ(Py::strip("xxhixy", "yx"), "hi");
    // An empty set of characters strips nothing; it does not fall back to whitespace.
    EXPECT_EQ(Py::strip("  a  ", ""), "  a  ");
    EXPECT_EQ(Py::lstrip("  a  "), "a  ");
    EXPECT_EQ(Py::rstrip("  a  "), "  a");
    EXPECT_EQ(Py::rstrip("a..,", ".,"), "a");
}

TEST(PySplit, WhitespaceAndSeparator) {
    EXPECT_EQ(Py::splitWhitespace(u8(U"a\u3000b")), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Py::splitWhitespace("").empty());
    EXPECT_TRUE(Py::splitWhitespace(" \t\n").empty());
    EXPECT_EQ(Py::split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Py::split("a,", ","), (std::vector<std::string>{"a", ""}));
    // An empty text still yields one empty piece, and an empty separator returns the text whole.
    EXPECT_EQ(Py::split("", ","), (std::vector<std::string>{""}));
    EXPECT_EQ(Py::split("abc", ""), (std::vector<std::string>{"abc"}));
    // Matches are taken left to right without overlap: "---" gives one "--" match, and "-c" is
    // left.
    EXPECT_EQ(Py::split("a--b---c", "--"), (std::vector<std::string>{"a", "b", "-c"}));
}

TEST(PyCount, NonOverlappingUtf16Occurrences) {
    EXPECT_EQ(Py::count("aaaa", "aa"), 2);
    EXPECT_EQ(Py::count("abc", ""), 0);
    EXPECT_EQ(Py::count("ab", "abc"), 0);
    // The emoji is two UTF-16 units but matches as a whole, twice.
    EXPECT_EQ(Py::count(u8(U"\U0001F600\U0001F600x"), u8(U"\U0001F600")), 2);
    EXPECT_EQ(countOccurrences(u"ababab", u"abab"), 1u);
    EXPECT_EQ(countOccurrences(u"abc", u"abc"), 1u);
    EXPECT_EQ(countOccurrences(u"abc", u""), 0u);
    EXPECT_EQ(countOccurrences(u"a,b,,c,", u","), 4u);
    EXPECT_EQ(countOccurrences(u"x", u","), 0u);
    // The second " - " would overlap the first, which ends at index 4, so only one counts.
    EXPECT_EQ(countOccurrences(u"a - - b -", u" - "), 1u);
    EXPECT_EQ(countOccurrences(u"->->>-", u"->"), 2u);
}

TEST(PyPrefix, LiteralComparison) {
    EXPECT_TRUE(Py::hasPrefix("abc", ""));
    EXPECT_TRUE(Py::hasPrefix("abc", "ab"));
    EXPECT_FALSE(Py::hasPrefix("ab", "abc"));
    // Bytes are compared literally; "é" is not folded to "e".
    EXPECT_FALSE(Py::hasPrefix(u8(U"\u00E9t\u00E9"), "e"));
    EXPECT_TRUE(Py::hasSuffix("abc", "bc"));
    EXPECT_FALSE(Py::hasSuffix("abc", "ab"));
}

TEST(PySlice, ClampsLikePython) {
    const std::string hello = u8(U"h\u00E9llo");
    // Indices count code points: 1 to 3 takes é (two bytes) and l.
    EXPECT_EQ(Py::slice(hello, 1, 3), u8(U"\u00E9l"));
    EXPECT_EQ(Py::slice(hello, -2), hello);
    EXPECT_EQ(Py::slice(hello, 2, 1), "");
    EXPECT_EQ(Py::slice(hello, 0, -1), "");
    EXPECT_EQ(Py::slice("0123456789", 0, 80), "0123456789");
}

TEST(PyEscape, EscapesTheFourteenSpecials) {
    EXPECT_EQ(Py::escapeLiteral("a.b*c"), "a\\.b\\*c");
    // Hyphen, space, '#' and '/' are not among the specials.
    EXPECT_EQ(Py::escapeLiteral("x-y #/"), "x-y #/");
    EXPECT_EQ(Py::escapeLiteral("\\"), "\\\\");
    EXPECT_EQ(Py::escapeLiteral("^$.|?*+()[]{}"), "\\^\\$\\.\\|\\?\\*\\+\\(\\)\\[\\]\\{\\}");
    EXPECT_EQ(Py::escapeLiteral(""), "");
}

TEST(PyLess, CodePointOrder) {
    EXPECT_TRUE(pyLess("Z", "a"));
    EXPECT_TRUE(pyLess("a", "ab"));
    EXPECT_FALSE(pyLess("a", "a"));
    // Precomposed é is U+00E9, which is greater than 'e' (U+0065), so it is not less than e
    // followed by U+0301.
    EXPECT_FALSE(pyLess(u8(U"\u00E9"), u8(U"e\u0301")));
    // U+FF5E sorts before U+1F600 by code point, though not by UTF-16 unit.
    EXPECT_TRUE(pyLess(u8(U"\uFF5E"), u8(U"\U0001F600")));
}

TEST(PyFormat, FixedRoundsHalfToEvenFromTheBinaryValue) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    // The stored 1.005 is just below 1.005, so it rounds down. 0.125 and 0.375 are exact halves
    // and go to the even digit, giving 0.12 and 0.38. A negative that rounds to zero keeps its
    // sign.
    const Case cases[] = {
        {1.005, 2, "1.00"}, {0.5, 0, "0"},     {1.5, 0, "2"},         {2.5, 0, "2"},
        {3.5, 0, "4"},      {0.125, 2, "0.12"}, {0.375, 2, "0.38"},   {12.0, 1, "12.0"},
        {-0.04, 1, "-0.0"}, {-0.0, 1, "-0.0"}, {1234567.891, 1, "1234567.9"},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
        {-std::numeric_limits<double>::infinity(), 0, "-inf"},
        {std::nan(""), 1, "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(pyFormatFixed(c.value, c.digits), c.text) << c.value;
    // Halves go to the even whole number: -2.5 becomes -2 and -0.5 becomes 0.
    EXPECT_EQ(pyWhole(0.5), 0);
    EXPECT_EQ(pyWhole(1.5), 2);
    EXPECT_EQ(pyWhole(-0.5), 0);
    EXPECT_EQ(pyWhole(-2.5), -2);
}

TEST(PyFormat, IgnoresTheProcessLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The name is copied because the string from setlocale may be overwritten by the next
    // setlocale call.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(pyFormatFixed(12.5, 1), "12.5");
    EXPECT_EQ(pyRepr(0.1), "0.1");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(PyFormat, ReprIsShortestRoundTrip) {
    struct Case {
        double value;
        const char* text;
    };
    // Large and small magnitudes switch to exponent form with at least two exponent digits. 0.0001
    // stays in fixed form.
    const Case cases[] = {{0.1, "0.1"}, {1.0, "1.0"}, {2.5, "2.5"}, {1e16, "1e+16"}, {1.5e-5, "1.5e-05"},
                          {123456789.125, "123456789.125"}, {-0.0, "-0.0"}, {0.0001, "0.0001"}};
    for (const auto& c : cases) EXPECT_EQ(pyRepr(c.value), c.text);
}

TEST(PyText, LastCodepoints) {
    EXPECT_EQ(lastCodepoints(std::string("abc"), 3), "abc");
    EXPECT_EQ(lastCodepoints(std::string("abcd"), 3), "bcd");
    EXPECT_EQ(lastCodepoints(std::string(""), 400), "");
    // The emoji is four bytes but counts as one code point.
    EXPECT_EQ(lastCodepoints(u8(U"a\U0001F600b"), 2), u8(U"\U0001F600b"));
}

TEST(PyText, RegexSplitKeepsEmptyPieces) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> digits(icu::RegexPattern::compile(u"[0-9]", 0, status));
    ASSERT_TRUE(U_SUCCESS(status));
    // The two adjacent digits in "22" leave an empty piece between them. "1" leaves empty pieces
    // before and after.
    EXPECT_EQ(regexSplit(*digits, "a1b22c"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(regexSplit(*digits, "abc"), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(regexSplit(*digits, "1"), (std::vector<std::string>{"", ""}));
}

TEST(PyText, BoundaryMatchesAtWordEdges) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes UTF-16, so the pattern from Py::boundary is converted first.
    const std::u16string pattern = toUtf16(Py::boundary());
    std::unique_ptr<icu::RegexPattern> re(
        icu::RegexPattern::compile(icu::UnicodeString(pattern.data(), static_cast<int32_t>(pattern.size())), 0, status));
    ASSERT_TRUE(U_SUCCESS(status));
    // "ab c" has boundaries at 0, 2, 3 and 4.
    EXPECT_EQ(regexSplit(*re, "ab c"), (std::vector<std::string>{"", "ab", " ", "c", ""}));
}
