// The onboarding's progress and continue notices: clamping, what is persisted
// when, which notice each event announces, and which events withdraw it. The
// notice center runs on a real center with a presenter that counts and an
// expiry that only runs when the test says.
#include <vector>

#include <gtest/gtest.h>

#include "OnboardingTestSupport.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Onboarding/OnboardingContinuity.h"

using namespace Parvelle;
using ParvelleTest::CountingNoticePresenter;
using Surface = OnboardingContinuity::Surface;
using Action = OnboardingContinuity::Action;

namespace {

// members are initialised in declaration order, so presenter exists before center takes it and
// center before continuity receives its address; reordering them would hand over unbuilt objects.
struct Continuity {
    std::shared_ptr<CountingNoticePresenter> presenter = std::make_shared<CountingNoticePresenter>();
    // Expiries the center schedules are stored here instead of run, so a test fires them by hand
    // and in any order.
    std::vector<std::function<void()>> expiries;
    ContinueNoticeCenter center{presenter, MenuBarNotices::visibleDuration,
                                [this](double, std::function<void()> work) { expiries.push_back(std::move(work)); }};
    // Every progress the continuity asks to save, in order, so a test can check both what was
    // saved and how often.
    std::vector<OnboardingProgress> persisted;
    int activations = 0;
    OnboardingContinuity continuity;

    // Defaults to a default-constructed progress; every test passes its own.
    explicit Continuity(OnboardingProgress start = {})
        : continuity(start, &center, [this](const OnboardingProgress& p) { persisted.push_back(p); },
                     [this] { ++activations; }) {}
};

}  // namespace

TEST(OnboardingContinuity, StepsAreClampedAndOnlyAChangeIsPersisted) {
    struct Case {
        std::int64_t recorded;
        std::int64_t stored;
    };
    // The harness starts at step 1. Any value above 2 stores 2 and any value below 0 stores 0,
    // including both int64 extremes, so only recording 1 leaves nothing to save.
    for (const Case c : {Case{7, 2}, Case{-3, 0}, Case{1, 1}, Case{2, 2}, Case{INT64_MIN, 0}, Case{INT64_MAX, 2}}) {
        Continuity f({1, false});
        f.continuity.record(c.recorded);
        EXPECT_EQ(f.continuity.step(), c.stored) << c.recorded;
        // Recording the step already stored persists nothing.
        EXPECT_EQ(f.persisted.size(), c.stored == 1 ? 0u : 1u) << c.recorded;
    }
    // A progress handed in outside the steps starts at the nearest one.
    EXPECT_EQ(Continuity({9, false}).continuity.step(), 2);
    EXPECT_EQ(Continuity({-4, false}).continuity.step(), 0);
    // A finished setup still follows the page shown, and stays finished.
    Continuity done({0, true});
    // Recording step 2 on a finished setup saves {2, true}: the step changes and the finished flag
    // is kept.
    done.continuity.record(2);
    ASSERT_EQ(done.persisted.size(), 1u);
    EXPECT_EQ(done.persisted[0], (OnboardingProgress{2, true}));
    EXPECT_FALSE(done.continuity.needsFinishing());
}

TEST(OnboardingContinuity, ClosingMidSetupLeavesTheNoticeOnceAndAfterCompletionNothing) {
    Continuity f({0, false});
    // Closing at step 1 saves {1, false} and shows the where-it-lives notice with the continue
    // message.
    EXPECT_EQ(f.continuity.windowDidClose(1), Action::showNotice(ContinueNotice::Reason::closedMidSetup));
    ASSERT_EQ(f.presenter->shown.size(), 1u);
    EXPECT_EQ(f.presenter->shown[0].title, AppStrings::Setup::whereItLivesTitle);
    EXPECT_EQ(f.presenter->shown[0].message, AppStrings::Setup::continueMessage);
    EXPECT_EQ(f.persisted, (std::vector<OnboardingProgress>{{1, false}}));

    // After complete, a close returns nothing and shows no second notice.
    f.continuity.complete();
    EXPECT_EQ(f.continuity.windowDidClose(1), Action::nothing());
    EXPECT_EQ(f.presenter->shown.size(), 1u);
}

TEST(OnboardingContinuity, AGrantAnnouncesBringsForwardOrDoesNothingBySurface) {
    struct Case {
        Surface surface;
        Action action;
        std::size_t notices;
        int activations;
    };
    // A grant shows a notice when the window is closed, does nothing when it is open and key, and
    // brings it forward (one activation) when it is open but not key.
    const Case cases[] = {
        {Surface::closed, Action::showNotice(ContinueNotice::Reason::permissionGrantedWhileClosed), 1, 0},
        {Surface::openAndKey, Action::nothing(), 0, 0},
        {Surface::openAndNotKey, Action::bringToFront(), 0, 1},
    };
    for (const Case& c : cases) {
        Continuity f({1, false});
        EXPECT_EQ(f.continuity.accessibilityWasGranted(c.surface), c.action);
        EXPECT_EQ(f.presenter->shown.size(), c.notices);
        EXPECT_EQ(f.activations, c.activations);
        // No surface saves anything or moves the step off 1.
        EXPECT_TRUE(f.persisted.empty());
        EXPECT_EQ(f.continuity.step(), 1);
        if (c.notices) {
            EXPECT_EQ(f.presenter->shown[0].title, AppStrings::Setup::grantedTitle);
            EXPECT_EQ(f.presenter->shown[0].message, AppStrings::Setup::continueMessage);
        }
    }
    // With setup finished a grant does nothing on any surface.
    for (Surface surface : {Surface::closed, Surface::openAndKey, Surface::openAndNotKey}) {
        // Stored as finished at step 2, a grant returns nothing on all three surfaces.
        Continuity f({2, true});
        EXPECT_EQ(f.continuity.accessibilityWasGranted(surface), Action::nothing());
        EXPECT_TRUE(f.presenter->shown.empty());
        EXPECT_EQ(f.activations, 0);
    }
}

TEST(OnboardingContinuity, CompleteRestartAndResumePersistAsTheirRulesSay) {
    Continuity f({1, false});
    f.continuity.complete();
    // The second complete finds the progress already {1, true} and saves nothing.
    f.continuity.complete();
    EXPECT_EQ(f.persisted, (std::vector<OnboardingProgress>{{1, true}}));

    f.persisted.clear();
    f.continuity.restart();
    // Unlike complete, restart saves {0, false} on every call, even when nothing changed.
    f.continuity.restart();
    EXPECT_EQ(f.persisted, (std::vector<OnboardingProgress>{{0, false}, {0, false}}));

    for (std::int64_t step : {0, 1, 2}) {
        Continuity g({step, false});
        // Resume returns the stored step for each of 0, 1 and 2 and saves nothing.
        EXPECT_EQ(g.continuity.resume(), step);
        EXPECT_EQ(g.continuity.progress(), (OnboardingProgress{step, false}));
        EXPECT_TRUE(g.persisted.empty());
    }
}

TEST(OnboardingContinuity, TheWithdrawingEventsTakeDownAShowingNoticeOnlyAndDisarmItsExpiry) {
    using Event = std::function<void(OnboardingContinuity&)>;
    const Event events[] = {
        [](OnboardingContinuity& c) { c.popoverDidAppear(); },
        [](OnboardingContinuity& c) { c.complete(); },
        [](OnboardingContinuity& c) { c.restart(); },
        [](OnboardingContinuity& c) { c.resume(); },
    };
    for (const Event& event : events) {
        // Nothing showing: the generation stays and nothing is hidden.
        Continuity quiet({1, false});
        event(quiet.continuity);
        EXPECT_EQ(quiet.center.center().generation(), 0);
        EXPECT_EQ(quiet.presenter->hides, 0);

        // A notice up: one step of the generation, one hide, and its expiry does nothing.
        Continuity f({1, false});
        // Closing the window shows a notice and stores its expiry in expiries.
        f.continuity.windowDidClose(1);
        const auto before = f.center.center().generation();
        event(f.continuity);
        // Withdrawing moves the generation on by one. The stored expiry belongs to the earlier
        // generation, so firing it afterwards hides nothing more.
        EXPECT_EQ(f.center.center().generation(), before + 1);
        EXPECT_EQ(f.presenter->hides, 1);
        EXPECT_FALSE(f.center.isShowing());
        for (auto& expiry : f.expiries) expiry();
        EXPECT_EQ(f.presenter->hides, 1);
    }
}

TEST(OnboardingContinuity, ASecondNoticeOutlivesTheFirstOnesExpiry) {
    Continuity f({0, false});
    // Each notice stores its own expiry, so two are stored.
    f.continuity.windowDidClose(0);
    f.continuity.accessibilityWasGranted(Surface::closed);
    ASSERT_EQ(f.expiries.size(), 2u);
    // The first notice's expiry leaves the second notice showing, and only the second one's hides
    // it.
    f.expiries[0]();
    EXPECT_TRUE(f.center.isShowing());
    EXPECT_EQ(f.presenter->hides, 0);
    f.expiries[1]();
    EXPECT_FALSE(f.center.isShowing());
    EXPECT_EQ(f.presenter->hides, 1);
}
