/*
 * Checks the engine's data model. It covers the raw strings of Flag, Kind and Action and their
 * exact, case-sensitive parsing, the CleanOptions presets, access by option name and JSON form,
 * and JSON round trips of Finding and CleanResult. It also checks summary counting and equality
 * and hashing, which compare text by canonical equivalence. JSON conversion goes through
 * nlohmann's to_json/from_json, so each rejected input is expected to throw
 * nlohmann::json::exception.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Model.h"

using namespace ParvelleEngine;
using nlohmann::json;

TEST(EngineModel, RawStringsRoundTripAndAreExact) {
    for (Flag f : allFlags) EXPECT_EQ(flagFromRawValue(rawValue(f)), f);
    for (Kind k : allKinds) EXPECT_EQ(kindFromRawValue(rawValue(k)), k);
    for (Action a : allActions) EXPECT_EQ(actionFromRawValue(rawValue(a)), a);

    // Flags keep their command-line spelling, so "--bidi" parses but "bidi" and "--Bidi" do not.
    // The one exception is Flag::default_, whose raw string is "default".
    EXPECT_EQ(flagFromRawValue("--bidi"), Flag::bidi);
    EXPECT_EQ(flagFromRawValue("--Bidi"), std::nullopt);
    EXPECT_EQ(flagFromRawValue("bidi"), std::nullopt);
    EXPECT_EQ(flagFromRawValue(""), std::nullopt);
    EXPECT_EQ(flagFromRawValue("default"), Flag::default_);
    EXPECT_EQ(kindFromRawValue("bidi-override"), Kind::bidiOverride);
    EXPECT_EQ(kindFromRawValue("Invisible"), std::nullopt);
    EXPECT_EQ(actionFromRawValue("kept-load-bearing"), Action::keptLoadBearing);
    // The generic fromRawValue<Action> must agree with actionFromRawValue.
    EXPECT_EQ(fromRawValue<Action>("found-not-targeted"), Action::foundNotTargeted);
}

// The enumeration order is fixed: allFlags, allKinds and allActions must list their cases in
// exactly these orders, with exactly these raw strings.
TEST(EngineModel, CaseOrdersAndRawStrings) {
    const std::vector<std::string_view> flags{"default", "-a",    "-s",      "-n",            "--bidi",
                                              "--controls", "--pua", "--punct", "--confusables", "--gutters"};
    ASSERT_EQ(allCases<Flag>().size(), flags.size());
    for (std::size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(rawValue(allFlags[i]), flags[i]);
    const std::vector<std::string_view> kinds{"invisible", "bidi-override", "bidi-mark", "glue",
                                              "format-control", "private-use", "space", "line-break",
                                              "control", "punct", "confusable", "gutter"};
    ASSERT_EQ(allCases<Kind>().size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(rawValue(allKinds[i]), kinds[i]);
    const std::vector<std::string_view> actions{"removed", "replaced", "kept-load-bearing",
                                                "found-not-targeted"};
    for (std::size_t i = 0; i < actions.size(); ++i) EXPECT_EQ(rawValue(allActions[i]), actions[i]);
}

TEST(EngineModel, EnumsAsJson) {
    // A value converts to a JSON string holding its raw string. Decoding accepts only that raw
    // string: a case name like "aggressive" or a number throws.
    EXPECT_EQ(json(Flag::bidi), "--bidi");
    EXPECT_EQ(json(Kind::lineBreak), "line-break");
    EXPECT_EQ(json(Action::keptLoadBearing), "kept-load-bearing");
    EXPECT_EQ(json("-a").get<Flag>(), Flag::aggressive);
    EXPECT_THROW((void)json("aggressive").get<Flag>(), nlohmann::json::exception);
    EXPECT_THROW((void)json(3).get<Kind>(), nlohmann::json::exception);
}

TEST(EngineModel, Presets) {
    const auto max = CleanOptions::max();
    EXPECT_FALSE(max.nfc);
    EXPECT_TRUE(max.nfkc);
    for (auto key : CleanOptions::optionKeys) {
        // max sets every option except nfc, which stays off while nfkc is on. none sets every
        // option to false.
        EXPECT_EQ(max[key], key != "nfc") << key;
        EXPECT_FALSE(CleanOptions::none()[key]) << key;
    }
    CleanOptions allOff{};
    // none() must equal a value-initialized CleanOptions, so every field must default to false.
    EXPECT_EQ(CleanOptions::none(), allOff);
    EXPECT_EQ(CleanOptions::optionKeys.size(), 13u);
    EXPECT_EQ(CleanOptions::optionKeys.front(), "aggressive");
    EXPECT_EQ(CleanOptions::optionKeys.back(), "collapse");
}

TEST(EngineModel, SubscriptByName) {
    CleanOptions o;
    o.nfc = true;
    EXPECT_TRUE(o["nfc"]);
    // Reading an unknown name, a name in a different case or an empty name returns false and does
    // not throw.
    EXPECT_FALSE(o["NFC"]);
    EXPECT_FALSE(o[""]);
    EXPECT_FALSE(o["anything"]);

    CleanOptions written;
    written["trailing"] = true;
    EXPECT_TRUE(written.trailing);
    written["collapse"] = true;
    written["collapse"] = false;
    EXPECT_FALSE(written.collapse);

    // Writing through an unknown or wrongly cased name must change no field, which the
    // before/after comparison shows.
    const CleanOptions before = written;
    written["Trailing"] = true;
    written["nonsense"] = true;
    written[""] = true;
    EXPECT_EQ(written, before);
}

TEST(EngineModel, OptionsJson) {
    auto max = CleanOptions::max();
    const json encoded = max;
    EXPECT_EQ(encoded.size(), 13u);
    EXPECT_EQ(encoded.at("nfc"), false);
    EXPECT_EQ(encoded.get<CleanOptions>(), max);

    json missing = encoded;
    missing.erase("collapse");
    // Every one of the 13 keys is required: dropping one throws.
    EXPECT_THROW((void)missing.get<CleanOptions>(), nlohmann::json::exception);

    json extra = encoded;
    extra["future"] = true;
    // Unknown keys are ignored, so JSON with an extra field still decodes.
    EXPECT_EQ(extra.get<CleanOptions>(), max);

    json wrongType = encoded;
    wrongType["pua"] = "yes";
    // A key of the wrong type throws; "yes" is not accepted as true.
    EXPECT_THROW((void)wrongType.get<CleanOptions>(), nlohmann::json::exception);

    // ordered_json keeps the field order.
    const nlohmann::ordered_json ordered = CleanOptions::none();
    std::vector<std::string> keys;
    for (const auto& [k, v] : ordered.items()) keys.push_back(k);
    ASSERT_EQ(keys.size(), 13u);
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], CleanOptions::optionKeys[i]);
}

TEST(EngineModel, FindingJson) {
    // The aggregate fields are index, line, col, cp, name, kind, flag, action and replacement. An
    // empty replacement means the key is left out of the JSON, not written as null.
    Finding f{3, 2, 2, 0x200B, "ZERO WIDTH SPACE", Kind::invisible, Flag::default_, Action::removed, std::nullopt};
    const json encoded = f;
    EXPECT_FALSE(encoded.contains("replacement"));
    EXPECT_EQ(encoded.at("kind"), "invisible");
    EXPECT_EQ(encoded.at("flag"), "default");
    EXPECT_EQ(encoded.at("action"), "removed");
    EXPECT_EQ(encoded.get<Finding>(), f);

    Finding g = f;
    g.kind = Kind::space;
    g.flag = Flag::spaces;
    g.action = Action::foundNotTargeted;
    g.replacement = " ";
    const json withReplacement = g;
    EXPECT_EQ(withReplacement.at("replacement"), " ");
    EXPECT_EQ(withReplacement.at("flag"), "-s");
    EXPECT_EQ(withReplacement.get<Finding>(), g);

    // Decoding a Finding checks kind and flag with the exact raw-string rules and needs a name.
    json capital = encoded;
    capital["kind"] = "Invisible";
    EXPECT_THROW((void)capital.get<Finding>(), nlohmann::json::exception);
    json badFlag = encoded;
    badFlag["flag"] = "bidi";
    EXPECT_THROW((void)badFlag.get<Finding>(), nlohmann::json::exception);
    json noName = encoded;
    noName.erase("name");
    EXPECT_THROW((void)noName.get<Finding>(), nlohmann::json::exception);
}

TEST(EngineModel, ResultJsonRoundTrip) {
    CleanResult r;
    r.text = "ab";
    // The second finding carries a replacement and the first does not, so the round trip covers
    // both shapes of the replacement field.
    r.findings.push_back({1, 1, 2, 0x200B, "ZERO WIDTH SPACE", Kind::invisible, Flag::default_, Action::removed, {}});
    r.findings.push_back({2, 1, 3, 0xA0, "NO-BREAK SPACE", Kind::space, Flag::spaces, Action::replaced, " "});
    r.summary = summarize(r.findings);
    const json encoded = r;
    // The summary is written with camelCase keys such as keptLoadBearing, apart from the findings
    // array.
    EXPECT_EQ(encoded.at("summary").at("removed"), 1);
    EXPECT_EQ(encoded.at("summary").at("keptLoadBearing"), 0);
    EXPECT_EQ(encoded.at("findings").size(), 2u);
    EXPECT_EQ(encoded.get<CleanResult>(), r);

    json broken = encoded;
    // findings must be an array; a string in its place throws.
    broken["findings"] = "none";
    EXPECT_THROW((void)broken.get<CleanResult>(), nlohmann::json::exception);
}

TEST(EngineModel, Summarize) {
    // summarize counts findings per action in the order removed, replaced, kept load-bearing,
    // found not targeted. An empty list gives all zeros.
    EXPECT_EQ(summarize(FindingList{}), (CleanSummary{0, 0, 0, 0}));
    std::vector<Finding> findings;
    for (Action a : {Action::removed, Action::replaced, Action::removed, Action::foundNotTargeted}) {
        Finding f;
        f.action = a;
        findings.push_back(f);
    }
    // Two removed, one replaced and one found-not-targeted give {2, 1, 0, 1}. A FindingList and a
    // vector holding the same findings give the same counts.
    EXPECT_EQ(summarize(findings), (CleanSummary{2, 1, 0, 1}));
    EXPECT_EQ(summarize(FindingList(findings)), (CleanSummary{2, 1, 0, 1}));
}

TEST(EngineModel, EqualityAndHashing) {
    Finding a{0, 1, 1, 0x301, "X", Kind::glue, Flag::default_, Action::removed, std::nullopt};
    Finding b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Finding>{}(a), std::hash<Finding>{}(b));
    b.replacement = "";
    // A present empty replacement must differ from no replacement, so equality cannot just treat a
    // missing value as "".
    EXPECT_NE(a, b);  // absent and empty differ
    b = a;
    b.col = 2;
    EXPECT_NE(a, b);

    // Text compares by canonical equivalence: a precomposed letter equals its
    // decomposed form, in every string field.
    Finding composed = a;
    // The composed and decomposed strings must compare equal and hash alike. Otherwise equal
    // Findings could land in different hash buckets.
    composed.name = "\xC3\xA9";  // U+00E9
    composed.replacement = "\xC3\xA9";
    Finding decomposed = a;
    decomposed.name = "e\xCC\x81";  // e, U+0301
    decomposed.replacement = "e\xCC\x81";
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<Finding>{}(composed), std::hash<Finding>{}(decomposed));
    CleanResult r1{"\xC3\xA9", {composed}, {}};
    CleanResult r2{"e\xCC\x81", {decomposed}, {}};
    EXPECT_EQ(r1, r2);
    r2.text = "e";
    EXPECT_NE(r1, r2);
    // Canonical equivalence only: a singleton decomposition such as ANGSTROM SIGN matches, but a
    // ligature that is only compatibility-equivalent to "fi" does not.
    EXPECT_TRUE(canonicallyEqual("\xE2\x84\xAB", "\xC3\x85"));  // ANGSTROM SIGN, A WITH RING
    EXPECT_FALSE(canonicallyEqual("\xEF\xAC\x81", "fi"));        // compatibility only

    // FlagSet keeps its members in the order they were given, as members() shows.
    FlagSet s{Flag::default_, Flag::bidi};
    EXPECT_TRUE(s.contains(Flag::bidi));
    EXPECT_FALSE(s.contains(Flag::pua));
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(s.members(), (std::vector<Flag>{Flag::default_, Flag::bidi}));
}
