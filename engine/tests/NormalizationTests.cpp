/*
 * Checks the NFC, NFKC, NFD and NFKD entry points against the Unicode conformance file, and then
 * against edge cases. These include Hangul, blocking, combining classes, ill-formed input, long
 * mark runs, UTF-8 split across decoding pieces, in-place use and concurrent first use. The
 * conformance file is parsed once into a static, and each test reads it from there. The same file
 * also feeds the invariance sweep over code points it does not list. Both the code-point and the
 * UTF-8 overloads are compared with each other, and with the copying forms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Unicode.h"
#include "engine/Normalization.h"
#include "engine/UnicodeData.h"

using namespace ParvelleEngine;

namespace {

// Formats code points separated by spaces, so a failed comparison prints readable values and not
// raw UTF-32.
std::string hex(std::u32string_view cps) {
    std::string out;
    for (char32_t cp : cps) {
        if (!out.empty()) out += ' ';
        out += formatCodepoint(cp);
    }
    return out;
}

// Parses one field of space-separated hex numbers into code points. An empty field gives an empty
// string.
std::u32string parseField(const std::string& field) {
    std::u32string out;
    std::istringstream in(field);
    std::string token;
    while (in >> token) out.push_back(static_cast<char32_t>(std::stoul(token, nullptr, 16)));
    return out;
}

// c[0] to c[4] hold the file's five columns c1 to c5. The line number and part are kept for error
// messages and the part-1 index.
struct ConformanceLine {
    int lineNumber;
    int part;
    std::u32string c[5];
};

struct ConformanceData {
    std::vector<ConformanceLine> lines;
    // One flag per value from 0 to 0x10FFFF, surrogates included, so any scalar can index it
    // directly.
    std::vector<bool> listedInPart1 = std::vector<bool>(0x110000, false);
};

// Built once under the function-local static's thread-safe initialization, so every test shares
// one parse.
const ConformanceData& conformanceData() {
    static const ConformanceData data = [] {
        ConformanceData d;
        // If the file cannot be opened, getline fails at once and lines stays empty.
        // DataFileIsComplete then fails, while EveryLineHolds passes with nothing checked.
        std::ifstream in(std::string(PARVELLE_TEST_DATA) + "/NormalizationTest.txt");
        std::string line;
        int number = 0;
        int part = -1;
        while (std::getline(in, line)) {
            ++number;
            if (line.empty() || line[0] == '#') continue;
            if (line[0] == '@') {
                // A part header holds its part digit as the sixth character, which is read here
                // and applies to the lines that follow.
                part = line[5] - '0';
                continue;
            }
            ConformanceLine entry{number, part, {}};
            std::size_t start = 0;
            for (int i = 0; i < 5; ++i) {
                // The five columns end with semicolons, so anything after the fifth, such as the
                // trailing comment, is never parsed.
                const std::size_t semicolon = line.find(';', start);
                entry.c[i] = parseField(line.substr(start, semicolon - start));
                start = semicolon + 1;
            }
            // Lines of part 1 mark the first code point of c1 as listed. The invariance test skips
            // listed code points.
            if (part == 1) d.listedInPart1[entry.c[0][0]] = true;
            d.lines.push_back(std::move(entry));
        }
        return d;
    }();
    return data;
}

}  // namespace

TEST(NormalizationConformance, DataFileIsComplete) {
    const auto& data = conformanceData();
    // NormalizationTest.txt 16.0.0 has 19 965 test lines in six parts.
    EXPECT_EQ(data.lines.size(), 19965u);
    EXPECT_EQ(data.lines.back().part, 5);
    // Fixes how many code points part 1 marks, so a parse that drops or misreads part-1 lines is
    // caught.
    EXPECT_EQ(std::count(data.listedInPart1.begin(), data.listedInPart1.end(), true), 17085);
}

TEST(NormalizationConformance, EveryLineHolds) {
    int failures = 0;
    for (const ConformanceLine& t : conformanceData().lines) {
        const auto& c = t.c;
        // NFC: c2 == toNFC(c1) == toNFC(c2) == toNFC(c3); c4 == toNFC(c4) == toNFC(c5)
        // NFKC: c4 == toNFKC(c1) == ... == toNFKC(c5)
        // NFD: c3 == toNFD(c1) == toNFD(c2) == toNFD(c3); c5 == toNFD(c4) == toNFD(c5)
        // NFKD: c5 == toNFKD(c1) == ... == toNFKD(c5)
        const std::u32string* nfcExpected[5] = {&c[1], &c[1], &c[1], &c[3], &c[3]};
        const std::u32string* nfdExpected[5] = {&c[2], &c[2], &c[2], &c[4], &c[4]};
        // Failures are counted over the whole file and reporting stops after 20, but the loop
        // keeps going through the remaining lines.
        for (int i = 0; i < 5 && failures < 20; ++i) {
            const std::string utf8 = Common::fromCodePoints(c[i]);
            std::u32string inPlaceC = c[i], inPlaceKC = c[i];
            nfcInPlace(inPlaceC);
            nfkcInPlace(inPlaceKC);
            // One condition covers both copying and in-place forms and the UTF-8 overloads, so a
            // difference between entry points shows up as a failure here.
            const bool ok = nfc(c[i]) == *nfcExpected[i] && nfkc(c[i]) == c[3] &&
                            inPlaceC == *nfcExpected[i] && inPlaceKC == c[3] &&
                            nfd(c[i]) == *nfdExpected[i] && nfkd(c[i]) == c[4] &&
                            nfc(utf8) == Common::fromCodePoints(*nfcExpected[i]) &&
                            nfkc(utf8) == Common::fromCodePoints(c[3]);
            if (!ok) {
                ++failures;
                ADD_FAILURE() << "line " << t.lineNumber << " column " << i + 1 << ": "
                              << hex(c[i]) << " nfc " << hex(nfc(c[i])) << " nfkc "
                              << hex(nfkc(c[i])) << " nfd " << hex(nfd(c[i])) << " nfkd "
                              << hex(nfkd(c[i]));
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(NormalizationConformance, CodePointsNotListedAreInvariant) {
    const auto& listed = conformanceData().listedInPart1;
    int failures = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF && failures < 20; ++cp) {
        // Listed code points are covered by EveryLineHolds, and surrogates are skipped because
        // they are not scalars. Every other code point must be unchanged by all four forms.
        if (listed[cp] || !Common::isScalar(cp)) continue;
        const std::u32string one(1, cp);
        if (nfc(one) != one || nfkc(one) != one || nfd(one) != one || nfkd(one) != one) {
            ++failures;
            ADD_FAILURE() << formatCodepoint(cp) << " is not invariant";
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Normalization, EdgeCases) {
    struct Case {
        const char* what;
        std::u32string input;
        std::u32string nfcExpected;
        std::u32string nfkcExpected;
    };
    // Each case lists an input with its NFC and NFKC results. For example, U+0958 stays decomposed
    // as U+0915 U+093C because it is excluded from composition, and a mark before any starter is
    // left as it is.
    const Case cases[] = {
        {"e + acute", U"e\u0301", U"\u00E9", U"\u00E9"},
        {"angstrom sign", U"\u212B", U"\u00C5", U"\u00C5"},
        {"excluded from composition", U"\u0958", U"\u0915\u093C", U"\u0915\u093C"},
        {"ogonek composes first", U"A\u0328\u0301", U"\u0104\u0301", U"\u0104\u0301"},
        {"acute before ogonek is reordered", U"A\u0301\u0328", U"\u0104\u0301", U"\u0104\u0301"},
        {"fi ligature", U"\uFB01", U"\uFB01", U"fi"},
        {"one half", U"\u00BD", U"\u00BD", U"1\u20442"},
        {"empty", U"", U"", U""},
        {"ascii", U"plain text", U"plain text", U"plain text"},
        {"ideographic space", U"\u3000", U"\u3000", U" "},
        {"no-break space", U"a\u00A0b", U"a\u00A0b", U"a b"},
        {"mark before any starter", U"\u0301e", U"\u0301e", U"\u0301e"},
        {"blocked by a mark of class 230", U"e\u0301\u0301", U"\u00E9\u0301", U"\u00E9\u0301"},
        {"full decomposition of U+1E9B U+0323", U"\u1E9B\u0323", U"\u1E9B\u0323", U"\u1E69"},
        {"primary composite after Unicode 15", U"\U00016D63\U00016D67", U"\U00016D69",
         U"\U00016D69"},
    };
    // Each case goes through both the code-point and the UTF-8 overloads, compared in hex so a
    // failure shows the code points.
    for (const Case& c : cases) {
        EXPECT_EQ(hex(nfc(c.input)), hex(c.nfcExpected)) << c.what;
        EXPECT_EQ(hex(nfkc(c.input)), hex(c.nfkcExpected)) << c.what;
        EXPECT_EQ(nfc(Common::fromCodePoints(c.input)), Common::fromCodePoints(c.nfcExpected))
            << c.what;
        EXPECT_EQ(nfkc(Common::fromCodePoints(c.input)), Common::fromCodePoints(c.nfkcExpected))
            << c.what;
    }
}

TEST(Normalization, HangulComposition) {
    struct Case {
        std::u32string input;
        std::u32string expected;
    };
    // Composition follows the Hangul arithmetic: U+1112 U+1175 U+11C2 have indexes 18, 20 and 27,
    // and 0xAC00 + (18*21 + 20)*28 + 27 = 0xD7A3.
    const Case cases[] = {
        {U"\u1100\u1161", U"\uAC00"},
        {U"\u1100\u1161\u11A8", U"\uAC01"},
        {U"\uAC00\u11A8", U"\uAC01"},
        {U"\uAC00\u11A7", U"\uAC00\u11A7"},  // U+11A7 is no trailing consonant for composition
        {U"\uAC01\u11A8", U"\uAC01\u11A8"},  // already has a trailing consonant
        {U"\u1112\u1175\u11C2", U"\uD7A3"},  // the last syllable
        {U"\u1100\u0301\u1161", U"\u1100\u0301\u1161"},  // blocked by a mark
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(canonicalCompose(c.input)), hex(c.expected)) << hex(c.input);
    }
    EXPECT_EQ(hex(nfd(U"\uAC01")), hex(U"\u1100\u1161\u11A8"));
    EXPECT_EQ(hex(nfd(U"\uD7A3")), hex(U"\u1112\u1175\u11C2"));
}

TEST(Normalization, CanonicalComposeBlocking) {
    // A mark of higher class in between blocks a mark of lower class (input not reordered).
    EXPECT_EQ(hex(canonicalCompose(U"<\u0301\u0338")), hex(U"<\u0301\u0338"));
    EXPECT_EQ(hex(canonicalCompose(U"<\u0338")), hex(U"\u226E"));
    // U+0B47 U+0B3E compose although both are starters; a mark of class 230 between them
    // blocks the second starter.
    EXPECT_EQ(hex(canonicalCompose(U"\u0B47\u0B3E")), hex(U"\u0B4B"));
    // The acute has class 230 and is not a starter, so it stands between the two starters and
    // U+0B4B is not formed.
    EXPECT_EQ(hex(canonicalCompose(U"\u0B47\u0301\u0B3E")), hex(U"\u0B47\u0301\u0B3E"));
    EXPECT_EQ(canonicalCompose(U""), U"");
}

TEST(Normalization, CombiningClass) {
    struct Case {
        char32_t cp;
        unsigned ccc;
    };
    for (const Case& c : {Case{0x0301, 230}, Case{0x0041, 0}, Case{0x1E94A, 7},
                          Case{0x0345, 240}, Case{0x0315, 232}, Case{0x031B, 216},
                          Case{0x0000, 0}, Case{0x10FFFF, 0}, Case{0x110000, 0}}) {
        EXPECT_EQ(combiningClass(c.cp), c.ccc) << formatCodepoint(c.cp);
    }
}

TEST(Normalization, BadInput) {
    // Ill-formed UTF-8 becomes U+FFFD; nothing crashes.
    EXPECT_EQ(nfc(std::string_view("a\xFF" "b")), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(nfkc(std::string_view("\xE2\x82")), "\xEF\xBF\xBD");
    // Values that are no scalar are dropped from code-point input.
    EXPECT_EQ(nfc(std::u32string{U'a', char32_t(0xD800), char32_t(0x110000), U'b'}), U"ab");
    // compose returns UTF-8: e and U+0301 become U+00E9, encoded as C3 A9, and the trailing
    // surrogate is dropped.
    EXPECT_EQ(compose(std::u32string{U'e', 0x0301, char32_t(0xDFFF)}), "\xC3\xA9");
}

TEST(Normalization, LongRunsOfMarksAreOrdered) {
    // Many marks of alternating classes after one starter: canonical order sorts them stably.
    std::u32string input = U"a";
    // Marks alternate between U+0301, class 230, and U+0323, class 220. A stable sort by class
    // puts all 10000 U+0323 marks at positions 1 to 10000 and the 10000 U+0301 marks at 10001 to
    // 20000.
    for (int i = 0; i < 20000; ++i) input += (i % 2 == 0) ? U'\u0301' : U'\u0323';
    const std::u32string out = nfd(input);
    ASSERT_EQ(out.size(), input.size());
    EXPECT_EQ(out[1], U'\u0323');
    EXPECT_EQ(out[10000], U'\u0323');
    EXPECT_EQ(out[10001], U'\u0301');
    // The expected length is one less than the input, so exactly one composition happens among the
    // 20001 code points.
    EXPECT_EQ(nfc(input).size(), input.size() - 1);  // a + U+0323 compose to U+1EA1
}

TEST(Normalization, Utf8EntryAgreesWithCodePointEntry) {
    // Random bytes, mostly ill-formed, long enough to span many decoding pieces: the UTF-8
    // entry points must see exactly the code points that decoding the whole text gives.
    std::uint32_t state = 12345;
    // A linear congruential generator with a fixed seed, so every run uses the same bytes.
    // Shifting right by 24 gives values from 0 to 255.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    const std::string samples[] = {"\xCC\x81", "\xE1\x84\x80", "\xE1\x85\xA1", "\xEA\xB0\x80",
                                   "e", "\xEF\xAC\x81", "\xF0\x9F\x98\x80", "\xE2\x82"};
    for (int round = 0; round < 20; ++round) {
        std::string text;
        while (text.size() < 20000) {
            // Roughly half the picks append a sample sequence, one of them a truncated three-byte
            // lead. The rest append one random byte, which is often ill-formed.
            const auto pick = next();
            if (pick < 128) {
                text += samples[pick % std::size(samples)];
            } else {
                text.push_back(static_cast<char>(next()));
            }
        }
        const std::u32string cps = Common::toCodePoints(text);
        ASSERT_EQ(nfc(text), Common::fromCodePoints(nfc(cps))) << "round " << round;
        ASSERT_EQ(nfkc(text), Common::fromCodePoints(nfkc(cps))) << "round " << round;
        // The composition forms must equal canonicalCompose applied to the matching decomposition.
        ASSERT_EQ(nfc(cps), canonicalCompose(nfd(cps))) << "round " << round;
        ASSERT_EQ(nfkc(cps), canonicalCompose(nfkd(cps))) << "round " << round;
        // compose takes code points and returns UTF-8, so its result is compared with the UTF-8
        // NFC result directly.
        ASSERT_EQ(compose(nfd(cps)), nfc(text)) << "round " << round;
    }
}

// In place, the forms equal the copying ones, also where a form lengthens the text
// (ligatures, squared words, fractions) far more than anything before shortens it,
// and where it drops values that are no scalar.
TEST(Normalization, InPlaceAgreesWithCopy) {
    std::uint32_t state = 777;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The same generator as above, shifted by 8 to give wider values for lengths and picks.
        return state >> 8;
    };
    const std::u32string samples[] = {U"e", U"\u0301", U"\uFB01", U"\u3300", U"\u33FF", U"\uFDFA", U"\u00BD",
                                      U"\u1100", U"\u1161", U"\u11A8", U"\uAC00", U"\u00C5", U"\u212B", U"a",
                                      U" ", U"\u0323\u0307", U"\U0001D400", std::u32string(1, char32_t{0xD800}),
                                      std::u32string(1, char32_t{0x110000})};
    for (int round = 0; round < 400; ++round) {
        std::u32string cps;
        // The first 200 rounds use short texts under 40 code points, and the rest use 5000 to
        // 9999.
        const std::size_t length = round < 200 ? next() % 40 : 5000 + next() % 5000;
        const bool expanding = round % 4 == 0;  // mostly characters that lengthen
        while (cps.size() < length) {
            const auto pick = next() % std::size(samples);
            // In every fourth round, two picks out of three take one of samples[3] to samples[5],
            // the entries that grow under NFKC. This makes the output longer than the input in
            // those rounds.
            cps += expanding && next() % 3 ? samples[3 + next() % 3] : samples[pick];
        }
        std::u32string c = cps, kc = cps;
        nfcInPlace(c);
        nfkcInPlace(kc);
        ASSERT_EQ(c, nfc(cps)) << "round " << round;
        ASSERT_EQ(kc, nfkc(cps)) << "round " << round;
    }
    // In-place NFKC on an empty string leaves it empty.
    std::u32string empty;
    nfkcInPlace(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(Normalization, ContinuationBytesAcrossPieceBorders) {
    // A valid sequence followed by a long run of stray continuation bytes.
    std::string text(4094, 'a');
    // The 4094 'a' bytes place this three-byte sequence at bytes 4094 to 4096, so it straddles a
    // piece border.
    text += "\xE2\x82\xAC";  // crosses the first piece border
    text += std::string(9000, '\x80');
    text += "e\xCC\x81";
    const std::u32string cps = Common::toCodePoints(text);
    EXPECT_EQ(nfc(text), Common::fromCodePoints(nfc(cps)));
    // 4094 a's, one euro sign, 9000 stray bytes each becoming one U+FFFD, and e with an acute
    // composing to one code point give 4094 + 1 + 9000 + 1.
    EXPECT_EQ(Common::toCodePoints(nfc(text)).size(), 4094u + 1 + 9000 + 1);
}

TEST(Normalization, ConcurrentFirstUse) {
    // Each test runs in its own process, so these threads race to build the tables.
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the threads share no result data.
    std::vector<std::string> results(8);
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] {
            results[i] = nfkc(std::string_view("\xEF\xAC\x81 e\xCC\x81 \xE1\x84\x80\xE1\x85\xA1"));
        });
    }
    for (auto& t : threads) t.join();
    // The fi ligature becomes "fi", e with an acute becomes U+00E9, and U+1100 U+1161 become
    // U+AC00. Every thread must see the same tables whichever one built them.
    for (const auto& r : results) EXPECT_EQ(r, "fi \xC3\xA9 \xEA\xB0\x80");
}
