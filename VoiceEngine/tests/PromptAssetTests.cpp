/*
 * Tests the voice prompt asset: loading the shipped JSON and a test fixture, the decoder's shape
 * checks, and filling the system and user templates with the profile, draft, names, facts and
 * length fields. The helpers load the fixture from the test data directory, swap its two
 * templates, and turn a decode into "ok" or the error text, so shape cases compare as plain
 * strings. Calls given an asset pointer run against the fixture; calls without one use the
 * shipped, cached asset.
 */
#include <gtest/gtest.h>

#include "VoiceEngine/PromptAsset.h"

using namespace VoiceEngine;
using Strings = std::vector<std::string>;

namespace {

// Reads the file again on each call and returns by value, so each test owns a copy it may change.
VoicePromptAsset fixture() { return VoicePrompt::load(std::filesystem::path(PARVELLE_TEST_DATA) / "prompt/fixture.json"); }

VoicePromptAsset withTemplates(std::string system, std::string user) {
    VoicePromptAsset a = fixture();
    a.systemTemplate = std::move(system);
    a.userTemplate = std::move(user);
    return a;
}

// Only VoicePromptError is caught; any other exception escapes and fails the calling test rather
// than being turned into text.
std::string shape(std::string json) {
    try {
        VoicePrompt::decode(json);
        return "ok";
    } catch (const VoicePromptError& e) {
        return e.text();
    }
}

}  // namespace

TEST(VoicePromptAsset, ShippedAssetDecodesAndPassesBothTemplateChecks) {
    const VoicePromptAsset& a = VoicePrompt::load();
    // Two calls give one address: the shipped asset is held once and handed out by reference.
    EXPECT_EQ(&a, &VoicePrompt::load());  // decoded once
    EXPECT_NE(a.systemTemplate.find("{{PROFILE}}"), std::string::npos);
    EXPECT_NO_THROW(VoicePrompt::systemPrompt("PROFILE TEXT"));
    EXPECT_NO_THROW(VoicePrompt::userPrompt("Hi Anna,\n\nship v1.2 today", {"Anna"}, {"v1.2"}, std::nullopt));
    // Every placeholder the user template holds is one of the seven.
    std::string user = a.userTemplate;
    // Each erase removes the name plus its four braces, and the search restarts from the front, so
    // repeated placeholders all go.
    for (const auto& f : VoicePrompt::userFields()) {
        for (auto p = user.find("{{" + f + "}}"); p != std::string::npos; p = user.find("{{" + f + "}}"))
            user.erase(p, f.size() + 4);
    }
    // Any "{{" still left would be a placeholder outside the known field list.
    EXPECT_EQ(user.find("{{"), std::string::npos);
    EXPECT_NE(a.userTemplate.find("{{DRAFT}}"), std::string::npos);
    EXPECT_LT(a.promptLengthBand.low, a.promptLengthBand.high);
    // Decoding the raw bundled bytes again must give an asset equal to the cached one.
    EXPECT_EQ(VoicePrompt::decode(VoicePrompt::bundledAssetData()), a);
    const auto sys = VoicePrompt::systemPrompt("\n\nThe author writes short.\n");
    EXPECT_NE(sys.find("The author writes short."), std::string::npos);
    EXPECT_EQ(VoicePrompt::sha256("x").size(), 64u);
}

TEST(VoicePromptAsset, OptionsOrderAndJsonValues) {
    const auto a = fixture();
    const std::vector<std::pair<std::string, double>> expected = {
        {"temperature", 0.7}, {"top_k", 40}, {"num_predict", 512}, {"alpha", 0.5}, {"flag", 1}, {"zeta", 1}};
    EXPECT_EQ(a.options, expected);
    const auto j = a.optionsJSON();
    // Values are held as doubles, yet whole values must render as JSON integers and fractional
    // ones as floats.
    EXPECT_TRUE(j["top_k"].is_number_integer());
    EXPECT_TRUE(j["zeta"].is_number_integer());
    EXPECT_TRUE(j["temperature"].is_number_float());
    EXPECT_TRUE(j["alpha"].is_number_float());
    // Only keys the fixture holds appear; none are added.
    EXPECT_FALSE(j.contains("num_ctx"));
    EXPECT_EQ(a.version, 7);
    EXPECT_EQ(a.verifyLengthBand, (VoicePromptAsset::Band{0.4, 1.6}));
}

TEST(VoicePromptAsset, DecoderRejectsBadShapes) {
    // BAND marks where withBand puts each band literal under test.
    const std::string good =
        R"({"version":1,"source":"s","p5_sha256":"h","system_template":"{{PROFILE}}","user_template":"u",)"
        R"("options":{},"prompt_length_band":BAND,"verify_length_band":[0.5,1.5]})";
    auto withBand = [&](const std::string& band) {
        std::string s = good;
        s.replace(s.find("BAND"), 4, band);
        return s;
    };
    EXPECT_EQ(shape(withBand("[0.5,1.5]")), "ok");
    // A reversed band still decodes: only the shape, two numbers, is checked here, not their
    // order.
    EXPECT_EQ(shape(withBand("[2,1]")), "ok");
    EXPECT_EQ(shape(withBand("[0.5]")), "v1.json has an unexpected shape");
    EXPECT_EQ(shape(withBand("[0.5,1.0,1.5]")), "v1.json has an unexpected shape");
    EXPECT_EQ(shape(withBand("[\"a\",1]")), "v1.json has an unexpected shape");
    EXPECT_EQ(shape("not json"), "v1.json has an unexpected shape");
    EXPECT_EQ(shape("[1,2]"), "v1.json has an unexpected shape");
    EXPECT_EQ(shape(""), "v1.json has an unexpected shape");
    // Replaces the 11 characters of "version":1 so that version becomes 1.5, which must be
    // rejected.
    std::string floatVersion = withBand("[1,2]");
    floatVersion.replace(floatVersion.find("\"version\":1"), 11, "\"version\":1.5");
    EXPECT_EQ(shape(floatVersion), "v1.json has an unexpected shape");
    std::string noSource = withBand("[1,2]");
    // Dropping the 13 characters of the source entry shows that source is required.
    noSource.replace(noSource.find("\"source\":\"s\","), 13, "");
    EXPECT_EQ(shape(noSource), "v1.json has an unexpected shape");
    // A missing file surfaces as the filesystem error, not as a VoicePromptError.
    EXPECT_THROW(VoicePrompt::load(std::filesystem::path(PARVELLE_TEST_DATA) / "prompt/missing.json"),
                 std::filesystem::filesystem_error);
    EXPECT_EQ(VoicePromptError::assetUnreadable("x"), VoicePromptError::assetUnreadable("x"));
    EXPECT_FALSE(VoicePromptError::assetUnreadable("x") == VoicePromptError::assetUnreadable("y"));
}

TEST(VoicePromptAsset, SystemPrompt) {
    const auto a = fixture();
    // Surrounding newlines are trimmed but the inner spaces are kept; the fixture's system
    // template wraps the profile in SYS[...].
    EXPECT_EQ(VoicePrompt::systemPrompt("\n\n  profile  \n", &a), "SYS[  profile  ]");
    const auto noToken = withTemplates("no token", a.userTemplate);
    try {
        VoicePrompt::systemPrompt("p", &noToken);
        FAIL();
    } catch (const VoicePromptError& e) {
        EXPECT_EQ(e.kind(), VoicePromptError::Case::noProfileToken);
    }
}

TEST(VoicePromptAsset, UserPromptFilling) {
    const auto a = fixture();
    // Five words give N=5; with the fixture band, 2.5 and 7.5 round half to even to MIN=2 and
    // MAX=8, no names print as "- (none)", and no facts leave F empty.
    EXPECT_EQ(VoicePrompt::userPrompt("one two three four five", {}, {}, std::nullopt, &a),
              "D=one two three four five|S=|P=- (none)|N=5|MIN=2|MAX=8|F=");
    EXPECT_EQ(VoicePrompt::userPrompt("one two three", {"Anna", "Bob"}, {"v1", "3 days"}, std::nullopt, &a),
              "D=one two three|S=|P=- Anna\n- Bob|N=3|MIN=2|MAX=4|F=- v1\n- 3 days");
    // Digits are not counted as words, so "42 17" gives N=0 and a band of 0 to 0.
    EXPECT_EQ(VoicePrompt::userPrompt("42 17", {}, {}, std::nullopt, &a), "D=42 17|S=|P=- (none)|N=0|MIN=0|MAX=0|F=");
    EXPECT_EQ(VoicePrompt::userPrompt("x", {}, {}, 10, &a), "D=x|S=|P=- (none)|N=10|MIN=5|MAX=15|F=");
    // A placeholder inside the draft is filled by the later steps; braces in names or facts never fail.
    EXPECT_EQ(VoicePrompt::userPrompt("say {{MAX_WORDS}}", {"{{x"}, {"{{"}, 4, &a),
              "D=say 6|S=|P=- {{x|N=4|MIN=2|MAX=6|F=- {{");
    const std::string structured = VoicePrompt::userPrompt("# Plan\n\n- a\n- b", {}, {}, std::nullopt, &a);
    EXPECT_NE(structured.find("S=\nSTRUCTURE, keep it exactly: the draft has 2 list items and 1 heading. Keep every"),
              std::string::npos);
    const auto unknown = withTemplates(a.systemTemplate, "{{DRAFT}} {{NAME}}");
    EXPECT_THROW(VoicePrompt::userPrompt("d", {}, {}, std::nullopt, &unknown), VoicePromptError);
    const auto stray = withTemplates(a.systemTemplate, "{{DRAFT}} {{");
    EXPECT_THROW(VoicePrompt::userPrompt("d", {}, {}, std::nullopt, &stray), VoicePromptError);
    const auto noFacts = withTemplates(a.systemTemplate, "{{DRAFT}}");
    // A template without a FACTS placeholder drops the facts silently instead of failing.
    EXPECT_EQ(VoicePrompt::userPrompt("d", {}, {"f"}, std::nullopt, &noFacts), "d");
}

TEST(VoicePromptAsset, BlockPrompt) {
    const auto a = fixture();
    // Names and facts are kept only if the block holds them: "three files" matches the digit form,
    // "v2.0" and the second name are dropped, while the empty fact and the "..." name stay.
    const std::string out = VoicePrompt::userPromptForBlock("ask Anna about 3 files", {"three files", "v2.0", ""},
                                                            {"Anna", "Bob", "..."}, 12, &a);
    EXPECT_EQ(out, "D=ask Anna about 3 files|S=|P=- Anna\n- ...|N=12|MIN=6|MAX=18|F=- three files\n- ");
}

TEST(VoicePromptAsset, OptionsAndBands) {
    auto a = fixture();
    a.promptLengthBand = {0.5, 1.5};
    // With the band set to 0.5 to 1.5: 300 words give 900, while 100 and 0 words keep the
    // fixture's 512, and other options pass through.
    EXPECT_EQ(VoicePrompt::options(300, &a)["num_predict"], 900);
    EXPECT_EQ(VoicePrompt::options(100, &a)["num_predict"], 512);
    EXPECT_EQ(VoicePrompt::options(0, &a)["num_predict"], 512);
    EXPECT_EQ(VoicePrompt::options(0, &a)["top_k"], 40);
    a.options.clear();
    // With no options at all, num_predict comes back as 0 for an empty draft.
    EXPECT_EQ(VoicePrompt::options(0, &a)["num_predict"], 0);
    a.options = {{"num_predict", 100.5}};
    EXPECT_EQ(VoicePrompt::options(10, &a)["num_predict"], 30);
    // 5 words give 2.5 and 7.5, and 3 words give 1.5 and 4.5; half to even turns them into 2 to 8
    // and 2 to 4.
    EXPECT_EQ(VoicePrompt::lengthBand(5, &a), (VoicePrompt::LengthBand{2, 8}));
    EXPECT_EQ(VoicePrompt::lengthBand(3, &a), (VoicePrompt::LengthBand{2, 4}));
    EXPECT_EQ(VoicePrompt::userFields("one two three four five", std::nullopt, &a),
              (VoicePrompt::UserFieldValues{5, 2, 8}));
    EXPECT_EQ(VoicePrompt::structureField("plain text"), "");
}
