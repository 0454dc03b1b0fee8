#include <gtest/gtest.h>

#include <random>

#include "Alignment.h"
#include "common/Unicode.h"

using namespace ParvelleDocuments::detail;

namespace {

std::vector<std::u32string> runs(const std::vector<Segment>& segs, const std::u32string& cleaned) {
    return distribute(segs, cleaned);
}

Segment real(std::u32string s) { return {std::move(s), false}; }
Segment virt(std::u32string s) { return {std::move(s), true}; }

// The spread of the paragraph as UTF-8 (common ends found on the bytes, only
// the middle decoded) gives every segment the UTF-8 of what distribute gives it.
void expectUtf8SpreadAgrees(const std::vector<Segment>& segs, const std::u32string& cleaned) {
    std::string text;
    std::vector<std::size_t> start;
    std::vector<char> isVirtual;
    for (const Segment& s : segs) {
        start.push_back(text.size());
        text += Common::fromCodePoints(s.text);
        isVirtual.push_back(s.isVirtual ? 1 : 0);
    }
    start.push_back(text.size());
    const std::string cleaned8 = Common::fromCodePoints(cleaned);
    const auto [prefix, suffix] = commonEnds(text, cleaned8);
    // The ends in code points, counted directly.
    std::u32string joined;
    for (const Segment& s : segs) joined += s.text;
    std::size_t p = 0, q = 0;
    while (p < joined.size() && p < cleaned.size() && joined[p] == cleaned[p]) ++p;
    while (q < joined.size() - p && q < cleaned.size() - p && joined[joined.size() - 1 - q] == cleaned[cleaned.size() - 1 - q]) ++q;
    ASSERT_EQ(prefix, Common::fromCodePoints(joined.substr(0, p)).size());
    ASSERT_EQ(suffix, Common::fromCodePoints(joined.substr(joined.size() - q)).size());

    std::vector<Share> shares;
    distributeUtf8(text, start, isVirtual, cleaned8, prefix, suffix, shares);
    std::vector<std::string> got(segs.size());
    std::size_t covered = 0;
    for (const Share& share : shares) {
        ASSERT_EQ(share.begin, covered);  // in the order of the cleaned text, each byte once
        got[share.segment] += cleaned8.substr(share.begin, share.end - share.begin);
        covered = share.end;
    }
    ASSERT_EQ(covered, cleaned8.size());
    const std::vector<std::u32string> expected = distribute(segs, cleaned);
    for (std::size_t s = 0; s < segs.size(); ++s) ASSERT_EQ(got[s], Common::fromCodePoints(expected[s])) << "segment " << s;
}

}  // namespace

// The common ends are whole characters, however many bytes of the first
// differing character (from either end) agree.
TEST(Alignment, CommonEndsStopAtCharacterBoundaries) {
    struct Case {
        std::string a, b;
        std::size_t prefix, suffix;
    };
    const std::vector<Case> cases = {
        {"", "", 0, 0},
        {"abc", "abc", 3, 0},
        {"abc", "", 0, 0},
        {"ab\u2019cd", "ab\u2014cd", 2, 2},            // E2 80 99 / E2 80 94: two lead bytes agree
        {"x\u00A9", "y\u00E9", 0, 0},                  // C2 A9 / C3 A9: the last byte agrees
        {"\U0001F600z", "\U0001F601z", 0, 1},
        {"a\u00E9\u00E9b", "a\u00E9b", 3, 1},           // the suffix stays clear of the prefix
        {"long enough text\u200B to pass whole words", "long enough text to pass whole words", 16, 20},
        {"aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaa", 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(commonEnds(c.a, c.b), std::make_pair(c.prefix, c.suffix));
        ASSERT_NO_FATAL_FAILURE(expectUtf8SpreadAgrees({real(Common::toCodePoints(c.a))}, Common::toCodePoints(c.b)));
    }
}

TEST(Alignment, KeptCharactersStayInTheirRun) {
    EXPECT_EQ(runs({real(U"Hello "), real(U"world")}, U"Hello world"), (std::vector<std::u32string>{U"Hello ", U"world"}));
    EXPECT_EQ(runs({real(U"Hel\u200Blo "), real(U"wor\u200Bld")}, U"Hello world"),
              (std::vector<std::u32string>{U"Hello ", U"world"}));
    // A replacement goes to the run of the character it replaces.
    EXPECT_EQ(runs({real(U"a\u00A0"), real(U"b")}, U"a b"), (std::vector<std::u32string>{U"a ", U"b"}));
    EXPECT_EQ(runs({real(U"a"), real(U"\u2014"), real(U"b")}, U"a - b"), (std::vector<std::u32string>{U"a", U" - ", U"b"}));
    // A run that loses everything becomes empty; its neighbours keep their text.
    EXPECT_EQ(runs({real(U"x"), real(U"\u200B\u200B"), real(U"y")}, U"xy"), (std::vector<std::u32string>{U"x", U"", U"y"}));
}

TEST(Alignment, VirtualSegmentsAreNeverFilled) {
    const auto out = runs({real(U"a "), virt(U"\t"), real(U"\u00A0b")}, U"a \t b");
    EXPECT_EQ(out[0], U"a ");
    EXPECT_EQ(out[2], U" b");
    // The clean dropped the virtual tab: nothing moves into it.
    const auto dropped = runs({real(U"Name:"), virt(U"\t")}, U"Name:");
    EXPECT_EQ(dropped[0], U"Name:");
}

// Whatever the edits, the runs concatenate to the cleaned text.
TEST(Alignment, ConcatenationIsTheCleanedTextOnRandomEdits) {
    std::mt19937 rng(11);
    const std::u32string alphabet = U"ab \u200B\u00A0\u2014x";
    for (int round = 0; round < 2000; ++round) {
        std::vector<Segment> segs;
        const int count = 1 + static_cast<int>(rng() % 5);
        for (int s = 0; s < count; ++s) {
            std::u32string text;
            const int len = static_cast<int>(rng() % 6);
            for (int k = 0; k < len; ++k) text += alphabet[rng() % alphabet.size()];
            segs.push_back(real(text));
        }
        std::u32string cleaned;
        for (const auto& s : segs)
            for (char32_t c : s.text) {
                if (c == U'\u200B') continue;
                if (c == U'\u00A0') cleaned += U' ';
                else if (c == U'\u2014') cleaned += U" - ";
                else cleaned += c;
            }
        const auto out = runs(segs, cleaned);
        std::u32string joined;
        for (const auto& o : out) joined += o;
        ASSERT_EQ(joined, cleaned);
    }
}

TEST(Alignment, LongHeavilyEditedParagraphStaysLinear) {
    // Every other character removed in a long paragraph: the diff's cap gives way
    // to the resynchronising walk, and the result is still exact.
    std::u32string text, cleaned;
    for (int i = 0; i < 200000; ++i) {
        text += static_cast<char32_t>(U'a' + i % 26);
        text += U'\u200B';
        cleaned += static_cast<char32_t>(U'a' + i % 26);
    }
    const auto out = runs({real(text.substr(0, 1000)), real(text.substr(1000))}, cleaned);
    EXPECT_EQ(out[0] + out[1], cleaned);
    EXPECT_EQ(out[0], cleaned.substr(0, 500));
}

// The shortcut for edits whose matching is forced gives what the full diff gives,
// over random paragraphs from a small alphabet (so that characters repeat and
// matchings are often not forced), edited the way the cleaner edits them.
TEST(Alignment, ShortcutEqualsTheFullDiff) {
    std::mt19937 rng(1234);
    const std::u32string alphabet = U"ab a\u200B\u00A0\u2019\u0430\u2014'-";
    for (int round = 0; round < 20000; ++round) {
        std::vector<Segment> segs;
        std::u32string text;
        const int count = 1 + static_cast<int>(rng() % 6);
        for (int s = 0; s < count; ++s) {
            if (rng() % 5 == 0) {
                segs.push_back(virt(rng() % 2 ? U"\t" : U"\n"));
            } else {
                std::u32string piece;
                const int len = static_cast<int>(rng() % (round % 10 == 0 ? 60 : 8));
                for (int k = 0; k < len; ++k) piece += alphabet[rng() % alphabet.size()];
                segs.push_back(real(piece));
            }
            text += segs.back().text;
        }
        // Removals and one-for-one replacements mostly; now and then a longer
        // replacement, an addition or a virtual segment dropped.
        std::u32string cleaned;
        const int style = static_cast<int>(rng() % 4);
        for (char32_t c : text) {
            const unsigned roll = rng() % 100;
            if (c == U'\u200B' && roll < 90) continue;
            if (c == U'\u00A0' && roll < 80) c = U' ';
            else if (c == U'\u2019' && roll < 80) c = U'\'';
            else if (c == U'\u0430' && roll < 80) c = U'a';
            if (style == 1 && c == U'\u2014' && roll < 50) {
                cleaned += U" - ";
                continue;
            }
            if (style == 2 && roll < 3) continue;  // anything removed
            if (style == 3 && roll < 3) cleaned += alphabet[rng() % alphabet.size()];
            if ((c == U'\t' || c == U'\n') && roll < 10) continue;
            cleaned += c;
        }
        SCOPED_TRACE(round);
        const auto expected = distributeByDiff(segs, cleaned);
        ASSERT_EQ(distribute(segs, cleaned), expected);
        ASSERT_NO_FATAL_FAILURE(expectUtf8SpreadAgrees(segs, cleaned));
    }
}

// Long paragraphs past the diff's cap keep to the resynchronising walk.
TEST(Alignment, ShortcutLeavesLongHeavyEditsToTheWalk) {
    std::u32string text, cleaned;
    for (int i = 0; i < 5000; ++i) {
        text += static_cast<char32_t>(U'a' + i % 26);
        text += U'\u00A0';
        cleaned += static_cast<char32_t>(U'a' + i % 26);
        cleaned += U' ';
    }
    const std::vector<Segment> segs = {real(text.substr(0, 3001)), virt(U"\t"), real(text.substr(3001))};
    EXPECT_EQ(distribute(segs, cleaned), distributeByDiff(segs, cleaned));
    ASSERT_NO_FATAL_FAILURE(expectUtf8SpreadAgrees(segs, cleaned));
}

namespace {

// A paragraph shaped like one the cleaner with every option on has rewritten:
// words of a few letters between blanks of every kind, quotes, dashes and
// invisible characters, and a clean that turns no-break spaces into spaces,
// squeezes runs of blanks, straightens quotes, drops invisibles and trims the
// ends. Repeated spaces make many matchings ambiguous.
struct AllOnParagraph {
    std::vector<Segment> segments;
    std::u32string cleaned;
};

AllOnParagraph allOnParagraph(std::mt19937& rng, std::size_t length) {
    static const std::u32string letters = U"abca";
    static const std::vector<std::u32string> gaps = {U" ", U" ", U"  ", U"\u00A0", U" \u00A0", U"\u00A0 ", U"   ",
                                                     U"\u2019", U"'", U"-", U" \u2014 ", U"\u200B", U"\u2009"};
    static const std::vector<std::u32string> singleGaps = {U"\u00A0", U"\u2019", U"'", U"-", U"\u2014", U"\u200B", U"\u2009"};
    // Styles 3 and 4 leave blanks as they are and put one replaced character
    // at a time between the words, more often, which keeps many matchings forced.
    const unsigned style = rng() % 5;
    const bool squeeze = style < 3;
    std::u32string text(rng() % 2, U' ');
    while (text.size() < length) {
        const std::size_t word = 1 + rng() % 4;
        for (std::size_t k = 0; k < word; ++k) text += letters[rng() % letters.size()];
        if (squeeze) text += rng() % 3 == 0 ? gaps[rng() % gaps.size()] : U" ";
        else text += rng() % 2 == 0 ? singleGaps[rng() % singleGaps.size()] : U" ";
    }
    AllOnParagraph p;
    // Cut into runs, with now and then a tab or a line break between them.
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t len = std::min(text.size() - from, std::size_t{1} + rng() % (length / 3 + 2));
        p.segments.push_back(real(text.substr(from, len)));
        from += len;
        if (rng() % 6 == 0) p.segments.push_back(virt(rng() % 2 ? U"\t" : U"\n"));
    }
    std::u32string joined;
    for (const Segment& s : p.segments) joined += s.text;

    for (char32_t c : joined) {
        // Styles 3 and 4 replace every quote and dash alike, as a real clean does.
        const unsigned roll = squeeze ? rng() % 100 : 0;
        if (c == U'\u200B') continue;
        if (c == U'\u00A0' || c == U'\u2009') c = U' ';
        if (c == U'\u2019' && roll < 90) c = U'\'';
        if (c == U'\u2014' && roll < 60) {
            p.cleaned += U'-';
            continue;
        }
        if ((c == U'\t' || c == U'\n') && squeeze && roll < 30) c = U' ';
        if (squeeze && c == U' ' && !p.cleaned.empty() && p.cleaned.back() == U' ') continue;
        if (style == 1 && roll < 2) continue;                                 // anything removed
        if (style == 2 && roll < 2) p.cleaned += letters[rng() % letters.size()];  // something added
        p.cleaned += c;
    }
    if (!squeeze) return p;
    while (!p.cleaned.empty() && p.cleaned.back() == U' ') p.cleaned.pop_back();
    if (!p.cleaned.empty() && p.cleaned.front() == U' ' && rng() % 4 != 0) p.cleaned.erase(0, 1);
    return p;
}

}  // namespace

TEST(Alignment, ShortcutEqualsTheFullDiffOnBlankHeavyParagraphs) {
    std::mt19937 rng(5150);
    for (int round = 0; round < 20000; ++round) {
        const AllOnParagraph p = allOnParagraph(rng, rng() % 90);
        SCOPED_TRACE(round);
        ASSERT_EQ(distribute(p.segments, p.cleaned), distributeByDiff(p.segments, p.cleaned));
        ASSERT_NO_FATAL_FAILURE(expectUtf8SpreadAgrees(p.segments, p.cleaned));
    }
}

// Longer paragraphs with many edits, so that the diff runs through many rounds
// and the forced matching (or its refusal) decides.
TEST(Alignment, ShortcutEqualsTheFullDiffOnLongManyEditParagraphs) {
    std::mt19937 rng(77);
    for (int round = 0; round < 1500; ++round) {
        const AllOnParagraph p = allOnParagraph(rng, 120 + rng() % 600);
        SCOPED_TRACE(round);
        ASSERT_EQ(distribute(p.segments, p.cleaned), distributeByDiff(p.segments, p.cleaned));
        ASSERT_NO_FATAL_FAILURE(expectUtf8SpreadAgrees(p.segments, p.cleaned));
    }
}

// What the document pass relies on to skip the spread without the XML: when no
// stand-in of the changed middle has its character in the cleaned middle (so
// none can be kept there), the real segments' new texts, joined, are the
// cleaned text less the stand-ins kept at either end. Paragraphs of short runs
// from a tiny alphabet with tabs and line feeds of their own, random edits.
TEST(Alignment, DroppedStandInsLeaveTheCleanedTextInOrder) {
    std::mt19937 rng(5);
    const std::u32string alphabet = U"ab \t\nxy";
    int checked = 0;
    for (int round = 0; round < 200000; ++round) {
        std::vector<Segment> segs;
        std::u32string text;
        bool anyReal = false;
        for (int s = 1 + static_cast<int>(rng() % 5); s > 0; --s) {
            if (rng() % 3 == 0) {
                segs.push_back(virt(std::u32string(1, rng() % 2 ? U'\t' : U'\n')));
            } else {
                std::u32string piece;
                for (int k = static_cast<int>(rng() % 4); k > 0; --k) piece += alphabet[rng() % alphabet.size()];
                segs.push_back(real(piece));
                anyReal = true;
            }
            text += segs.back().text;
        }
        if (!anyReal) continue;  // a paragraph always has an element
        std::u32string cleaned;
        for (char32_t c : text) {
            const unsigned roll = rng() % 10;
            if (roll < 2) continue;
            if (roll < 3) cleaned += alphabet[rng() % alphabet.size()];
            cleaned += c;
        }
        if (rng() % 3 == 0) cleaned += alphabet[rng() % alphabet.size()];
        std::size_t prefix = 0, suffix = 0;
        while (prefix < text.size() && prefix < cleaned.size() && text[prefix] == cleaned[prefix]) ++prefix;
        while (suffix < text.size() - prefix && suffix < cleaned.size() - prefix &&
               text[text.size() - 1 - suffix] == cleaned[cleaned.size() - 1 - suffix])
            ++suffix;
        const std::u32string cleanedMiddle = cleaned.substr(prefix, cleaned.size() - suffix - prefix);
        // The cleaned text less the stand-ins at the ends; none if one in the middle could be kept.
        std::u32string expected;
        std::size_t at = 0, done = 0;
        bool settled = true;
        for (const Segment& s : segs) {
            if (s.isVirtual) {
                if (at >= prefix && at < text.size() - suffix) {
                    settled &= cleanedMiddle.find(s.text[0]) == std::u32string::npos;
                } else {
                    const std::size_t inCleaned = at < prefix ? at : cleaned.size() - (text.size() - at);
                    expected += cleaned.substr(done, inCleaned - done);
                    done = inCleaned + 1;
                }
            }
            at += s.text.size();
        }
        if (!settled) continue;
        expected += cleaned.substr(done);
        const auto out = distribute(segs, cleaned);
        std::u32string joined;
        for (std::size_t s = 0; s < segs.size(); ++s)
            if (!segs[s].isVirtual) joined += out[s];
        ++checked;
        ASSERT_EQ(joined, expected) << round;
    }
    EXPECT_GT(checked, 50000);
}
