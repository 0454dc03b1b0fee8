/*
 * Checks clean, cleanText, prepass, enabledFlags and summarize against hand-written cases and
 * seeded random inputs. Fixed tables pin the output text for each switch, and further cases show
 * that findings describe the input as given rather than the text after the passes. The three
 * pattern passes are compared, alone and chained, with ICU's replaceAll run over the whole text.
 * Further tests cover first use from several threads and the compact storage of findings, which
 * must read back unchanged.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>

#include <unicode/regex.h>

#include "EngineTestUtil.h"
#include "engine/Clean.h"
#include "engine/Normalization.h"
#include "engine/UnicodeData.h"

using namespace ParvelleEngine;
using EngineTest::u8;

namespace {

// Starts from a default-constructed CleanOptions and turns on the one switch whose key is given,
// as set accepts the keys of optionKeys.
CleanOptions only(std::string_view name) {
    CleanOptions o;
    o.set(name, true);
    return o;
}

}  // namespace

// Both extremes of the options must give empty text, no findings and a summary of four zeros when
// the input is empty.
TEST(Clean, EmptyText) {
    for (const auto& o : {CleanOptions::none(), CleanOptions::max()}) {
        const auto r = clean("", o);
        EXPECT_EQ(r.text, "");
        EXPECT_TRUE(r.findings.empty());
        EXPECT_EQ(r.summary, (CleanSummary{0, 0, 0, 0}));
    }
}

// none enables only the default flag, while max enables every flag listed in allFlags.
TEST(Clean, EnabledFlags) {
    EXPECT_EQ(enabledFlags(CleanOptions::none()), FlagSet{Flag::default_});
    FlagSet all;
    for (Flag f : allFlags) all.insert(f);
    EXPECT_EQ(enabledFlags(CleanOptions::max()), all);
    // Switches that act only in the passes enable nothing.
    for (auto name : {"nfc", "nfkc", "trailing", "collapse"}) {
        // These four switches only rewrite the text in the passes, so they add no per-character
        // flag beyond default.
        EXPECT_EQ(enabledFlags(only(name)), FlagSet{Flag::default_}) << name;
    }
    // bidi is a per-character switch, so it adds its own flag to the default one.
    EXPECT_EQ(enabledFlags(only("bidi")), (FlagSet{Flag::default_, Flag::bidi}));
}

TEST(Clean, OptionPasses) {
    struct Case {
        const char* what;
        CleanOptions options;
        std::u32string in;
        std::u32string out;
    };
    const auto punct = only("punct");
    const auto trailing = only("trailing");
    const auto collapse = only("collapse");
    const auto newlines = only("newlines");
    // Both normalisations are on, and the ligature case below shows NFKC is the one applied, since
    // NFC alone keeps U+FB01.
    CleanOptions both;
    both.nfc = true;
    both.nfkc = true;
    // In the max case the leading blanks survive because collapse needs a non-space on both sides,
    // the gutter mark goes with its following space, the no-break space and dash become " - ", and
    // blanks before CR LF and at the end are dropped.
    const std::vector<Case> cases{
        {"em dash", punct, U"word\u2014word", U"word - word"},
        {"spaced em dash", punct, U"word \u2014 word", U"word - word"},
        {"tab en dash blanks", punct, U"word\t\u2013  word", U"word - word"},
        {"horizontal bar", punct, U"a\u2015b", U"a - b"},
        {"dash at start", punct, U"\u2014word", U"-word"},
        {"dash at end", punct, U"word\u2014", U"word-"},
        {"dash before line end", punct, U"word \u2014\nnext", U"word -\nnext"},
        {"dash next to nbsp", punct, U"a\u00A0\u2014b", U"a\u00A0-b"},
        {"dashes without punct", CleanOptions::none(), U"word \u2014 word", U"word \u2014 word"},
        {"trailing blanks", trailing, U"a  \nb \t", U"a\nb"},
        {"trailing before CR LF", trailing, U"a \t\r\nb", U"a\r\nb"},
        {"blanks before lone CR kept", trailing, U"a \rb", U"a \rb"},
        {"inner blanks kept", trailing, U"a  b", U"a  b"},
        {"only blanks", trailing, U"   ", U""},
        {"collapse spaces", collapse, U"a   b", U"a b"},
        {"collapse tab space tab", collapse, U"a\t \tb", U"a b"},
        {"indentation kept", collapse, U"   indented  text", U"   indented text"},
        {"single tab kept", collapse, U"a\tb", U"a\tb"},
        {"blanks next to nbsp kept", collapse, U"a  \u00A0b", U"a  \u00A0b"},
        {"blanks before line end kept", collapse, U"a  \nb", U"a  \nb"},
        {"line ends", newlines, U"a\r\nb\rc", U"a\nb\nc"},
        {"CR CR LF", newlines, U"a\r\r\nb", U"a\n\nb"},
        {"nfc", only("nfc"), U"e\u0301", U"\u00E9"},
        {"nfkc wins over nfc", both, U"\uFB01", U"fi"},
        {"nfc keeps ligature", only("nfc"), U"\uFB01", U"\uFB01"},
        {"gutter pass", only("gutters"), U"\u2502 quoted\n\u2502 text", U"quoted\ntext"},
        {"gutter flag alone leaves gutters", CleanOptions::none(), U"\u2502 quoted", U"\u2502 quoted"},
        {"zwsp always", CleanOptions::none(), U"a\u200Bb", U"ab"},
        {"zwj in emoji kept", CleanOptions::none(), U"\U0001F468\u200D\U0001F469", U"\U0001F468\u200D\U0001F469"},
        {"zwj in emoji aggressive", only("aggressive"), U"\U0001F468\u200D\U0001F469", U"\U0001F468\U0001F469"},
        {"zwj after removed zwsp kept", CleanOptions::none(), U"\U0001F468\u200B\u200D\U0001F469",
         U"\U0001F468\u200D\U0001F469"},
        {"nbsp kept without spaces", CleanOptions::none(), U"a\u00A0b", U"a\u00A0b"},
        {"nbsp with spaces", only("spaces"), U"a\u00A0b", U"a b"},
        {"line separator", only("newlines"), U"a\u2028b", U"a\nb"},
        {"quotes", punct, U"\u201Chi\u201D \u2026", U"\"hi\" ..."},
        {"confusable", only("confusables"), U"p\u0430ypal \u043F\u0430\u0440\u043E\u043B\u044C",
         U"paypal \u043F\u0430\u0440\u043E\u043B\u044C"},
        {"control", only("controls"), U"a\u0007b", U"ab"},
        {"private use", only("pua"), U"a\uE000b", U"ab"},
        {"rlm beside Hebrew kept", CleanOptions::none(), U"\u05D0\u200F\u05D1", U"\u05D0\u200F\u05D1"},
        {"rlm beside Hebrew with bidi", only("bidi"), U"\u05D0\u200F\u05D1", U"\u05D0\u05D1"},
        {"rlo always", CleanOptions::none(), U"a\u202Eb", U"ab"},
        {"max", CleanOptions::max(), U"  \u2502 x\u00A0\u2014 y  \r\nz\u200B\u2026  ", U"  x - y\nz..."},
    };
    // Each case checks the text from clean, then checks that cleanText gives the same text for the
    // same input.
    for (const auto& t : cases) {
        const auto r = clean(u8(t.in), t.options);
        EXPECT_EQ(r.text, u8(t.out)) << t.what;
        EXPECT_EQ(cleanText(u8(t.in), t.options), r.text) << t.what;
    }
}

TEST(Clean, FindingsDescribeTheInputAsGiven) {
    // CR is no finding; the passes report nothing of their own.
    const auto lines = clean("a\r\nb\rc", only("newlines"));
    EXPECT_TRUE(lines.findings.empty());

    // The normalisation folds U+3000 into a space, yet the finding tells what
    // the per-character rule would do with the switch off.
    const auto folded = clean(u8(U"a\u3000b"), only("nfkc"));
    EXPECT_EQ(folded.text, "a b");
    ASSERT_EQ(folded.findings.size(), 1u);
    EXPECT_EQ(folded.findings[0].cp, 0x3000u);
    EXPECT_EQ(folded.findings[0].action, Action::foundNotTargeted);
    // Read with the case in SummaryCountsEveryFinding, the four fields count removed, replaced,
    // kept load-bearing and found-not-targeted, in that order.
    EXPECT_EQ(folded.summary, (CleanSummary{0, 0, 0, 1}));

    // Positions are in the original text, before the passes shortened it.
    const auto r = clean(u8(U"a  \u2014  b\u200B"), CleanOptions::max());
    ASSERT_EQ(r.findings.size(), 2u);
    EXPECT_EQ(r.findings[0].index, 3);
    EXPECT_EQ(r.findings[0].action, Action::replaced);
    EXPECT_EQ(r.findings[1].index, 7);
    EXPECT_EQ(r.findings[1].action, Action::removed);
    EXPECT_EQ(r.summary, (CleanSummary{1, 1, 0, 0}));
}

TEST(Clean, SummaryCountsEveryFinding) {
    // The ZWJ inside the emoji and the RLM beside Hebrew are kept load-bearing (two), the
    // zero-width space is removed (one), and the no-break space is found but not targeted (one),
    // giving {1, 0, 2, 1}.
    const auto r = clean(u8(U"\U0001F468\u200D\U0001F469 a\u00A0b\u200B \u05D0\u200F\u05D1"), CleanOptions::none());
    EXPECT_EQ(r.summary, (CleanSummary{1, 0, 2, 1}));
    EXPECT_EQ(r.summary, summarize(r.findings));
}

// One stray byte, an overlong pair, an encoded surrogate, a sequence above U+10FFFF and a cut
// sequence, with ASCII letters between them.
TEST(Clean, BadUtf8NeverCrashes) {
    const std::string bad = "a\xFF" "b\xC0\x80" "c\xED\xA0\x80" "d\xF4\x90\x80\x80" "e\xE2\x80";
    // The expected text has one U+FFFD for the cut E2 80, but one for each byte of the overlong
    // pair, the surrogate and the sequence above U+10FFFF.
    const auto expected = u8(U"a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFDd\uFFFD\uFFFD\uFFFD\uFFFDe\uFFFD");
    EXPECT_EQ(clean(bad, CleanOptions::none()).text, expected);
    // Bad bytes decode the same way with every switch on as with none.
    EXPECT_EQ(clean(bad, CleanOptions::max()).text, expected);

    // A fixed seed makes a failing round repeat exactly, and each round draws up to 63 random
    // bytes and a random mix of switches.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int len = static_cast<int>(rng() % 64);
        for (int i = 0; i < len; ++i) bytes.push_back(static_cast<char>(rng() % 256));
        CleanOptions o;
        for (auto key : CleanOptions::optionKeys) o.set(key, rng() % 2 == 0);
        const auto r = clean(bytes, o);
        EXPECT_EQ(r.text, cleanText(bytes, o));
        // The output is decoded, re-encoded and decoded again, and both decodings must give the
        // same code points.
        EXPECT_EQ(Common::toCodePoints(r.text), Common::toCodePoints(Common::fromCodePoints(Common::toCodePoints(r.text))));
        EXPECT_EQ(r.summary, summarize(r.findings));
    }
}

TEST(Clean, CleanTextAgreesWithCleanOnRandomText) {
    // The alphabet mixes blanks, line ends, dashes, gutter marks, hidden and joining characters,
    // right-to-left letters, a look-alike, a decomposed accent and a tag character, so random
    // strings touch both passes and per-character rules.
    const std::u32string alphabet = U"ab1 \t\r\n\u2014\u2013\u00A0\u3000\u2502\u200B\u200C\u200D\uFE0F\u2764"
                                    U"\u0646\u05D0\u200F\u0430\u2026\u201C\uFB01e\u0301\U0001F468\U000E0067";
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        std::u32string cps;
        const int len = static_cast<int>(rng() % 48);
        for (int i = 0; i < len; ++i) cps.push_back(alphabet[rng() % alphabet.size()]);
        CleanOptions o;
        for (auto key : CleanOptions::optionKeys) o.set(key, rng() % 2 == 0);
        const auto text = u8(cps);
        const auto r = clean(text, o);
        ASSERT_EQ(r.text, cleanText(text, o)) << text;
    }
}

// The pattern passes search only where a match can lie; every pass must still
// give exactly what the pattern gives over the whole text.
TEST(Clean, PatternPassesMatchThePlainPatterns) {
    // Every character listed here counts as a space to the lookarounds of the punct and collapse
    // patterns, so a dash or blank run next to any of them is left alone.
    const std::string nonSpace =
        R"([^\u0020\u0009\u000A\u000B\u000C\u000D\u001C-\u001F\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000])";
    struct Pass {
        const char* option;
        std::string pattern;
        std::u16string replacement;
    };
    // Each pass is tried alone, with its pattern and the literal it writes in place of each match.
    const std::vector<Pass> passes{
        {"punct", "(?<=" + nonSpace + R"()[ \t]*[\u2013\u2014\u2015][ \t]*(?=)" + nonSpace + ")", u" - "},
        {"trailing", R"([ \t]+(?=\r?\n|\z))", u""},
        {"collapse", "(?<=" + nonSpace + R"()[ \t]{2,}(?=)" + nonSpace + ")", u" "},
    };
    // The no-break space and U+3000 sit in the space set, while U+1F600 needs two UTF-16 units, so
    // lookarounds must step over a surrogate pair.
    const std::u32string alphabet = U" \t\r\na\u2013\u2014\u2015\u00A0\u3000\U0001F600";
    std::mt19937 rng(3);
    for (const auto& pass : passes) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError pe{};
        std::unique_ptr<icu::RegexPattern> plain(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pass.pattern), 0, pe, status));
        // A pattern that fails to compile stops the test before any matcher is built from it.
        ASSERT_TRUE(U_SUCCESS(status)) << pass.option;
        const icu::UnicodeString replacement(pass.replacement.data(), static_cast<int32_t>(pass.replacement.size()));
        for (int round = 0; round < 5000; ++round) {
            std::u32string cps;
            const int len = static_cast<int>(rng() % 24);
            for (int i = 0; i < len; ++i) cps.push_back(alphabet[rng() % alphabet.size()]);
            const std::string text = u8(cps);
            const auto input = icu::UnicodeString::fromUTF8(text);  // the matcher keeps a reference
            std::unique_ptr<icu::RegexMatcher> m(plain->matcher(input, status));
            std::string expected;
            // The expected text is ICU's replaceAll over the whole input, converted back to UTF-8.
            m->replaceAll(replacement, status).toUTF8String(expected);
            // prepass with only this switch must give exactly that text for every random input.
            ASSERT_EQ(prepass(text, only(pass.option)), expected) << pass.option << ": " << text;
        }
    }
}

// All three passes in turn, over longer texts where one window's match lengthens
// the text and another's shortens it: the same as each plain pattern over the
// whole of what the one before it gave.
TEST(Clean, PatternPassesInTurnMatchThePlainPatterns) {
    const std::string nonSpace =
        R"([^\u0020\u0009\u000A\u000B\u000C\u000D\u001C-\u001F\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000])";
    // The order here is punct, then trailing, then collapse, and each pattern runs on the output
    // of the one before.
    const std::vector<std::pair<std::string, std::u16string>> passes{
        {"(?<=" + nonSpace + R"()[ \t]*[\u2013\u2014\u2015][ \t]*(?=)" + nonSpace + ")", u" - "},
        {R"([ \t]+(?=\r?\n|\z))", u""},
        {"(?<=" + nonSpace + R"()[ \t]{2,}(?=)" + nonSpace + ")", u" "},
    };
    std::vector<std::unique_ptr<icu::RegexPattern>> plain;
    for (const auto& pass : passes) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError pe{};
        plain.emplace_back(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pass.first), 0, pe, status));
        ASSERT_TRUE(U_SUCCESS(status));
    }
    CleanOptions options;
    options.punct = options.trailing = options.collapse = true;
    // The alphabet holds two extra spaces and a tab, so blank runs come up often enough to reach
    // collapse.
    const std::u32string alphabet = U" \t\r\nab\u2013\u2014\u00A0\U0001F600  \t";
    std::mt19937 rng(9);
    for (int round = 0; round < 4000; ++round) {
        std::u32string cps;
        const int len = static_cast<int>(rng() % 120);
        for (int i = 0; i < len; ++i) cps.push_back(alphabet[rng() % alphabet.size()]);
        const std::string text = u8(cps);
        icu::UnicodeString current = icu::UnicodeString::fromUTF8(text);
        for (std::size_t k = 0; k < passes.size(); ++k) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::UnicodeString input = current;  // the matcher keeps a reference
            std::unique_ptr<icu::RegexMatcher> m(plain[k]->matcher(input, status));
            const icu::UnicodeString replacement(passes[k].second.data(), static_cast<int32_t>(passes[k].second.size()));
            // current takes each pass's output, so the next pass matches against the already
            // rewritten text.
            current = m->replaceAll(replacement, status);
        }
        std::string expected;
        current.toUTF8String(expected);
        // All three switches on at once must give the same text as the chained patterns.
        ASSERT_EQ(prepass(text, options), expected) << text;
    }
}

// Tables and patterns are built on first use; that first use may come from
// several threads at once (document jobs run beside the main thread).
TEST(Clean, ConcurrentFirstUse) {
    const std::string text = u8(U"p\u0430ypal  \u2014 x \u200B\U0001F468\u200D\U0001F469 \u2502 q\u00A0\u2026 \r\n");
    // Each thread writes only its own slot, so results need no lock, and join orders every write
    // before the comparison.
    std::vector<CleanResult> results(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) results[t] = clean(text, CleanOptions::max());
        });
    }
    for (auto& th : threads) th.join();
    for (const auto& r : results) EXPECT_EQ(r, results.front());
    // The mid-line U+2502 stays because the gutter pass only drops a mark that opens a line, while
    // the CR LF loses its trailing blank and becomes LF.
    EXPECT_EQ(results.front().text, u8(U"paypal - x \U0001F468\U0001F469 \u2502 q ...\n"));
}

// A text that is nothing but findings: each is held in a few bytes, however
// long its name (the name follows from the code point, the replacement from
// the code point and kind), and reads back whole.
TEST(Clean, FindingsAreHeldInAFewBytesEach) {
    // Each unit is repeated until the text holds at least 4096 code points, so even a
    // single-finding unit yields thousands of findings.
    for (const std::u32string_view unit : {U"\u200B", U"\u00AD", U"\u0001", U"\u2014a", U"x\u0430\u200D\u202E\n"}) {
        std::u32string cps;
        while (cps.size() < 4096) cps += unit;
        const auto r = clean(u8(cps), CleanOptions::max());
        ASSERT_FALSE(r.findings.empty());
        // The bound allows three bytes per finding plus a fixed 256 bytes.
        EXPECT_LE(r.findings.storageBytes(), 3 * r.findings.size() + 256) << u8(std::u32string(unit));
        const std::vector<Finding> plain = r.findings.toVector();
        // The compact list and its unpacked copy must compare equal, so nothing is lost in
        // storage.
        EXPECT_EQ(r.findings, plain);
        for (const Finding& f : plain) {
            EXPECT_EQ(f.name, nameOf(f.cp));
            // Each index points back at the code point it names in the original text, not in the
            // cleaned text.
            ASSERT_EQ(f.cp, cps[static_cast<std::size_t>(f.index)]);
        }
    }
    // Texts dense with characters that could be findings, of every kind.
    std::u32string cps;
    for (int i = 0; i < 3000; ++i) cps += U"\u0430\u043E\u0440 x\u0430y \u200B\U0001F3F4\U000E0067\U000E007F ";
    const auto r = clean(u8(cps), CleanOptions::none());
    // With every switch off, each repeat of the unit must yield exactly four findings.
    EXPECT_EQ(r.findings.size(), 3000u * 4u);
    // The dense text gets a tighter bound of four bytes per finding and no fixed allowance.
    EXPECT_LE(r.findings.storageBytes(), 4 * r.findings.size());
}
