/*
 * Checks that EngineCleaner runs text through the engine and maps each engine finding field for
 * field, so kind, flag, action, index and name match the engine's own output in the same order.
 * The summary is rebuilt from the mapped findings. didChangeText is set whenever the output text
 * differs, even when normalisation alone changed it.
 */
#include <gtest/gtest.h>

#include "Parvelle/Cleaning/EngineCleaner.h"
#include "engine/Engine.h"

using namespace Parvelle;

TEST(EngineCleaner, CleanTextStaysTheSameWithZeroCounts) {
    const auto result = EngineCleaner().clean("Plain words.", CleanOptions::none());
    EXPECT_EQ(result.text, "Plain words.");
    EXPECT_TRUE(result.findings.empty());
    // With no findings the recount gives an empty summary, and unchanged text leaves didChangeText
    // false.
    EXPECT_TRUE(result.summary.isEmpty());
    EXPECT_FALSE(result.didChangeText);
}

TEST(EngineCleaner, MapsEveryFindingAndRecountsTheSummary) {
    const std::string text = "a\xE2\x80\x8B" "b\xC2\xAD" "c";  // ZERO WIDTH SPACE, SOFT HYPHEN
    const auto result = EngineCleaner().clean(text, CleanOptions::none());
    const auto engine = ParvelleEngine::clean(text, ParvelleEngine::CleanOptions::none());
    EXPECT_EQ(result.text, engine.text);
    ASSERT_EQ(result.findings.size(), engine.findings.size());
    for (std::size_t i = 0; i < engine.findings.size(); ++i) {
        EXPECT_EQ(rawValue(result.findings[i].kind), ParvelleEngine::rawValue(engine.findings[i].kind));
        EXPECT_EQ(rawValue(result.findings[i].flag), ParvelleEngine::rawValue(engine.findings[i].flag));
        EXPECT_EQ(rawValue(result.findings[i].action), ParvelleEngine::rawValue(engine.findings[i].action));
        EXPECT_EQ(result.findings[i].index, engine.findings[i].index);
        EXPECT_EQ(result.findings[i].name, engine.findings[i].name);
    }
    // The summary must equal a fresh count of the mapped findings, so a dropped or miscounted
    // finding fails here even when the text matches.
    EXPECT_EQ(result.summary, CleanSummary::counting(result.findings));
    EXPECT_TRUE(result.didChangeText);
}

TEST(EngineCleaner, NormalisingOnlyCountsAsAChangeWithNothingRemoved) {
    CleanOptions options = CleanOptions::none();
    options.nfc = true;
    const auto result = EngineCleaner().clean("e\xCC\x81", options);  // e + COMBINING ACUTE
    EXPECT_EQ(result.text, "\xC3\xA9");
    EXPECT_TRUE(result.didChangeText);
    EXPECT_EQ(result.summary.removed + result.summary.replaced, 0);
}

TEST(EngineCleaner, FindNeverChangesTheText) {
    const std::string text = "x\xE2\x80\x8Fy";
    const auto findings = EngineCleaner().find(text);
    ASSERT_FALSE(findings.empty());
    // find reports the action clean would take. A default-flagged finding carries some action
    // other than foundNotTargeted, and a finding with any other flag carries foundNotTargeted.
    for (const auto& f : findings) EXPECT_EQ(f.flag == Flag::default_, f.action != CleanAction::foundNotTargeted);
}
