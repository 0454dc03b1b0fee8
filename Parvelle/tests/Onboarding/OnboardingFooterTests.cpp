// The onboarding's button bar as a table of step, number of steps and trust.
#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Onboarding/OnboardingFooter.h"

using namespace Parvelle;
using Primary = OnboardingFooter::Primary;

// Primary is allowAccessibility only on step 1 while trust is missing; otherwise the last step
// gives finish and any earlier step gives next. For example, step 1 of 2 untrusted gives
// allowAccessibility, and trusted gives finish.
TEST(OnboardingFooter, TheBarForEachStepCountAndTrust) {
    struct Case {
        int step;
        int of;
        bool trusted;
        // In every row the first flag is true only while a later step remains (step < of - 1), and
        // the second flag is true only after step 0.
        OnboardingFooter bar;
    };
    const Case cases[] = {
        {0, 3, false, {Primary::next, true, false}},
        {0, 3, true, {Primary::next, true, false}},
        {1, 3, false, {Primary::allowAccessibility, true, true}},
        {1, 3, true, {Primary::next, true, true}},
        {2, 3, false, {Primary::finish, false, true}},
        {2, 3, true, {Primary::finish, false, true}},
        {0, 1, false, {Primary::finish, false, false}},
        {1, 2, false, {Primary::allowAccessibility, false, true}},
        {1, 2, true, {Primary::finish, false, true}},
    };
    // The streamed step, count and trust name the failing row, since all the rows share one
    // EXPECT.
    for (const Case& c : cases)
        EXPECT_EQ(OnboardingFooter::at(c.step, c.of, c.trusted), c.bar) << c.step << " of " << c.of << " " << c.trusted;
}

TEST(OnboardingFooter, TitlesAndRawValues) {
    EXPECT_EQ((OnboardingFooter{Primary::next, true, false}).primaryTitle(), QStringLiteral("Next"));
    EXPECT_EQ((OnboardingFooter{Primary::finish, false, true}).primaryTitle(), QStringLiteral("Start using Parvelle"));
    EXPECT_EQ((OnboardingFooter{Primary::allowAccessibility, true, true}).primaryTitle(), QStringLiteral("Allow access"));
    // Every case must come back from its raw string unchanged. A shown title is not a raw value,
    // so "Next" parses to nothing.
    for (Primary p : allCases<Primary>()) EXPECT_EQ(fromRaw<Primary>(rawValue(p)), p);
    EXPECT_EQ(rawValue(Primary::allowAccessibility), "allowAccessibility");
    EXPECT_FALSE(fromRaw<Primary>("Next").has_value());
}
