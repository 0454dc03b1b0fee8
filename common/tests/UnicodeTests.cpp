#include <gtest/gtest.h>

#include "common/Unicode.h"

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

TEST(Unicode, FromCodePointsSkipsNonScalars) {
    const std::u32string cps{U'a', 0xD800, 0xDFFF, 0x110000, 0x10FFFF, U'b'};
    EXPECT_EQ(fromCodePoints(cps), "a\xF4\x8F\xBF\xBF" "b");
}

TEST(Unicode, Utf16RoundTripAndLoneSurrogates) {
    const std::string text = "x\xF0\x9F\x98\x80y";
    const std::u16string units = toUtf16(text);
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(fromUtf16(units), text);
    const std::u16string lone{u'a', char16_t(0xD83D), u'b', char16_t(0xDE00)};
    EXPECT_EQ(codePointsFromUtf16(lone), (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD}));
}
