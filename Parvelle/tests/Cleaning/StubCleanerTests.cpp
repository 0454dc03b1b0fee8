/*
 * Exercises StubCleaner through its clean and find calls. The tests cover the joiner context
 * rules, option-gated replacements, and the normalisation, collapse and trailing prepasses. They
 * also check finding positions and the actions given to default-flagged characters. Options are
 * built by switching on only the named keys, so each case enables exactly what it lists.
 */
#include <gtest/gtest.h>

#include "Parvelle/Cleaning/StubCleaner.h"

using namespace Parvelle;

namespace {

// Starts from a default CleanOptions and sets each listed key true through operator[]. An empty
// list keeps the defaults.
CleanOptions with(std::initializer_list<CleanOptionKey> keys) {
    CleanOptions o;
    for (CleanOptionKey k : keys) o[k] = true;
    return o;
}

}  // namespace

TEST(StubCleanerTest, EmptyText) {
    StubCleaner c;
    CleanResult r = c.clean("");
    EXPECT_TRUE(r.findings.empty());
    EXPECT_EQ(r.text, "");
    EXPECT_FALSE(r.didChangeText);
}

TEST(StubCleanerTest, JoinerContext) {
    StubCleaner c;
    const std::string zwj = "\xE2\x80\x8D";
    struct Case { std::string text; CleanOptions options; CleanAction action; bool stays; };
    // The joiner is kept as load-bearing only between the two non-ASCII letters. Between ASCII
    // letters, or at either end, it is merely found. The aggressive key removes it even in the
    // kept context. Every case yields exactly one finding.
    const Case cases[] = {
        {"\xC3\xA9" + zwj + "\xC5\x82", {}, CleanAction::keptLoadBearing, true},
        {"a" + zwj + "b", {}, CleanAction::foundNotTargeted, true},
        {zwj + "\xC3\xA9\xC5\x82", {}, CleanAction::foundNotTargeted, true},
        {"\xC3\xA9\xC5\x82" + zwj, {}, CleanAction::foundNotTargeted, true},
        {"\xC3\xA9" + zwj + "\xC5\x82", with({CleanOptionKey::aggressive}), CleanAction::removed, false},
    };
    for (const Case& k : cases) {
        CleanResult r = c.clean(k.text, k.options);
        ASSERT_EQ(r.findings.size(), 1u) << k.text;
        EXPECT_EQ(r.findings[0].action, k.action) << k.text;
        EXPECT_EQ(r.text.find(zwj) != std::string::npos, k.stays) << k.text;
        EXPECT_EQ(r.findings[0].kind, Kind::glue);
        EXPECT_EQ(r.findings[0].name, "ZERO WIDTH JOINER");
    }
}

TEST(StubCleanerTest, Replacements) {
    StubCleaner c;
    CleanResult dash = c.clean("a\xE2\x80\x94" "b", with({CleanOptionKey::punct}));
    EXPECT_EQ(dash.text, "a - b");
    ASSERT_EQ(dash.findings.size(), 1u);
    EXPECT_EQ(dash.findings[0].replacement, " - ");
    EXPECT_EQ(dash.findings[0].action, CleanAction::replaced);
    // {0, 1, 0, 0}: the one finding is counted as replaced, not removed.
    EXPECT_EQ(dash.summary, (CleanSummary{0, 1, 0, 0}));

    // Without the punct key the dash is reported but left alone, so the text is unchanged.
    CleanResult off = c.clean("a\xE2\x80\x94" "b");
    EXPECT_EQ(off.findings[0].action, CleanAction::foundNotTargeted);
    EXPECT_FALSE(off.didChangeText);

    CleanResult lookalike = c.clean("\xD0\xB0pple", with({CleanOptionKey::confusables}));
    EXPECT_EQ(lookalike.text, "apple");
    EXPECT_EQ(lookalike.findings[0].name, "CYRILLIC SMALL LETTER A");

    CleanResult nel = c.clean("a\xC2\x85" "b", with({CleanOptionKey::newlines}));
    EXPECT_EQ(nel.text, "a\nb");
    EXPECT_EQ(nel.findings[0].name, "NEXT LINE");
}

TEST(StubCleanerTest, Prepasses) {
    StubCleaner c;
    EXPECT_EQ(c.clean("a   b", with({CleanOptionKey::collapse})).text, "a b");
    const std::string nbsps = "a\xC2\xA0\xC2\xA0" "b";
    // Collapse merges runs of ASCII spaces only; the run of no-break spaces survives untouched.
    EXPECT_EQ(c.clean(nbsps, with({CleanOptionKey::collapse})).text, nbsps);

    // U+FB01 (fi ligature) folds only under NFKC; both on means NFKC alone.
    EXPECT_EQ(c.clean("\xEF\xAC\x81", with({CleanOptionKey::nfc, CleanOptionKey::nfkc})).text, "fi");
    EXPECT_EQ(c.clean("\xEF\xAC\x81", with({CleanOptionKey::nfc})).text, "\xEF\xAC\x81");
    // NFC changes the text without producing any finding, yet didChangeText still reports the
    // change.
    CleanResult composed = c.clean("e\xCC\x81", with({CleanOptionKey::nfc}));
    EXPECT_EQ(composed.text, "\xC3\xA9");
    EXPECT_TRUE(composed.didChangeText);
    EXPECT_TRUE(composed.findings.empty());

    const CleanOptions trailing = with({CleanOptionKey::trailing});
    // Spaces and tabs are trimmed before each LF and at the end of the text, while blank lines
    // between them stay.
    EXPECT_EQ(c.clean("a  \nb  ", trailing).text, "a\nb");
    EXPECT_EQ(c.clean("a \t\n\nb", trailing).text, "a\n\nb");
    // CR LF lines are not split: only the blanks at the very end (or before the final line ending) go.
    EXPECT_EQ(c.clean("a  \r\nb  \r\n", trailing).text, "a  \r\nb\r\n");
    EXPECT_EQ(c.clean("a  \r\nb  ", trailing).text, "a  \r\nb");
}

TEST(StubCleanerTest, FindPositionsAndDefaults) {
    StubCleaner c;
    std::vector<Finding> f = c.find("x\nyz\xE2\x80\x8B");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].line, 2);
    EXPECT_EQ(f[0].col, 3);
    EXPECT_EQ(f[0].index, 4);

    std::vector<Finding> rlo = c.find("\xE2\x80\xAE");
    ASSERT_EQ(rlo.size(), 1u);
    EXPECT_EQ(rlo[0].kind, Kind::bidiOverride);
    EXPECT_EQ(rlo[0].flag, Flag::default_);
    // Even in find, a default-flagged bidi override is marked removed. Its label pads the hex code
    // point to four digits.
    EXPECT_EQ(rlo[0].action, CleanAction::removed);
    EXPECT_EQ(rlo[0].codepointLabel(), "U+202E");

    // find changes nothing; clean removes the defaults.
    CleanResult r = TextCleanerFactory::preview()->clean("a\xC2\xAD" "b\xEF\xBB\xBF");
    EXPECT_EQ(r.text, "ab");
    EXPECT_EQ(r.summary.removed, 2);
}
