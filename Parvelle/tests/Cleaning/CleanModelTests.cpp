/*
 * Exercises the cleaning model's value types without running a cleaner. It covers the CleanOptions
 * switches with their presets, subscript access, JSON reading and hashing, the string forms of the
 * Flag, Kind, CleanAction and CleanOptionKey enums, and Finding's code point label. It also covers
 * CleanSummary and CleanResult, with their counting, canonical comparison and JSON round trip. The
 * JSON tests fix how absent, null and mistyped keys are read and which inputs raise DecodingError.
 */
#include <gtest/gtest.h>

#include "Parvelle/Cleaning/CleanModel.h"

using namespace Parvelle;

// Turning on any single key must break isDefault. The pointer-to-member check reads the field
// directly, not through the subscript, so it proves that only the aggressive key reaches the
// aggressive field.
TEST(CleanOptionsTest, PresetsAndDefault) {
    EXPECT_TRUE(CleanOptions::none().isDefault());
    for (CleanOptionKey key : allCases<CleanOptionKey>()) {
        CleanOptions o;
        o[key] = true;
        EXPECT_FALSE(o.isDefault()) << rawValue(key);
        // The comparison is true only when the key under test is aggressive, so every other key
        // must leave that field false.
        EXPECT_TRUE(o.*(&CleanOptions::aggressive) == (key == CleanOptionKey::aggressive));
    }
    // max() turns on nfkc but not nfc, so the two normalisation switches are never on together in
    // the preset.
    CleanOptions m = CleanOptions::max();
    EXPECT_FALSE(m.nfc);
    EXPECT_TRUE(m.nfkc);
    EXPECT_TRUE(m.gutters);
    // This count changes if a switch gains or loses its Flag, or if max() changes which switches
    // it turns on.
    EXPECT_EQ(m.enabledFlags().size(), 10u);
    // When no switch that has a flag is on, enabledFlags falls back to the single default_ flag
    // instead of returning an empty set.
    EXPECT_EQ(CleanOptions::none().enabledFlags(), std::set<Flag>{Flag::default_});

    CleanOptions passesOnly;
    // None of nfc, nfkc, trailing and collapse contributes a Flag (flagOf returns nullopt for
    // nfc), so a set with only these on still reports just default_.
    passesOnly.nfc = passesOnly.nfkc = passesOnly.trailing = passesOnly.collapse = true;
    EXPECT_EQ(passesOnly.enabledFlags(), std::set<Flag>{Flag::default_});
}

// The subscript and the named field share the same storage in both directions. toJson writes all
// thirteen keys as booleans, including those that are off.
TEST(CleanOptionsTest, SubscriptDesignatesTheSameNamedField) {
    CleanOptions o;
    o[CleanOptionKey::confusables] = true;
    EXPECT_TRUE(o.confusables);
    o.trailing = true;
    EXPECT_TRUE(o[CleanOptionKey::trailing]);
    EXPECT_EQ(o.toJson(), (nlohmann::json{{"aggressive", false}, {"spaces", false}, {"newlines", false},
                                          {"bidi", false}, {"controls", false}, {"pua", false},
                                          {"punct", false}, {"confusables", true}, {"nfc", false},
                                          {"nfkc", false}, {"gutters", false}, {"trailing", true},
                                          {"collapse", false}}));
}

TEST(CleanOptionsTest, ReadingJson) {
    // An empty object reads as all switches off.
    EXPECT_EQ(CleanOptions::fromJson(nlohmann::json::object()), CleanOptions::none());

    // gutters is decided from the other keys when it is absent. An empty object leaves it off, but
    // the other twelve keys of max() bring it back on. An explicit false, or a null, overrides
    // that.
    nlohmann::json twelve = CleanOptions::max().toJson();
    twelve.erase("gutters");
    EXPECT_EQ(CleanOptions::fromJson(twelve), CleanOptions::max());

    nlohmann::json withGuttersOff = twelve;
    withGuttersOff["gutters"] = false;
    CleanOptions expected = CleanOptions::max();
    expected.gutters = false;
    EXPECT_EQ(CleanOptions::fromJson(withGuttersOff), expected);

    nlohmann::json guttersNull = twelve;
    guttersNull["gutters"] = nullptr;  // present, so it decides (null reads as off)
    EXPECT_EQ(CleanOptions::fromJson(guttersNull), expected);

    // A null for any other switch also reads as off, so only spaces ends up on.
    nlohmann::json nullSwitch = {{"aggressive", nullptr}, {"spaces", true}};
    CleanOptions spaces;
    spaces.spaces = true;
    EXPECT_EQ(CleanOptions::fromJson(nullSwitch), spaces);

    // Values are not coerced: a string, a number or a non-object root each throws rather than
    // reading as true or false.
    EXPECT_THROW(CleanOptions::fromJson({{"aggressive", "yes"}}), DecodingError);
    EXPECT_THROW(CleanOptions::fromJson({{"nfc", 1}}), DecodingError);
    EXPECT_THROW(CleanOptions::fromJson(nlohmann::json::array()), DecodingError);

    // Each key survives a round trip on its own; on failure the raw key name is printed.
    for (CleanOptionKey key : allCases<CleanOptionKey>()) {
        CleanOptions one;
        one[key] = true;
        EXPECT_EQ(CleanOptions::fromJson(one.toJson()), one) << rawValue(key);
    }
}

// Matching in fromRaw is exact and case sensitive, so "Default" and the truncated "--gutter" both
// give an empty optional. Flag also parses the short spelling "-a". Kind and CleanAction use
// lower-case hyphenated names.
TEST(CleanModelTest, RawValues) {
    EXPECT_EQ(rawValue(Flag::default_), "default");
    EXPECT_EQ(rawValue(Flag::gutters), "--gutters");
    EXPECT_EQ(fromRaw<Flag>("-a"), Flag::aggressive);
    EXPECT_FALSE(fromRaw<Flag>("Default"));
    EXPECT_FALSE(fromRaw<Flag>("--gutter"));
    EXPECT_EQ(rawValue(Kind::bidiOverride), "bidi-override");
    EXPECT_EQ(fromRaw<Kind>("line-break"), Kind::lineBreak);
    EXPECT_EQ(allCases<Kind>().size(), 12u);
    EXPECT_EQ(rawValue(CleanAction::keptLoadBearing), "kept-load-bearing");
    EXPECT_EQ(fromRaw<CleanAction>("found-not-targeted"), CleanAction::foundNotTargeted);
    EXPECT_EQ(allCases<CleanOptionKey>().size(), 13u);
    // Only some keys map to a Flag: nfc has none, while gutters has one of the same name.
    EXPECT_EQ(flagOf(CleanOptionKey::nfc), std::nullopt);
    EXPECT_EQ(flagOf(CleanOptionKey::gutters), Flag::gutters);
}

// The label is "U+" followed by upper-case hex, padded to at least four digits. For example, 0x9
// becomes U+0009, while 0x1F600 keeps all five digits.
TEST(CleanModelTest, CodepointLabel) {
    Finding f;
    f.cp = 0x1F600;
    EXPECT_EQ(f.codepointLabel(), "U+1F600");
    f.cp = 0x9;
    EXPECT_EQ(f.codepointLabel(), "U+0009");
    f.cp = 0xA0;
    EXPECT_EQ(f.codepointLabel(), "U+00A0");
}

TEST(CleanModelTest, SummaryAndResult) {
    EXPECT_TRUE(CleanSummary::counting({}).isEmpty());
    Finding removed;
    removed.action = CleanAction::removed;
    Finding kept = removed;
    kept.action = CleanAction::keptLoadBearing;
    Finding replaced = removed;
    replaced.action = CleanAction::replaced;
    // Counting {removed, kept, removed, replaced} gives {2, 1, 1, 0}, and changed() is 3 for these
    // four findings.
    CleanSummary s = CleanSummary::counting({removed, kept, removed, replaced});
    EXPECT_EQ(s, (CleanSummary{2, 1, 1, 0}));
    EXPECT_EQ(s.changed(), 3);

    const std::string composed = "\xC3\xA9";     // é
    const std::string decomposed = "e\xCC\x81";  // e + combining acute
    // differs compares the bytes, so the composed and decomposed forms differ. canonicallyEqual
    // treats them as the same text.
    EXPECT_TRUE(CleanResult::differs(composed, decomposed));
    EXPECT_TRUE(canonicallyEqual(composed, decomposed));

    // No findings are given, but the bytes changed, so the result reports a changed text that was
    // only a formatting adjustment. A result with a removal is neither formatting-only nor
    // unchanged.
    CleanResult normalised = CleanResult::fromOriginal(decomposed, composed, {});
    EXPECT_TRUE(normalised.didChangeText);
    EXPECT_TRUE(normalised.adjustedFormattingOnly());
    CleanResult oneRemoval = CleanResult::fromOriginal("a\xE2\x80\x8B", "a", {removed});
    EXPECT_FALSE(oneRemoval.adjustedFormattingOnly());
    EXPECT_FALSE(oneRemoval.isUnchanged());

    // Equality of records compares texts by canonical equivalence.
    EXPECT_EQ(CleanResult(composed, {}, {}, true), CleanResult(decomposed, {}, {}, true));
    // didChangeText takes part in equality, even when the texts are identical.
    EXPECT_NE(CleanResult(composed, {}, {}, true), CleanResult(composed, {}, {}, false));
}

TEST(CleanModelTest, ResultJsonRoundTripAndComputedFields) {
    Finding f{4, 2, 3, 0x00A0, "NO-BREAK SPACE", Kind::space, Flag::spaces, CleanAction::replaced, " "};
    // The cleaned text replaces the trailing no-break space with a plain space, which matches the
    // finding's replacement.
    CleanResult r = CleanResult::fromOriginal("x\ny\xC2\xA0", "x\ny ", {f});
    EXPECT_EQ(CleanResult::fromJson(r.toJson()), r);

    // A record holding only text and findings is still accepted. Its summary and didChangeText are
    // recomputed from the findings, so one replaced finding gives replaced == 1 and a changed
    // text. Leaving out findings throws.
    nlohmann::json bare = {{"text", "x"}, {"findings", nlohmann::json::array({f.toJson()})}};
    CleanResult read = CleanResult::fromJson(bare);
    EXPECT_EQ(read.summary.replaced, 1);
    EXPECT_TRUE(read.didChangeText);
    EXPECT_THROW(CleanResult::fromJson({{"text", "x"}}), DecodingError);

    // replacement is optional: when the key is absent the finding reads with no replacement.
    nlohmann::json noReplacement = f.toJson();
    noReplacement.erase("replacement");
    EXPECT_FALSE(Finding::fromJson(noReplacement).replacement);
    nlohmann::json badKind = f.toJson();
    // Kind names are case sensitive here too, so "Space" throws instead of falling back.
    badKind["kind"] = "Space";
    EXPECT_THROW(Finding::fromJson(badKind), DecodingError);
}

// Equal options hash equally, even after a JSON round trip. The two single-switch sets must hash
// apart, so the hash depends on which field is set, not just on how many are on.
TEST(CleanOptionsTest, HashFollowsEquality) {
    std::hash<CleanOptions> hash;
    EXPECT_EQ(hash(CleanOptions::max()), hash(CleanOptions::fromJson(CleanOptions::max().toJson())));
    EXPECT_NE(hash(CleanOptions::max()), hash(CleanOptions::none()));
    CleanOptions a, b;
    a.spaces = true;
    b.newlines = true;
    EXPECT_NE(hash(a), hash(b));
}
