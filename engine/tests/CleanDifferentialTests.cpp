// The clean against a plain form of itself written for these tests: each step
// done the simplest way (the classifier asked row by row, the normalisation
// and the patterns over the whole text), on random texts built to reach every
// shortcut of the real one. clean, cleanInto with buffers kept from call to
// call, cleanText and prepass must all agree with it.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "EngineTestUtil.h"
#include "common/Unicode.h"
#include "engine/Classifier.h"
#include "engine/Clean.h"
#include "engine/CodePointSets.h"
#include "engine/Normalization.h"
#include "engine/UnicodeData.h"

using namespace ParvelleEngine;
using EngineTest::u8;

namespace {

bool isGlue(char32_t cp) { return inRanges(cp, LiteralTables::glueRanges); }

std::u32string replaceAll(std::u32string_view text, const std::string& pattern, std::u16string_view literal) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, pe, status));
    EXPECT_TRUE(U_SUCCESS(status));
    const std::u16string utf16 = Common::toUtf16(text);
    const icu::UnicodeString input(utf16.data(), static_cast<int32_t>(utf16.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    const icu::UnicodeString replacement(literal.data(), static_cast<int32_t>(literal.size()));
    const icu::UnicodeString result = matcher->replaceAll(replacement, status);
    EXPECT_TRUE(U_SUCCESS(status));
    return Common::codePointsFromUtf16(std::u16string_view(result.getBuffer(), static_cast<std::size_t>(result.length())));
}

const std::string nonSpace =
    R"([^\u0020\u0009\u000A\u000B\u000C\u000D\u001C-\u001F\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000])";

// Drops a gutter mark that opens a line (after blanks) and does not come again
// on that line, with one space after it.
std::u32string plainStripGutters(std::u32string_view t) {
    std::u32string out;
    std::size_t lineStart = 0;
    while (lineStart < t.size()) {
        std::size_t lineEnd = t.find(U'\n', lineStart);
        lineEnd = lineEnd == std::u32string_view::npos ? t.size() : lineEnd + 1;
        std::u32string line(t.substr(lineStart, lineEnd - lineStart));
        std::size_t mark = 0;
        while (mark < line.size() && (line[mark] == U' ' || line[mark] == U'\t')) ++mark;
        if (mark < line.size() && inRanges(line[mark], LiteralTables::gutterRanges) &&
            line.find(line[mark], mark + 1) == std::u32string::npos) {
            const std::size_t drop = mark + 1 < line.size() && line[mark + 1] == U' ' ? 2 : 1;
            line.erase(mark, drop);
        }
        out += line;
        lineStart = lineEnd;
    }
    return out;
}

std::u32string plainPasses(std::u32string t, const CleanOptions& o) {
    if (o.nfkc) t = nfkc(std::u32string_view(t));
    else if (o.nfc) t = nfc(std::u32string_view(t));
    if (o.newlines) {
        std::u32string unified;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] == U'\r' && i + 1 < t.size() && t[i + 1] == U'\n') continue;
            unified.push_back(t[i] == U'\r' ? U'\n' : t[i]);
        }
        t = unified;
    }
    if (o.gutters) t = plainStripGutters(t);
    if (o.punct) t = replaceAll(t, "(?<=" + nonSpace + R"()[ \t]*[\u2013\u2014\u2015][ \t]*(?=)" + nonSpace + ")", u" - ");
    if (o.trailing) t = replaceAll(t, R"([ \t]+(?=\r?\n|\z))", u"");
    if (o.collapse) t = replaceAll(t, "(?<=" + nonSpace + R"()[ \t]{2,}(?=)" + nonSpace + ")", u" ");
    return t;
}

Action plainAction(const Classification& c, const FlagSet& enabled) {
    if (enabled.contains(c.flag)) return c.replacement.empty() ? Action::removed : Action::replaced;
    if ((c.kind == Kind::glue && c.flag == Flag::aggressive) || (c.kind == Kind::bidiMark && c.flag == Flag::bidi)) {
        return Action::keptLoadBearing;
    }
    return Action::foundNotTargeted;
}

CleanResult plainClean(std::string_view text, const CleanOptions& o) {
    const FlagSet enabled = enabledFlags(o);
    const std::u32string cps = Common::toCodePoints(text);
    CleanResult r;
    {
        const IndexSet tags = validFlagTagIndices(cps);
        std::optional<char32_t> prevKept;
        std::int64_t line = 1, col = 1;
        for (std::size_t i = 0; i < cps.size(); ++i) {
            const char32_t cp = cps[i];
            if (const auto c = classify(cps, static_cast<std::int64_t>(i), prevKept, tags)) {
                Finding f;
                f.index = static_cast<std::int64_t>(i);
                f.line = line;
                f.col = col;
                f.cp = static_cast<std::uint32_t>(cp);
                f.name = nameOf(cp);
                f.kind = c->kind;
                f.flag = c->flag;
                f.action = plainAction(*c, enabled);
                if (!c->replacement.empty()) f.replacement = c->replacement;
                r.findings.push_back(f);
            }
            if (!isGlue(cp)) prevKept = cp;
            if (cp == U'\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
    }
    r.summary = summarize(r.findings);
    const std::u32string t = plainPasses(cps, o);
    const IndexSet tags = validFlagTagIndices(t);
    std::optional<char32_t> prevKept;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto c = classify(t, static_cast<std::int64_t>(i), prevKept, tags);
        if (c && c->flag != Flag::gutters && enabled.contains(c->flag)) {
            if (!c->replacement.empty()) {
                r.text += c->replacement;
                prevKept = lastCodePoint(c->replacement);
            }
            continue;
        }
        Common::appendUtf8(r.text, t[i]);
        if (!isGlue(t[i])) prevKept = t[i];
    }
    return r;
}

// Pieces of text that reach the shortcuts: ASCII runs long and short, blanks,
// line ends, dashes, hidden characters, look-alikes, flags with tag sequences,
// glue, combining marks, compatibility forms, gutter marks and bad bytes.
const std::vector<std::string>& pieces() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> p{
            "a", "word", "The quick brown fox jumps", "x1", " ", "  ", "\t", " \t ", "        ", "\n", "\r", "\r\n",
            "\n\n", ".", ",", "-", "\x7F", "\x07", std::string(1, '\0'), "\x1B",
            // ill-formed: stray, cut, overlong, encoded surrogate, above U+10FFFF
            "\xFF", "\x80", "\xC3", "\xE2\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98",
        };
        const std::vector<std::u32string> cps{
            U"\u2013", U"\u2014", U"\u2015", U" \u2014 ", U"\u00A0", U"\u3000", U"\u2028", U"\u0085", U"\u200B",
            U"\u200C", U"\u200D", U"\u2060", U"\uFEFF", U"\u00AD", U"\u202E", U"\u200F", U"\u200E", U"\u05D0",
            U"\u0646", U"\u0627", U"\u0430", U"\u0435", U"\u043E\u0440", U"\u0455", U"\u2019", U"\u201C", U"\u2026",
            U"\uE000", U"\U000F0000", U"\u2502", U"\u2503", U"\u258C", U"\n\u2502 ", U"\n  \u2503\t", U"\u0301",
            U"e\u0301", U"\u0327\u0301", U"a\u0308\u0323", U"\u1100\u1161\u11A8", U"\uAC00", U"\u11A8", U"\uFB01",
            U"\u00BD", U"\uFF21", U"\uFE58", U"\u2126", U"\u212B", U"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",
            U"\U0001F3F4\U000E0067\U000E007F", U"\U0001F3F4", U"\U000E0067", U"\U000E007F", U"\U0001F468\u200D\U0001F469",
            U"\u2764\uFE0F", U"\u6F22\uFE00", U"\u1820\u180B", U"\u1780\u17B4", U"\u3164", U"\U00013430", U"\U0001BCA0",
            U"\U0001F600", U"\uFFFD", U"\u1E9B\u0323", U"\u0958", U"\u2000", U"\u205F", U"\u0009\u2014\u0009",
        };
        for (const auto& c : cps) p.push_back(u8(c));
        return p;
    }();
    return all;
}

std::string randomText(std::mt19937& rng, std::size_t maxPieces, std::size_t minPieces = 0) {
    std::string s;
    const std::size_t count = minPieces + rng() % (maxPieces - minPieces + 1);
    const auto& p = pieces();
    for (std::size_t k = 0; k < count; ++k) {
        // Mostly plain words and blanks, as in prose, with the rest mixed in.
        const std::size_t at = rng() % 3 == 0 ? rng() % p.size() : rng() % 12;
        s += p[at];
    }
    return s;
}

CleanOptions randomOptions(std::mt19937& rng) {
    switch (rng() % 4) {
        case 0: return CleanOptions::none();
        case 1: return CleanOptions::max();
        default: {
            CleanOptions o;
            for (auto key : CleanOptions::optionKeys) o.set(key, rng() % 2 == 0);
            return o;
        }
    }
}

bool anyPass(const CleanOptions& o) {
    return o.nfc || o.nfkc || o.newlines || o.gutters || o.punct || o.trailing || o.collapse;
}

// What to show of a text that fails: short texts whole, long ones by length.
std::string shown(const std::string& text) {
    return text.size() <= 400 ? ::testing::PrintToString(text) : std::to_string(text.size()) + " bytes";
}

void expectAgrees(const std::string& text, const CleanOptions& o, CleanResult& reused, CleanScratch& scratch) {
    const CleanResult expected = plainClean(text, o);
    const CleanResult fresh = clean(text, o);
    ASSERT_EQ(fresh.text, expected.text) << shown(text);
    ASSERT_EQ(fresh.findings, expected.findings) << shown(text);
    ASSERT_EQ(fresh.summary, expected.summary) << shown(text);
    cleanInto(text, o, reused, scratch);
    ASSERT_TRUE(reused == expected) << shown(text);
    ASSERT_EQ(cleanText(text, o), expected.text) << shown(text);
    // Without a pass the text comes back as given, bad bytes and all.
    const std::string passed = anyPass(o) ? u8(plainPasses(Common::toCodePoints(text), o)) : text;
    ASSERT_EQ(prepass(text, o), passed) << shown(text);
}

}  // namespace

TEST(CleanDifferential, ShortTextsAgreeWithThePlainForm) {
    std::mt19937 rng(20261214);
    CleanResult reused;
    CleanScratch scratch;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomText(rng, 24);
        expectAgrees(text, randomOptions(rng), reused, scratch);
        if (HasFatalFailure()) return;
    }
}

TEST(CleanDifferential, LongTextsAgreeWithThePlainForm) {
    // Long enough for the findings of a whole text (more than 4096 characters
    // that could be findings) and for long blank runs.
    std::mt19937 rng(1214);
    CleanResult reused;
    CleanScratch scratch;
    for (int round = 0; round < 12; ++round) {
        std::string text = randomText(rng, 16000, 4000);
        if (round % 3 == 0) text += std::string(3000, ' ') + "x" + std::string(500, '\t');
        expectAgrees(text, randomOptions(rng), reused, scratch);
        if (HasFatalFailure()) return;
    }
}

TEST(CleanDifferential, PlainAsciiTextsAgreeWithThePlainForm) {
    // Texts of ASCII alone take the shortest ways.
    std::mt19937 rng(77);
    const std::string alphabet = "ab  \t\r\n.x";
    CleanResult reused;
    CleanScratch scratch;
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        const std::size_t len = rng() % 40;
        for (std::size_t i = 0; i < len; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
        expectAgrees(text, randomOptions(rng), reused, scratch);
        if (HasFatalFailure()) return;
    }
}

// Paragraphs as documents hold them: words, blanks and line ends, and around
// them the characters whose neighbours the clean reads (look-alikes at word
// edges, marks beside right-to-left letters, glue, flag tags, gutter marks,
// no-break spaces alone and in runs of blanks), so that the passes that only
// touch runs of blanks meet every kind of neighbour. `Mix::quiet` keeps to
// pieces that leave NFKC nothing to do but fold no-break spaces, `Mix::calm`
// also leaves out CR and gutter marks (which other passes act on).
enum class Mix { any, quiet, calm };

std::string randomParagraph(std::mt19937& rng, Mix mix) {
    static const std::vector<std::string> plain{"word", "x1", "Ab", "z", "the", "9"};
    static const std::vector<std::string> blanks{" ", " ", " ", "\t", "  ", " \t", "\t ", "   \t", "\u00A0",
                                                 "\u00A0 ", " \u00A0", "\u00A0\u00A0", " \u00A0\t "};
    static const std::vector<std::string> calm{
        "\n", "\n\n", "\u200B", "\u0430", "x\u0435", "\u043Ex", "\u2019", "\u05D0", "\u200E", "\u05D0\u200F",
        "\u0646\u200C\u0646", "\U0001F468\u200D\U0001F469", "\u200D", "\u2764\uFE0F", "\u6F22\uFE00",
        "\U0001F3F4\U000E0067\U000E0062\U000E007F", "\U000E0067", "\u2000", "\u3000", "\u0085", "\u2028",
        "\u1680", "#", "\u0007", "\uE000", "\u1820\u180B",
    };
    static const std::vector<std::string> lines{"\r\n", "\u2502", "\n\u2502 ", "\u258C"};
    static const std::vector<std::string> loud{"\r", "\u2013", " \u2014 ", "\t\u2015", "\u0301", "e\u0301",
                                               "\u00E9", "\uFB01", "\u00BD", "\xFF", "\xE2\x80"};
    std::string s;
    const std::size_t count = rng() % 40;
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned pick = rng() % 16;
        if (pick < 6) s += plain[rng() % plain.size()];
        else if (pick < 11) s += blanks[rng() % blanks.size()];
        else if (pick < 13 || mix == Mix::calm) s += calm[rng() % calm.size()];
        else if (pick < 15 || mix == Mix::quiet) s += lines[rng() % lines.size()];
        else s += loud[rng() % loud.size()];
    }
    // Most paragraphs of a document end with a blank.
    if (rng() % 2 == 0) s += blanks[rng() % blanks.size()];
    return s;
}

TEST(CleanDifferential, ParagraphsAgreeWithThePlainForm) {
    std::mt19937 rng(6);
    CleanResult reused;
    CleanScratch scratch;
    constexpr Mix mixes[] = {Mix::any, Mix::quiet, Mix::calm};
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomParagraph(rng, mixes[rng() % 3]);
        // Every switch on, every switch on but one, or any mix.
        CleanOptions o = CleanOptions::max();
        if (const unsigned pick = rng() % 4; pick == 1) {
            const auto key = CleanOptions::optionKeys[rng() % CleanOptions::optionKeys.size()];
            o.set(key, !o.get(key));
        } else if (pick >= 2) {
            o = randomOptions(rng);
        }
        expectAgrees(text, o, reused, scratch);
        if (HasFatalFailure()) return;
    }
    // Whole documents of them, long enough to be cleaned as one text rather
    // than as a paragraph; without NFKC, the calm ones leave only the blank
    // passes to act.
    for (int round = 0; round < 6; ++round) {
        std::string text;
        while (text.size() < 20000) text += randomParagraph(rng, mixes[round % 3]) + (rng() % 2 == 0 ? "\n" : "\n\n");
        CleanOptions o = CleanOptions::max();
        o.nfkc = round < 3;
        expectAgrees(text, o, reused, scratch);
        if (HasFatalFailure()) return;
    }
}

TEST(CleanDifferential, BlankRunsBetweenEverySpaceCharacter) {
    // A run of blanks is collapsed only between two characters outside the
    // space set of the pattern: every member of that set, its neighbours in
    // the code space, and characters that look like spaces but are not in it.
    const std::u32string around = U"a\u0008\u0009\u000A\u000B\u000C\u000D\u000E\u001B\u001C\u001F\u0020\u0021\u0084"
                                  U"\u0085\u0086\u009F\u00A0\u00A1\u167F\u1680\u1681\u180E\u1FFF\u2000\u2005\u200A"
                                  U"\u200B\u2027\u2028\u2029\u202A\u202E\u202F\u2030\u205E\u205F\u2060\u2FFF\u3000"
                                  U"\u3001\uFEFF\U0001F600";
    CleanOptions options;
    options.collapse = true;
    options.trailing = true;
    for (char32_t before : around) {
        for (char32_t after : around) {
            for (const std::u32string run : {U"  ", U"\t \t", U" "}) {
                const std::string text = u8(std::u32string(1, before) + run + std::u32string(1, after));
                ASSERT_EQ(prepass(text, options), u8(plainPasses(Common::toCodePoints(text), options)))
                    << ::testing::PrintToString(text);
            }
        }
    }
}
