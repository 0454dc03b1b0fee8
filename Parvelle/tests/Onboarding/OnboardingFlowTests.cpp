// The app model's part in the first run, on fakes: showing onboarding at the
// saved step with its trust poll, closing it early, a grant while it is closed
// or in the background, completing (the tray badge clears), restarting,
// resuming, and the two events the try-out hears from the rest of the app.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "Onboarding/OnboardingBlocks.h"
#include "OnboardingTestSupport.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Onboarding/OnboardingContinuity.h"
#include "Parvelle/Onboarding/OnboardingSample.h"
#include "Parvelle/Onboarding/OnboardingView.h"
#include "Parvelle/Onboarding/OnboardingWindowController.h"
#include "Parvelle/Onboarding/TryoutCoordinator.h"

using namespace Parvelle;
using ParvelleTest::OnboardingModel;

namespace {

Preferences atStep(std::int64_t step, bool complete = false) {
    Preferences p;
    p.onboardingStep = step;
    p.hasCompletedOnboarding = complete;
    return p;
}

}  // namespace

TEST(OnboardingFlow, AFirstLaunchShowsTheWindowAtTheSavedStepWithThePoll) {
    OnboardingModel f(TrustSituation::x11, atStep(1));
    EXPECT_TRUE(f.model->isShowingOnboarding());
    EXPECT_EQ(f.model->menuBarBadge(), MenuBarBadge::setupUnfinished);
    // Nothing is built before it is shown.
    EXPECT_EQ(f.model->onboardingWindow().window(), nullptr);
    EXPECT_FALSE(f.model->isPollingPermission());

    f.model->showOnboardingIfNeeded();
    QWidget* window = f.model->onboardingWindow().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Parvelle"));
    EXPECT_EQ(window->size(), QSize(660, 690));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(f.model->onboardingWindow().view()->page(), 1);
    EXPECT_TRUE(f.model->isPollingPermission());

    // A second showing brings the same window forward and keeps its page.
    f.model->onboardingWindow().view()->setPage(2);
    f.model->showOnboardingIfNeeded();
    EXPECT_EQ(f.model->onboardingWindow().window(), window);
    EXPECT_EQ(f.model->onboardingWindow().view()->page(), 2);

    f.model->completeOnboarding();
}

TEST(OnboardingFlow, AStoredStepOutsideTheStepsOpensTheNearestPage) {
    // Edited by hand, or written by another version: the page opened is a real one.
    struct Case {
        std::int64_t stored;
        int page;
    };
    for (const Case c : {Case{7, 2}, Case{3, 2}, Case{-3, 0}, Case{-1, 0}}) {
        OnboardingModel f(TrustSituation::x11, atStep(c.stored));
        f.model->showOnboardingIfNeeded();
        OnboardingView* view = f.model->onboardingWindow().view();
        ASSERT_NE(view, nullptr) << c.stored;
        EXPECT_EQ(view->page(), c.page) << c.stored;
        // The rail marks that page as the current one, the ones before it done.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(view->railBadge(i)->state(), StepBadge::stateFor(i, c.page)) << c.stored << " " << i;
        EXPECT_EQ(view->primaryButton()->text(),
                  c.page == 2 ? QStringLiteral("Start using Parvelle") : QStringLiteral("Next"))
            << c.stored;
        f.model->completeOnboarding();
    }
}

TEST(OnboardingFlow, AFinishedSetupShowsNothing) {
    OnboardingModel f(TrustSituation::x11, atStep(2, true));
    EXPECT_FALSE(f.model->isShowingOnboarding());
    f.model->showOnboardingIfNeeded();
    EXPECT_EQ(f.model->onboardingWindow().window(), nullptr);
    EXPECT_FALSE(f.model->isPollingPermission());
    EXPECT_EQ(f.model->menuBarBadge(), MenuBarBadge::none);
}

TEST(OnboardingFlow, ClosingEarlyLeavesTheNoticeAndTheNextShowingStartsAfresh) {
    OnboardingModel f;
    f.model->showOnboardingIfNeeded();
    OnboardingView* view = f.model->onboardingWindow().view();
    view->setPage(1);
    f.model->onboardingWindow().window()->close();
    EXPECT_EQ(f.model->onboardingWindow().window(), nullptr);
    ASSERT_EQ(f.notices->shown.size(), 1u);
    EXPECT_EQ(f.notices->shown[0].title, AppStrings::Setup::whereItLivesTitle);
    EXPECT_EQ(f.stored().onboardingProgress(), (OnboardingProgress{1, false}));
    // Closing does not stop the poll: a grant with the window closed still shows up.
    EXPECT_TRUE(f.model->isPollingPermission());

    // The popover's row resumes at the saved step with a new window, and the notice goes.
    f.model->resumeOnboarding();
    ASSERT_NE(f.model->onboardingWindow().view(), nullptr);
    EXPECT_NE(f.model->onboardingWindow().view(), view);
    EXPECT_EQ(f.model->onboardingWindow().view()->page(), 1);
    EXPECT_EQ(f.notices->hides, 1);
    f.model->completeOnboarding();
}

TEST(OnboardingFlow, AGrantWhileTheWindowIsClosedIsAnnouncedOnce) {
    OnboardingModel f(TrustSituation::noXTest);
    f.model->refreshAccessibilityState();
    EXPECT_FALSE(f.model->isAccessibilityTrusted());
    f.accessibility.setSituation(TrustSituation::x11);
    f.model->refreshAccessibilityState();  // the poll's tick
    f.model->refreshAccessibilityState();
    ASSERT_EQ(f.notices->shown.size(), 1u);
    EXPECT_EQ(f.notices->shown[0].title, QStringLiteral("Accessibility is on."));
    EXPECT_EQ(f.notices->shown[0].message, QStringLiteral("Click the tray icon to finish setting up."));
    // Opening the popover withdraws it.
    f.model->popoverDidAppear();
    EXPECT_EQ(f.notices->hides, 1);
    // With setup finished a grant is quiet.
    OnboardingModel done(TrustSituation::noXTest, atStep(2, true));
    done.accessibility.setSituation(TrustSituation::x11);
    done.model->refreshAccessibilityState();
    EXPECT_TRUE(done.notices->shown.empty());
}

TEST(OnboardingFlow, AGrantWithTheWindowInTheBackgroundBringsItForward) {
    OnboardingModel f(TrustSituation::noXTest);
    f.model->showOnboardingIfNeeded();
    QWidget* window = f.model->onboardingWindow().window();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(f.model->onboardingWindow().surface(), OnboardingContinuity::Surface::openAndNotKey);
    f.accessibility.setSituation(TrustSituation::x11);
    f.model->refreshAccessibilityState();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(f.model->onboardingWindow().surface(), OnboardingContinuity::Surface::openAndKey);
    EXPECT_TRUE(f.notices->shown.empty());
    f.model->completeOnboarding();
}

TEST(OnboardingFlow, CompletingClearsTheBadgeStopsThePollAndClosesQuietly) {
    OnboardingModel f;
    QSignalSpy showing(f.model.get(), &AppModel::showingOnboardingChanged);
    f.model->showOnboardingIfNeeded();
    f.model->onboardingWindow().view()->setPage(2);
    f.model->completeOnboarding();
    EXPECT_EQ(f.model->menuBarBadge(), MenuBarBadge::none);
    EXPECT_FALSE(f.model->isShowingOnboarding());
    EXPECT_EQ(showing.count(), 1);
    EXPECT_FALSE(f.model->isPollingPermission());
    EXPECT_EQ(f.model->onboardingWindow().window(), nullptr);
    EXPECT_TRUE(f.notices->shown.empty());
    EXPECT_EQ(f.stored().onboardingProgress(), (OnboardingProgress{2, true}));

    // After completion, resuming starts no poll; a restart does, from the first step.
    f.model->resumeOnboarding();
    EXPECT_FALSE(f.model->isPollingPermission());
    EXPECT_EQ(f.model->onboardingWindow().view()->page(), 2);
    f.model->onboardingWindow().close();
    f.model->restartOnboarding();
    EXPECT_TRUE(f.model->isPollingPermission());
    EXPECT_TRUE(f.model->isShowingOnboarding());
    EXPECT_EQ(f.model->onboardingWindow().view()->page(), 0);
    EXPECT_EQ(f.stored().onboardingProgress(), (OnboardingProgress{0, false}));
    EXPECT_EQ(f.model->menuBarBadge(), MenuBarBadge::setupUnfinished);
    f.model->completeOnboarding();
}

TEST(OnboardingFlow, RecordedStepsAreClampedAndRepeatsSaveNothing) {
    OnboardingModel f;
    f.model->recordOnboardingStep(5);
    EXPECT_EQ(f.stored().onboardingStep, 2);
    f.model->recordOnboardingStep(-1);
    EXPECT_EQ(f.stored().onboardingStep, 0);
    QSignalSpy changed(f.model.get(), &AppModel::preferencesChanged);
    f.model->recordOnboardingStep(0);
    EXPECT_EQ(changed.count(), 0);
}

TEST(OnboardingFlow, EveryPressReachesTheTryoutEvenARefusedOne) {
    OnboardingModel f;
    f.frontmost.identifier = QStringLiteral("XTerm");  // an excluded app: the clean refuses
    f.model->handleHotkey();
    EXPECT_EQ(f.model->tryout()->pressCount(), 1);
    EXPECT_TRUE(f.model->tryout()->isAcknowledgingPress());
    f.frontmost.identifier.reset();
    f.board.simulateCopyText(QStringLiteral("a\u200Bb"));
    f.model->handleHotkey();
    EXPECT_EQ(f.model->tryout()->pressCount(), 2);
}

TEST(OnboardingFlow, ACleanOnCopyOfTheSampleReachesTheTryout) {
    OnboardingModel f;
    f.model->updatePreferences([](Preferences& p) { p.cleanOnCopyEnabled = true; });
    TryoutCoordinator& tryout = *f.model->tryout();
    // A copy of something else is cleaned but is not the try-out's.
    f.board.simulateCopyText(QStringLiteral("x\u200By"));
    f.model->cleanOnCopyMonitor()->poll();
    EXPECT_FALSE(tryout.didCleanOnCopySample());
    // The sample's own copy is cleaned within the copy.
    EXPECT_TRUE(tryout.copySample());
    EXPECT_TRUE(tryout.didCleanOnCopySample());
    EXPECT_EQ(f.board.string()->toStdString(), tryout.expected().text);
    EXPECT_EQ(tryout.verdict(), TryoutVerdict::cleanedOnCopy(tryout.expected().summary.changed()));
}
