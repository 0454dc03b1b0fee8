// The hand scans that stand in for three corpus-wide patterns must find
// exactly what the ICU patterns find, on texts built to hit their edges.
#include <gtest/gtest.h>

#include <random>

#include "MoneyScan.h"
#include "ProfileScans.h"
#include "StatsText.h"
#include "common/Py.h"
#include "common/Unicode.h"
#include "VoiceEngine/ProfileStatistics.h"
#include "VoiceEngine/StyleStatistics.h"

using namespace VoiceEngine;
using namespace VoiceEngine::detail;

namespace {

// The UnicodeString aliases the text read-only. Matches are collected left to right as start and
// end offsets in UTF-16 code units, the same units Span uses.
std::vector<std::pair<int32_t, int32_t>> icuSpans(const icu::RegexPattern& p, const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
    std::unique_ptr<icu::RegexMatcher> m(p.matcher(input, status));
    std::vector<std::pair<int32_t, int32_t>> out;
    while (m->find(status)) out.emplace_back(m->start(status), m->end(status));
    return out;
}

// Turns scanner spans into pairs so they compare directly with icuSpans.
std::vector<std::pair<int32_t, int32_t>> pairs(const std::vector<Span>& spans) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& s : spans) out.emplace_back(s.start, s.end);
    return out;
}

// Random texts made of pieces that the patterns care about.
std::u16string randomText(std::mt19937& rng, const std::vector<std::u16string>& pieces, int length) {
    // length counts pieces, not code units; pieces must not be empty, or the upper bound
    // underflows.
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::u16string out;
    for (int i = 0; i < length; ++i) out += pieces[pick(rng)];
    return out;
}

}  // namespace

TEST(VoiceScanDifferential, WordScanEqualsWordPattern) {
    std::mt19937 rng(1);
    // A lone high surrogate and a letter outside the BMP test the scan on surrogates, paired and
    // unpaired.
    const std::vector<std::u16string> pieces = {u"a", u"Z", u"'", u"\u2019", u" ", u"-", u"1", u"\u00E9", u"_",
                                                u"\U0001D400", u"\xD800", u"ab", u"\n", u"q'"};
    for (int round = 0; round < 3000; ++round) {
        // Lengths cycle through 0 to 39 pieces, so the empty text is covered too.
        const std::u16string t = randomText(rng, pieces, round % 40);
        ASSERT_EQ(pairs(scanWordSpans(t)), icuSpans(VoiceStats::wordRegex(), t)) << round;
    }
}

TEST(VoiceScanDifferential, DigitRunCountEqualsDigitPattern) {
    std::mt19937 rng(3);
    // Decimal digits of other scripts, a digit outside the BMP, superscript two and split
    // surrogate halves probe which characters count as digits.
    const std::vector<std::u16string> pieces = {u"1", u"0", u"9", u"a", u" ", u"\u0660", u"\u0966", u"\uFF10",
                                                u"\U0001D7CE", u"\U0001F600", u"\xD835", u"\xDFCE", u"\u00B2", u"."};
    for (int round = 0; round < 3000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 40);
        // Only the number of runs is compared, not their positions.
        ASSERT_EQ(countDigitRuns(t), icuSpans(VoiceStats::digitRegex(), t).size()) << round;
    }
}

TEST(VoiceScanDifferential, LinkScanEqualsLinkPattern) {
    std::mt19937 rng(4);
    // Mixed-case spellings, characters that fold to ASCII letters under case-insensitive matching,
    // and many kinds of space probe where a link starts and ends.
    const std::vector<std::u16string> pieces = {u"http", u"HTTP", u"hTtP", u"s", u"S", u"\u017F", u"://", u":/", u"/",
                                                u"www", u"WwW", u".", u"w", u"h", u"x", u" ", u"\u00A0", u"\u3000",
                                                u"\u200B", u"\n", u"\u001D", u"\xD800", u"\U0001F600", u"\u1E96",
                                                u"\uFF48", u"\u212A", u"https://a", u"www.b"};
    for (int round = 0; round < 20000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 24);
        // The text is printed as UTF-8 so a failing case can be read.
        ASSERT_EQ(pairs(scanLinks(t)), icuSpans(VoiceStats::urlRegex(), t)) << round << " " << Common::fromUtf16(t);
    }
}

TEST(VoiceScanDifferential, SentenceBreakScanEqualsSplitPattern) {
    std::mt19937 rng(2);
    const std::vector<std::u16string> pieces = {u"a", u".", u"!", u"?", u" ", u"\n", u"\t", u"\u3000", u"\u2028",
                                                u"\u0085", u"\u001C", u"x.", u"\U0001F600", u"\u200B", u"\u007F", u"~"};
    for (int round = 0; round < 3000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 40);
        // Each match of the split pattern is one break: its start ends a sentence and its end
        // starts the next.
        const auto breaks = icuSpans(VoiceStats::sentenceSplitRegex(), t);
        ASSERT_EQ(pairs(scanSentenceBreaks(t)), breaks) << round;
        // The sentences are the stripped, non-empty pieces between the breaks.
        std::vector<std::u16string_view> expected;
        std::size_t from = 0;
        // Runs once past the last break so the tail after it becomes a piece as well.
        for (std::size_t k = 0; k <= breaks.size(); ++k) {
            const std::size_t to = k < breaks.size() ? static_cast<std::size_t>(breaks[k].first) : t.size();
            if (auto piece = strip16(std::u16string_view(t).substr(from, to - from)); !piece.empty())
                expected.push_back(piece);
            // The next piece begins where this break's match ends, not where it starts.
            if (k < breaks.size()) from = static_cast<std::size_t>(breaks[k].second);
        }
        ASSERT_EQ(sentences16(t), expected) << round;
    }
}

TEST(VoiceScanDifferential, MoneyScanEqualsMoneyPattern) {
    std::mt19937 rng(3);
    // Currency symbols, codes and words in several cases and spellings, with case-folding
    // look-alikes and non-ASCII digits, probe where an amount begins and ends.
    const std::vector<std::u16string> pieces = {
        u"$",     u"\u20AC", u"\u00A3", u"\u00A5", u"\u20B9", u"5",      u"12",     u",",      u".",
        u" ",     u"\n",     u"\u00A0", u"usd",    u"USD",    u"eur",    u"euro",   u"euros",  u"gbp",
        u"chf",   u"jpy",    u"cad",    u"aud",    u"inr",    u"dollar", u"dollars", u"pound", u"cents",
        u"cent",  u"bucks",  u"BUC\u212AS", u"quid", u"grand", u"u\u017Fd", u"x",   u"_",      u"e",
        u"\u0663", u"\U0001D7CE", u"\u0345", u"\u00E9", u"s", u"\xDC00", u"-", u"zone", u"k",
    };
    for (int round = 0; round < 20000; ++round) {
        // At most 13 pieces per text, over 20000 rounds.
        const std::u16string t = randomText(rng, pieces, round % 14);
        ASSERT_EQ(pairs(scanMoney(t)), icuSpans(VoiceStats::moneyRegex(), t))
            << round << " " << Common::fromUtf16(t);
    }
}

// The profile decodes messages to UTF-16 by hand; it must agree with the
// shared decoder on well-formed and ill-formed bytes alike.
TEST(VoiceScanDifferential, Utf16DecodeEqualsSharedDecoder) {
    // Short texts, both well-formed and ill-formed, must decode exactly as the shared decoder
    // does.
    const std::vector<std::string> table = {
        "", "plain", "it\u2019s", "\u00E9t\u00E9", "\U0001F600 ok", "\xFF", "a\xC0\xAF" "b", "\xE0\x80\x80",
        "\xED\xA0\x80", "\xED\x9F\xBF", "\xF4\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF",
        "\xE2\x82", "x\xE2\x82", "\xC3", "\xF0\x9F\x98", "\x80" "abc", "\xC2\x80\xDF\xBF", "\xEF\xBF\xBF"};
    for (const auto& s : table) EXPECT_EQ(u16(s), Common::toUtf16(s)) << Common::Py::escapeLiteral(s);
    // Random byte strings of up to 8 bytes are drawn from ASCII and from bytes near the lead and
    // continuation boundaries.
    const unsigned char bytes[] = {'a', ' ', 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF,
                                   0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        std::string s;
        const std::size_t len = rng() % 9;
        for (std::size_t i = 0; i < len; ++i) s.push_back(static_cast<char>(bytes[rng() % sizeof(bytes)]));
        // appendUtf16 must add after the "<" already there, not overwrite it.
        std::u16string appended = u"<";
        appendUtf16(appended, s);
        ASSERT_EQ(appended, std::u16string(u"<").append(Common::toUtf16(s))) << Common::Py::escapeLiteral(s);
    }
    // Longer texts, mostly ASCII, so that runs of eight plain bytes are
    // decoded together next to multi-byte and ill-formed sequences.
    const std::vector<std::string> pieces = {"a", "plain text", " ", "\u00E9", "\u2019", "\U0001F600", "\xFF",
                                             "\xE2\x82", "\xC3", "12345678", "\n"};
    // Pieces such as "12345678" give eight-byte ASCII runs beside multi-byte and broken sequences.
    for (int round = 0; round < 5000; ++round) {
        std::string s;
        const std::size_t len = rng() % 12;
        for (std::size_t i = 0; i < len; ++i) s += pieces[rng() % pieces.size()];
        ASSERT_EQ(u16(s), Common::toUtf16(s)) << Common::Py::escapeLiteral(s);
    }
}

TEST(VoiceScanDifferential, PathScanEqualsPathPattern) {
    std::mt19937 rng(5);
    const std::vector<std::u16string> pieces = {
        u"/",  u"~",  u".",  u"..", u"a",   u"Z",  u"0",  u"_",  u"-",  u" ",  u"\n", u"x/", u"/usr", u"\u00E9",
        u"\u0663", u"\u2160", u"\U0001D400", u"\U0001F600", u"\xD835", u"\xDC00", u"\u0345", u"\u00B2", u":",
        u"~/", u"./", u"../", u"//", u"\u3000"};
    for (int round = 0; round < 20000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 16);
        std::vector<Span> found;
        // The scan appends each path it finds to the given vector, here over the whole text.
        scanPaths(t, 0, t.size(), found);
        ASSERT_EQ(pairs(found), icuSpans(VoiceStats::pathRegex(), t)) << round << " " << Common::fromUtf16(t);
        // The counting form must agree with the number of spans the scan finds.
        ASSERT_EQ(countPaths(t, 0, t.size()), found.size());
        // Inside a range the scan sees nothing outside it, as the pattern
        // does on that range alone.
        const std::size_t a = rng() % (t.size() + 1), b = a + rng() % (t.size() - a + 1);
        std::vector<Span> inRange;
        scanPaths(t, a, b, inRange);
        auto expected = icuSpans(VoiceStats::pathRegex(), t.substr(a, b - a));
        // Matches on the substring start at 0, so they are shifted by a back into whole-text
        // offsets.
        for (auto& [s, e] : expected) s += static_cast<int32_t>(a), e += static_cast<int32_t>(a);
        ASSERT_EQ(pairs(inRange), expected) << round << " " << a << " " << b << " " << Common::fromUtf16(t);
    }
}

TEST(VoiceScanDifferential, NumberedMarkerCountEqualsNumberedPattern) {
    std::mt19937 rng(6);
    const std::vector<std::u16string> pieces = {u"1",      u"23",     u".",      u")",      u" ",  u"\n",
                                                u"\t",     u";",      u"(",      u"a",      u"x1", u"\u0663",
                                                u"\U0001D7CE", u"\u00A0", u"\u3000", u"\u200B", u"\xD835", u"\u00B2"};
    for (int round = 0; round < 20000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 14);
        // The count with no limit must equal the number of pattern matches.
        const std::size_t all = icuSpans(VoiceStats::numberedRegex(), t).size();
        ASSERT_EQ(countNumberedMarkers(t, SIZE_MAX), all) << round << " " << Common::fromUtf16(t);
        // With a limit of 2 the count stops early, giving the smaller of the full count and 2.
        ASSERT_EQ(countNumberedMarkers(t, 2), std::min<std::size_t>(all, 2)) << round;
    }
}

TEST(VoiceScanDifferential, BulletScanEqualsBulletPattern) {
    std::mt19937 rng(8);
    // Bullet and heading marks, runs of hashes and assorted spaces and line breaks probe where a
    // marker counts.
    const std::vector<std::u16string> pieces = {u"-", u"*", u"+", u"#", u"###", u"######", u"\u2022", u" ", u"\t",
                                                u"\n", u"\r", u"\u00A0", u"\u3000", u"a", u"\U0001F600", u"\u2028"};
    for (int round = 0; round < 20000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 12);
        // Only whether any match exists is compared, not where.
        ASSERT_EQ(hasBulletOrHeading(t), !icuSpans(VoiceStats::bulletRegex(), t).empty())
            << round << " " << Common::fromUtf16(t);
    }
}

TEST(VoiceScanDifferential, AlsoCountEqualsAlsoPattern) {
    std::mt19937 rng(9);
    // Case variants, a long s, characters whose case folding spans several letters and non-letters
    // around the word probe both the matching and the word edges.
    const std::vector<std::u16string> pieces = {
        u"also", u"ALSO", u"aLsO", u"al\u017Fo", u"a",  u"l",  u"s",  u"o",  u" ",  u"_",  u"1",  u"\u00E9",
        u"\u0345", u"\u212A", u"\U0001D400", u"\U0001F600", u"\xD835", u"\u1E9A", u"\u00DF", u"\uFB02",
        u"\u0663", u"-", u"\u2160", u"\u24B6"};
    for (int round = 0; round < 20000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 12);
        const std::size_t all = icuSpans(VoiceStats::alsoRegex(), t).size();
        ASSERT_EQ(countAlso(t, SIZE_MAX), all) << round << " " << Common::fromUtf16(t);
        // As with the numbered markers, a limit of 2 cuts the count short.
        ASSERT_EQ(countAlso(t, 2), std::min<std::size_t>(all, 2)) << round;
    }
}

// The contraction test reads the end of a word of the word pattern instead of
// running the contraction pattern over it.
TEST(VoiceScanDifferential, ContractionTestEqualsContractionPattern) {
    std::mt19937 rng(12);
    const std::vector<std::u16string> pieces = {u"a", u"T", u"t", u"s", u"S", u"r", u"E", u"e", u"v", u"V",
                                                u"l", u"L", u"d", u"D", u"m", u"M", u"'", u"\u2019", u"x"};
    for (int round = 0; round < 20000; ++round) {
        // Words of 1 to 7 pieces, built from letters that end contractions and both apostrophes.
        const std::u16string t = randomText(rng, pieces, 1 + round % 7);
        // Every word the word scan yields is tested alone; the pattern runs on a copy of just that
        // word.
        for (auto w : words16(t))
            ASSERT_EQ(isContractionWord(w), !icuSpans(VoiceStats::contractionRegex(), std::u16string(w)).empty())
                << Common::fromUtf16(w);
    }
}

// All marks are counted in one pass; each count is the plain count of
// non-overlapping occurrences.
TEST(VoiceScanDifferential, MarkCountsEqualPlainCounts) {
    std::mt19937 rng(13);
    const std::vector<std::u16string> pieces = {u" ", u"-", u">", u",", u"(", u";", u"\u2014", u" - ", u"->", u"a",
                                                u"\n", u"\U0001F600"};
    for (int round = 0; round < 20000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 20);
        // One pass yields all six counts, each checked against a separate plain count of its mark.
        const MarkCounts c = countMarks(t);
        ASSERT_EQ(c.commas, Common::countOccurrences(t, u",")) << round;
        // " - " and "->" share characters with single pieces, so this checks that overlapping
        // pieces are not counted twice.
        ASSERT_EQ(c.dashConnectors, Common::countOccurrences(t, u" - ")) << Common::fromUtf16(t);
        ASSERT_EQ(c.emDashes, Common::countOccurrences(t, u"\u2014")) << round;
        ASSERT_EQ(c.arrows, Common::countOccurrences(t, u"->")) << round;
        ASSERT_EQ(c.parens, Common::countOccurrences(t, u"(")) << round;
        ASSERT_EQ(c.semicolons, Common::countOccurrences(t, u";")) << round;
    }
}

TEST(VoiceScanDifferential, ThinkAndImageScansEqualTheirPatterns) {
    // Openings without a close, and tags without a "]": one pass finds nothing.
    std::u16string unclosed;
    // 600 openings without a close make a long text in which nothing should match.
    for (int i = 0; i < 600; ++i) unclosed += u"<think>[Image ";
    EXPECT_TRUE(scanThinkBlocks(unclosed).empty());
    EXPECT_TRUE(scanImageTags(unclosed).empty());
    // One closing tag and one "]" at the end give matches that must equal the patterns' matches.
    const std::u16string closed = unclosed + u"</THINK>]  x";
    EXPECT_EQ(pairs(scanThinkBlocks(closed)), icuSpans(VoiceStats::thinkRegex(), closed));
    EXPECT_EQ(pairs(scanImageTags(closed)), icuSpans(VoiceStats::imageRegex(), closed));

    std::mt19937 rng(19);
    const std::vector<std::u16string> pieces = {
        u"<think>", u"</think>", u"<THINK>", u"</Think>", u"<thin\u212A>", u"</thin\u212A>", u"<th\u0130nk>",
        u"<th\u0131nk>", u"<", u">", u"/", u"think", u"k", u"x", u"[Image", u"[image", u"[Imag", u"]", u"[", u" ",
        u"\u3000", u"\u00A0", u"\u200B", u"\n", u"\xD800", u"\U0001F600"};
    for (int round = 0; round < 20000; ++round) {
        // Up to 23 pieces per text, so openings, closes and brackets mix freely.
        const std::u16string t = randomText(rng, pieces, round % 24);
        ASSERT_EQ(pairs(scanThinkBlocks(t)), icuSpans(VoiceStats::thinkRegex(), t)) << Common::fromUtf16(t);
        ASSERT_EQ(pairs(scanImageTags(t)), icuSpans(VoiceStats::imageRegex(), t)) << Common::fromUtf16(t);
    }
}
