/*
 * Tests the shared reference routines: Unicode case folding, the Py string helpers, JSON quoting
 * and rendering, SHA-256 and the import type parsing. Most tests pin exact outputs, including
 * empty, out-of-range and ill-formed input. One randomized test checks that the fast byte-wise
 * quoting and the code-point quoting agree.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "VoiceEngine/ImportTypes.h"
#include "VoiceEngine/Py.h"
#include "VoiceEngine/PyJSON.h"
#include "VoiceEngine/SHA256.h"
#include "common/Unicode.h"

using namespace VoiceEngine;

namespace {
// Builds UTF-8 from code points, so non-ASCII cases can be written as char32_t literals.
std::string u8(std::u32string_view cps) { return Common::fromCodePoints(cps); }
}  // namespace

TEST(CaseFold, TablesHoldTheFullFoldingOfUnicode16) {
    // The counts pin the table sizes; the loop then checks that no code point is in both the
    // single and the multi table.
    EXPECT_EQ(CaseFold::single().size(), 1453u);
    EXPECT_EQ(CaseFold::multi().size(), 104u);
    for (const auto& [cp, _] : CaseFold::multi()) EXPECT_EQ(CaseFold::single().count(cp), 0u) << std::hex << static_cast<std::uint32_t>(cp);
    // One code point may fold to three.
    EXPECT_EQ(CaseFold::multi().at(0x0390), U"\u03B9\u0308\u0301");
    // A Unicode 16 addition (Garay capital letter) folds too.
    EXPECT_EQ(CaseFold::single().at(0x10D50), char32_t(0x10D70));
}

TEST(CaseFold, FoldsWithoutContextOrNormalisation) {
    struct Case {
        std::u32string in, out;
    };
    // Folding is per code point with no context, so a final sigma folds like any other and a
    // decomposed é stays decomposed.
    const Case cases[] = {
        {U"Straße", U"strasse"},
        {U"\u0130", U"i\u0307"},
        {U"ΣΑΣ", U"σασ"},
        {U"ΣΑς", U"σασ"},  // final sigma folds like any other
        {U"\u1E9E", U"ss"},
        {U"e\u0301", U"e\u0301"},
        {U"", U""},
        {U"@AZ[`az{ 09\t~", U"@az[`az{ 09\t~"},  // ASCII: A to Z only
    };
    // Each case runs through both the UTF-8 and the UTF-32 overload.
    for (const auto& c : cases) {
        EXPECT_EQ(Py::casefold(u8(c.in)), u8(c.out));
        EXPECT_EQ(Py::casefold(c.in), c.out);
    }
}

TEST(PyReexports, ExposeTheSharedRoutines) {
    // Stripping removes Unicode whitespace such as the no-break space and the line separator, not
    // just ASCII.
    EXPECT_EQ(Py::strip(u8(U"\u00A0x\u2028")), "x");
    EXPECT_EQ(Py::split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
    // Matches do not overlap, so "aa" occurs twice in "aaaa", not three times.
    EXPECT_EQ(Py::count("aaaa", "aa"), 2);
    // Indices count code points, so 1 to 3 takes the two-byte é and the l.
    EXPECT_EQ(Py::slice("h\xC3\xA9llo", 1, 3), "\xC3\xA9l");
    // Comparison is by code point: 'Z' is 0x5A and 'a' is 0x61.
    EXPECT_TRUE(pyLess("Z", "a"));
    // 0.125 is exactly halfway, and rounding goes to the even digit, giving 0.12.
    EXPECT_EQ(pyFormatFixed(0.125, 2), "0.12");
    EXPECT_EQ(pyWhole(-0.5), 0);
}

TEST(PyJSONRender, QuotesOnlyQuoteBackslashAndControls) {
    // The length 3 keeps the leading NUL. Only controls are escaped; DEL and U+2028 pass through
    // as raw bytes.
    EXPECT_EQ(PyJSON::quote(u8(std::u32string(U"\u0000\u007F\u2028", 3))),
              std::string("\"\\u0000").append(u8(U"\u007F\u2028")).append("\""));
    EXPECT_EQ(PyJSON::quote("a\"b\\c/d\b\t\n\f\r\x1b"), "\"a\\\"b\\\\c/d\\b\\t\\n\\f\\r\\u001b\"");
    EXPECT_EQ(PyJSON::quote(u8(U"h\u00E9 \U0001F600")), std::string("\"").append(u8(U"h\u00E9 \U0001F600")).append("\""));
}

// Well-formed text is quoted byte by byte, the rest code point by code point:
// both give what the code-point form gives, for every control, the escaped
// characters, characters of every length and bytes that are not UTF-8.
TEST(PyJSONRender, QuoteEqualsTheCodePointForm) {
    // Pieces include stray lead bytes, truncated sequences and an encoded surrogate, so the
    // ill-formed path is exercised.
    std::vector<std::string> bits = {"plain words ", "\"", "\\", "/", "\x7F", "\u00E9", "\u2028", "\U0001F600",
                                     "\uFFFD", "\xFF", "\xC3", "\xE2\x80", "\xED\xA0\x80"};
    for (char c = 0; c < 0x20; ++c) bits.emplace_back(1, c);
    // A fixed seed makes every failing round reproducible; the round number is streamed with the
    // failure.
    std::mt19937 rng(23);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) text += bits[rng() % bits.size()];
        ASSERT_EQ(PyJSON::quote(text), PyJSON::quoteCodePoints(text)) << round;
        std::string appended = "x";
        // appendQuoted must add after existing content and leave the "x" prefix intact.
        PyJSON::appendQuoted(appended, text);
        ASSERT_EQ(appended, "x" + PyJSON::quoteCodePoints(text)) << round;
    }
}

TEST(PyJSONRender, OneLineAndIndentedForms) {
    const PyJSON value = PyJSON::object({
        {"a", PyJSON::int_(1)},
        {"b", PyJSON::object({{"c", PyJSON::bool_(true)}})},
    });
    // The one-line form separates with ", " and ": "; the indented form puts each member on its
    // own line.
    EXPECT_EQ(value.render(), "{\"a\": 1, \"b\": {\"c\": true}}");
    EXPECT_EQ(value.render(2), "{\n  \"a\": 1,\n  \"b\": {\n    \"c\": true\n  }\n}");
    // Empty containers stay "{}" and "[]" even when indented.
    EXPECT_EQ(PyJSON::object({}).render(2), "{}");
    EXPECT_EQ(PyJSON::array({}).render(2), "[]");
    EXPECT_EQ(PyJSON::array({PyJSON::null(), PyJSON::string("x"), PyJSON::int_(-3)}).render(), "[null, \"x\", -3]");
    EXPECT_EQ(PyJSON::array({PyJSON::int_(1), PyJSON::array({PyJSON::int_(2)})}).render(4),
              "[\n    1,\n    [\n        2\n    ]\n]");
    // Duplicate keys are kept, in insertion order.
    EXPECT_EQ(PyJSON::object({{"k", PyJSON::int_(1)}, {"k", PyJSON::int_(2)}}).render(), "{\"k\": 1, \"k\": 2}");
}

TEST(PyJSONRender, Doubles) {
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "1.0"}, {3.0, "3.0"}, {-0.0, "0.0"}, {-7.0, "-7.0"}, {0.5, "0.5"}, {0.1, "0.1"},
        {1e15, "1000000000000000.0"}, {1e16, "1e+16"}, {1e-7, "1e-07"}, {123456789012345.0, "123456789012345.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(PyJSON::double_(c.x).render(), c.text) << c.x;
}

TEST(SHA256Digest, StandardVectors) {
    // Standard test vectors: the empty string, "abc", a two-block message and a million 'a'
    // characters.
    EXPECT_EQ(SHA256::hexDigest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(SHA256::hexDigest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(SHA256::hexDigest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(SHA256::hexDigest(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // Fed in uneven pieces, the same digest.
    SHA256::Hasher h;
    const std::string text(1000, 'q');
    // 1000 bytes in pieces of 37: 27 full pieces and a final one of 1 byte.
    for (std::size_t i = 0; i < text.size(); i += 37) h.update(std::string_view(text).substr(i, 37));
    EXPECT_EQ(SHA256::hex(h.finish()), SHA256::hexDigest(text));
    EXPECT_EQ(SHA256::digest("abc")[0], 0xba);
}

TEST(ImportTypes, RawValuesAndParsing) {
    EXPECT_EQ(rawValue(VoiceImportFormat::slackExport), "slack-export");
    EXPECT_EQ(voiceImportFormat("jsonl"), VoiceImportFormat::jsonl);
    // Parsing is case-sensitive; an unknown spelling gives nullopt.
    EXPECT_EQ(voiceImportFormat("JSONL"), std::nullopt);
    EXPECT_EQ(voiceRegister("docs"), VoiceRegister::docs);
    EXPECT_EQ(voiceRegisterParsing("email"), VoiceRegister::email);
    try {
        // A leading space is rejected, and the error carries the input verbatim.
        voiceRegisterParsing(" chat");
        FAIL();
    } catch (const VoiceRegisterError& e) {
        EXPECT_EQ(e.text(), " chat");
    }
    EXPECT_EQ(VoiceImportError::unreadable("/x"), VoiceImportError::unreadable("/x"));
    EXPECT_FALSE(VoiceImportError::unreadable("/x") == VoiceImportError::notAMailbox("/x"));
}

TEST(PyReexports, EdgeCasesOfTheContracts) {
    // The ideographic space splits words.
    EXPECT_EQ(Py::splitWhitespace(u8(U"a\u3000b")), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Py::splitWhitespace("").empty());
    EXPECT_EQ(Py::split("a,", ","), (std::vector<std::string>{"a", ""}));
    // An empty text splits into one empty string; an empty separator returns the text whole.
    EXPECT_EQ(Py::split("", ","), (std::vector<std::string>{""}));
    EXPECT_EQ(Py::split("abc", ""), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(Py::count("anything", ""), 0);
    // Non-overlapping and by code point: the text holds a single run of two emoji, so the count is
    // 1.
    EXPECT_EQ(Py::count(u8(U"\U0001F600\U0001F600x\U0001F600"), u8(U"\U0001F600\U0001F600")), 1);
    EXPECT_TRUE(Py::hasPrefix("abc", ""));
    // The prefix test works on whole code points, so the é does not start with "e".
    EXPECT_FALSE(Py::hasPrefix(u8(U"\u00E9"), "e"));
    EXPECT_TRUE(Py::hasSuffix("abc", "bc"));
    // A start of -2 returns the whole text, start past end gives empty, an end past the length
    // clamps, and an end of -1 gives empty.
    EXPECT_EQ(Py::slice("h\xC3\xA9llo", -2), "h\xC3\xA9llo");
    EXPECT_EQ(Py::slice("h\xC3\xA9llo", 2, 1), "");
    EXPECT_EQ(Py::slice("0123456789", 0, 80), "0123456789");
    EXPECT_EQ(Py::slice("0123456789", 0, -1), "");
    EXPECT_TRUE(pyLess("a", "ab"));
    // No normalisation: U+00E9 is above 'e', so it is not less than the decomposed form.
    EXPECT_FALSE(pyLess(u8(U"\u00E9"), u8(U"e\u0301")));
    EXPECT_FALSE(pyLess("same", "same"));
    // Half to even again: 2.5 with no decimals gives "2", and a negative value that rounds to zero
    // keeps its sign.
    EXPECT_EQ(pyFormatFixed(2.5, 0), "2");
    EXPECT_EQ(pyFormatFixed(-0.04, 1), "-0.0");
    EXPECT_EQ(pyFormatFixed(1234567.891, 1), "1234567.9");
    EXPECT_EQ(pyWhole(1.5), 2);
    EXPECT_EQ(pyWhole(0.5), 0);
    // The second argument is a set of characters removed from both ends, in any order.
    EXPECT_EQ(Py::strip("xxhixy", "yx"), "hi");
    EXPECT_EQ(Py::rstrip("a\r\r", "\r"), "a");
    EXPECT_EQ(Py::lstrip(" a "), "a ");
}
