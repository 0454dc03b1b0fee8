#include <gtest/gtest.h>

#include "common/Unicode.h"

#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace Common;

TEST(Unicode, DecodesWellFormedUtf8) {
    EXPECT_EQ(toCodePoints("a\xC3\xA9\xE2\x80\x8B\xF0\x9F\x98\x80"), (std::u32string{U'a', 0xE9, 0x200B, 0x1F600}));
}

TEST(Unicode, IllFormedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {"\xFF", {0xFFFD}},
        {"a\x80" "b", {U'a', 0xFFFD, U'b'}},
        {"\xC3", {0xFFFD}},                      // truncated at the end
        {"\xE2\x80", {0xFFFD}},                  // truncated three-byte sequence
        {"\xE2\x80" "a", {0xFFFD, U'a'}},        // resumes at the byte that broke it
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},          // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // encoded surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCodePoints(c.bytes), c.expected) << "input bytes: " << c.bytes.size();
        EXPECT_EQ(codePointCount(c.bytes), c.expected.size());
    }
}

namespace {

// A byte-at-a-time decoder written from the rules (a well-formed sequence is one
// code point; every maximal ill-formed subpart is one U+FFFD), to hold the
// block-wise decoder to.
std::u32string plainDecode(const std::string& s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        unsigned lo = 0x80, hi = 0xBF;
        if (b < 0x80) len = 1;
        else if (b >= 0xC2 && b <= 0xDF) len = 2;
        else if (b >= 0xE0 && b <= 0xEF) len = 3, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4) len = 4, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        if (len == 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        std::size_t k = 1;
        for (; k < len; ++k) {
            if (i + k >= s.size()) break;
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(k == len ? cp : 0xFFFD);
        i += k;
    }
    return out;
}

}  // namespace

TEST(Unicode, BlockwiseDecodingMatchesPlainDecoding) {
    // Random texts of long ASCII stretches, well-formed sequences and stray or
    // cut bytes, at every alignment against the eight-byte blocks.
    std::mt19937 rng(20261214);
    const std::vector<std::string> pieces = {"a", "The quick brown fox ", "0123456789abcdef", "\xC3\xA9", "\xE2\x80\x8B",
                                             "\xF0\x9F\x98\x80", "\x80", "\xFF", "\xC3", "\xE2\x80", "\xF0\x9F\x98",
                                             "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", std::string(1, '\0'), "\x7F"};
    for (int round = 0; round < 4000; ++round) {
        std::string s;
        // Some texts long enough to be decoded a piece at a time.
        const int count = static_cast<int>(rng() % (round % 200 == 0 ? 10000 : 24));
        for (int k = 0; k < count; ++k) s += pieces[rng() % pieces.size()];
        const std::u32string expected = plainDecode(s);
        ASSERT_EQ(toCodePoints(s), expected) << "round " << round;
        ASSERT_EQ(codePointCount(s), expected.size()) << "round " << round;
        std::u32string appended = U"kept";
        const bool wellFormed = appendCodePoints(appended, s);
        ASSERT_EQ(appended, U"kept" + expected) << "round " << round;
        ASSERT_EQ(wellFormed, expected.find(replacementCharacter) == std::u32string::npos) << "round " << round;
        if (wellFormed) {
            ASSERT_EQ(fromCodePoints(expected), s) << "round " << round;
        }
    }
}

// Every place a non-ASCII byte can sit in, and start from, across the wide and
// narrow steps of the search.
TEST(Unicode, FirstNonAsciiFindsTheFirstHighByteAtOrAfterTheStart) {
    for (std::size_t length = 0; length <= 72; ++length) {
        for (std::size_t high = 0; high <= length; ++high) {
            std::string text(length, 'a');
            if (high < length) text[high] = static_cast<char>(0x80 | (high % 0x7F));
            for (std::size_t from = 0; from <= length; ++from) {
                const std::size_t expected = high < length && high >= from ? high : length;
                ASSERT_EQ(firstNonAscii(text, from), expected) << length << " " << high << " " << from;
            }
        }
    }
}

// Well-formed exactly when decoding and encoding again gives the bytes back:
// random texts of ASCII runs (long enough for the wide steps), every length of
// sequence, their edges, U+FFFD itself, and cut, overlong and surrogate forms.
TEST(Unicode, WellFormedUtf8IsWhatRoundTrips) {
    const std::vector<std::string> bits = {
        "a", std::string(40, 'x'), "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEF\xBF\xBD",
        "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80",
        "\xF4\x90\x80\x80", "\xF5", "\xFF", "\x80", "\xBF", "\xEF\xBF", "\xF0\x90", "\xE2", std::string(1, '\0')};
    std::mt19937 rng(77);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i) text += bits[rng() % bits.size()];
        ASSERT_EQ(isWellFormedUtf8(text), fromCodePoints(toCodePoints(text)) == text) << round;
    }
}

TEST(Unicode, FromCodePointsSkipsNonScalars) {
    const std::u32string cps{U'a', 0xD800, 0xDFFF, 0x110000, 0x10FFFF, U'b'};
    EXPECT_EQ(fromCodePoints(cps), "a\xF4\x8F\xBF\xBF" "b");
}

TEST(Unicode, EncodingInPlaceMatchesAppendingEachCodePoint) {
    // Random code points of every length, with surrogates, values above
    // U+10FFFF and the edges of each encoding length mixed in.
    std::mt19937 rng(1412);
    const char32_t edges[] = {0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDFFF, 0xE000, 0xFFFF,
                              0x10000, 0x10FFFF, 0x110000, 0xFFFFFFFF};
    for (int round = 0; round < 3000; ++round) {
        std::u32string cps;
        // Some texts long enough to cross the pieces appendUtf8 encodes at once.
        const int count = static_cast<int>(rng() % (round % 10 == 0 ? 400 : 40));
        for (int k = 0; k < count; ++k) {
            switch (rng() % 4) {
            case 0: cps.push_back(static_cast<char32_t>(rng() % 0x80)); break;
            case 1: cps.push_back(edges[rng() % std::size(edges)]); break;
            case 2: cps.push_back(static_cast<char32_t>(rng() % 0x10000)); break;
            default: cps.push_back(static_cast<char32_t>(rng() % 0x120000)); break;
            }
        }
        std::string expected;
        for (char32_t cp : cps) appendUtf8(expected, cp);
        ASSERT_EQ(fromCodePoints(cps), expected) << "round " << round;
        std::string appended = "kept";
        appendUtf8(appended, cps);
        ASSERT_EQ(appended, "kept" + expected) << "round " << round;
    }
}

TEST(Unicode, Utf16RoundTripAndLoneSurrogates) {
    const std::string text = "x\xF0\x9F\x98\x80y";
    const std::u16string units = toUtf16(text);
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(fromUtf16(units), text);
    const std::u16string lone{u'a', char16_t(0xD83D), u'b', char16_t(0xDE00)};
    EXPECT_EQ(codePointsFromUtf16(lone), (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD}));
}

// The direct UTF-8 to UTF-16 conversion agrees with decoding to code points
// first, on random bytes: well-formed text, every kind of ill-formed sequence
// (cut short, overlong, surrogates, past U+10FFFF) and runs of ASCII that cross
// the eight-byte blocks.
TEST(Unicode, Utf16FromBytesAgreesWithCodePoints) {
    std::mt19937 rng(20);
    const std::vector<std::string> pieces = {"a",        "plain ascii run ", "\xC3\xA9",     "\xE2\x80\x8B",
                                             "\xF0\x9F\x98\x80", "\xC3",     "\xE2\x80",     "\xF0\x9F\x98",
                                             "\xC0\xAF", "\xED\xA0\x80",     "\xF4\x90\x80\x80", "\x80",
                                             "\xFF",     "\xE0\x9F\xBF",     "\xEF\xBF\xBF", "12345678"};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(rng() % 24);
        for (int k = 0; k < count; ++k) bytes += pieces[rng() % pieces.size()];
        ASSERT_EQ(toUtf16(bytes), toUtf16(toCodePoints(bytes))) << "round " << round;
    }
}

// The conversion in pieces: cut at any ASCII byte (never part of a sequence of
// several bytes, even an ill-formed one), the pieces convert to the pieces of
// the whole, and the measured length is the converted length.
TEST(Unicode, Utf16PiecesCutAtAsciiBytesJoinToTheWhole) {
    std::mt19937 rng(21);
    const std::vector<std::string> pieces = {"a", " ", "\xC3\xA9", "\xE2\x80\x8B", "\xF0\x9F\x98\x80", "\xC3",
                                             "\xE2\x80", "\xF0\x9F\x98", "\xC0\xAF", "\xED\xA0\x80", "\x80",
                                             "\xFF", "12345678"};
    for (int round = 0; round < 1000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(rng() % 16);
        for (int k = 0; k < count; ++k) bytes += pieces[rng() % pieces.size()];
        const std::u16string whole = toUtf16(bytes);
        ASSERT_EQ(utf16Length(bytes), whole.size()) << "round " << round;
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            if (cut < bytes.size() && static_cast<unsigned char>(bytes[cut]) >= 0x80) continue;
            std::u16string joined(bytes.size(), u'\0');
            std::size_t n = toUtf16Into(std::string_view(bytes).substr(0, cut), joined.data());
            n += toUtf16Into(std::string_view(bytes).substr(cut), joined.data() + n);
            joined.resize(n);
            ASSERT_EQ(joined, whole) << "round " << round << " cut " << cut;
        }
    }
}
