// cleanInto must give exactly what clean gives, whatever the scratch and the
// result it writes into held from the calls before.

#include <gtest/gtest.h>

#include <random>

#include "EngineTestUtil.h"
#include "engine/Clean.h"

using namespace ParvelleEngine;
using EngineTest::u8;

namespace {

std::vector<std::string> sampleTexts() {
    return {
        "",
        "plain ascii text",
        u8(U"  \u2502 x\u00A0\u2014 y  \r\nz\u200B\u2026  "),
        u8(U"p\u0430ypal  \u2014 x \u200B\U0001F468\u200D\U0001F469 \u2502 q\u00A0\u2026 \r\n"),
        u8(U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F flag"),
        u8(U"e\u0301 \uFB01 \u3000\u3000a\u202Eb\u05D0\u200F\u05D1"),
        "a\xFF" "b\xC0\x80" "c\xED\xA0\x80" "d\xF4\x90\x80\x80" "e\xE2\x80",
        "line  one \t\nline two\r\nthree\r",
        u8(U"\uE000\u0007\u00AD\u2060\uFEFF word\u2019s \u201Cquoted\u201D"),
        std::string(5000, 'x') + u8(U"\u200B") + std::string(300, ' ') + "\n",
    };
}

std::vector<CleanOptions> sampleOptions() {
    std::vector<CleanOptions> out{CleanOptions::none(), CleanOptions::max()};
    for (auto key : CleanOptions::optionKeys) {
        CleanOptions o;
        o.set(key, true);
        out.push_back(o);
    }
    return out;
}

}  // namespace

TEST(CleanInto, EqualsCleanWithFreshBuffers) {
    for (const auto& options : sampleOptions()) {
        for (const auto& text : sampleTexts()) {
            CleanResult out;
            CleanScratch scratch;
            cleanInto(text, options, out, scratch);
            EXPECT_EQ(out, clean(text, options)) << text;
        }
    }
}

TEST(CleanInto, EqualsCleanWithBuffersReused) {
    // One result and one scratch through every text and every option set, in
    // an order where long texts with many findings come before short ones.
    CleanResult out;
    CleanScratch scratch;
    std::mt19937 rng(5);
    const auto texts = sampleTexts();
    const auto options = sampleOptions();
    for (int round = 0; round < 400; ++round) {
        const auto& text = texts[rng() % texts.size()];
        const auto& o = options[rng() % options.size()];
        cleanInto(text, o, out, scratch);
        ASSERT_EQ(out, clean(text, o)) << text;
    }
}

TEST(CleanInto, ScratchMovesWithItsBuffers) {
    CleanScratch first;
    CleanResult out;
    cleanInto(sampleTexts()[3], CleanOptions::max(), out, first);
    CleanScratch moved(std::move(first));
    CleanScratch assigned;
    assigned = std::move(moved);
    cleanInto(sampleTexts()[2], CleanOptions::max(), out, assigned);
    EXPECT_EQ(out, clean(sampleTexts()[2], CleanOptions::max()));
    // A scratch moved from still serves.
    cleanInto(sampleTexts()[5], CleanOptions::max(), out, first);
    EXPECT_EQ(out, clean(sampleTexts()[5], CleanOptions::max()));
}

TEST(CleanInto, ResultChangedByTheCallerBetweenCalls) {
    // The caller owns the result: whatever it did to the findings, the next
    // call writes them whole.
    CleanResult out;
    CleanScratch scratch;
    const auto text = sampleTexts()[3];
    cleanInto(text, CleanOptions::none(), out, scratch);
    ASSERT_FALSE(out.findings.empty());
    FindingList changed;
    for (Finding f : out.findings) {
        f.name = "changed";
        f.replacement.emplace(1, 'x');
        f.line = 99;
        changed.push_back(f);
    }
    changed.push_back(Finding{});
    out.findings = changed;
    out.summary.removed = 1000;
    out.text = "stale";
    cleanInto(text, CleanOptions::none(), out, scratch);
    EXPECT_EQ(out, clean(text, CleanOptions::none()));
}
