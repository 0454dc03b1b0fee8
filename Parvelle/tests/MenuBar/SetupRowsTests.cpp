// The popover's rows about setup: the finish-setup row that reopens onboarding
// while setup is unfinished, and the clipboard-only notice, which inside a
// Wayland session says that the hotkey reaches X11 apps only.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "Onboarding/OnboardingTestSupport.h"
#include "Parvelle/App/PopoverController.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Copy/PopoverCopy.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/ClipboardOnlyNotice.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/Onboarding/OnboardingView.h"
#include "Parvelle/Onboarding/OnboardingWindowController.h"

using namespace Parvelle;
using ParvelleTest::OnboardingModel;

namespace {
bool near(QColor a, QColor b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
}  // namespace

TEST(SetupRows, TheFinishSetupRowResumesOnboardingUntilSetupIsDone) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const Palette& p = Palette::of(scheme);
        Preferences stored;
        stored.onboardingStep = 2;
        OnboardingModel f(TrustSituation::x11, stored);
        PopoverController popover(*f.model, nullptr);
        PopoverView* view = popover.view();
        Theme::setScheme(view, scheme);
        view->fitToContent();
        const QImage image = ParvelleTest::renderWidget(
            *view, QStringLiteral("popover-finish-setup") + (scheme == ColorScheme::dark ? "-dark" : "-light"));
        EXPECT_EQ(view->visibleSections().value(0), QStringLiteral("finishSetupRow"));
        QWidget* row = view->finishSetupRow();
        EXPECT_EQ(row->accessibleName(), QStringLiteral("Finish setting up Parvelle"));
        auto* title = row->findChild<TextLabel*>(QStringLiteral("finishSetupTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Finish setting up"));
        // The 3-point accent stripe down the leading edge, the card beside it.
        const QPoint origin = row->mapTo(view, QPoint(0, 0));
        EXPECT_TRUE(near(image.pixelColor(origin + QPoint(1, row->height() / 2)), p.primary));
        EXPECT_TRUE(near(image.pixelColor(origin + QPoint(5, row->height() / 2)), p.card));

        // Anywhere on the card reopens onboarding at the saved step.
        static_cast<QAbstractButton*>(row)->click();
        ASSERT_NE(f.model->onboardingWindow().view(), nullptr);
        EXPECT_EQ(f.model->onboardingWindow().view()->page(), 2);
        EXPECT_TRUE(f.model->isPollingPermission());

        // Once setup is complete the row is gone, also with the popover open.
        f.model->completeOnboarding();
        // An open popover follows at the end of the turn; one closed meanwhile
        // (a popup gives way to the welcome window) when it is shown next.
        QCoreApplication::processEvents();
        view->show();
        EXPECT_FALSE(view->visibleSections().contains(QStringLiteral("finishSetupRow")));
        view->hide();
    }
}

TEST(SetupRows, InsideAWaylandSessionTheNoticeSaysX11AppsOnly) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Preferences stored;
        stored.hasCompletedOnboarding = true;
        OnboardingModel f(TrustSituation::xwayland, stored);
        PopoverController popover(*f.model, nullptr);
        PopoverView* view = popover.view();
        Theme::setScheme(view, scheme);
        ParvelleTest::renderWidget(*view, QStringLiteral("popover-x11-apps-only") +
                                              (scheme == ColorScheme::dark ? "-dark" : "-light"));
        ClipboardOnlyNotice* notice = view->clipboardOnlyNotice();
        EXPECT_TRUE(notice->isVisibleTo(view));
        EXPECT_TRUE(notice->isX11AppsOnly());
        EXPECT_EQ(notice->findChild<TextLabel*>(QStringLiteral("noticeTitle"))->text(), PopoverCopy::Notice::x11OnlyTitle);
        EXPECT_EQ(notice->findChild<TextLabel*>(QStringLiteral("noticeBody"))->text(), PopoverCopy::Notice::x11OnlyBody);
        EXPECT_FALSE(notice->allowButton()->isVisibleTo(view));

        // In a plain X11 session there is nothing to say; without XTEST the clipboard-only text.
        f.accessibility.setSituation(TrustSituation::x11);
        f.model->refreshAccessibilityState();
        QCoreApplication::processEvents();
        EXPECT_FALSE(notice->isVisibleTo(view));
        f.accessibility.setSituation(TrustSituation::noXTest);
        f.model->refreshAccessibilityState();
        QCoreApplication::processEvents();
        EXPECT_TRUE(notice->isVisibleTo(view));
        EXPECT_FALSE(notice->isX11AppsOnly());
        EXPECT_EQ(notice->findChild<TextLabel*>(QStringLiteral("noticeTitle"))->text(), PopoverCopy::Notice::title);
        EXPECT_TRUE(notice->allowButton()->isVisibleTo(view));
        // "Got it" puts it away for good, whichever it said.
        notice->dismissButton()->click();
        f.accessibility.setSituation(TrustSituation::xwayland);
        f.model->refreshAccessibilityState();
        QCoreApplication::processEvents();
        EXPECT_FALSE(notice->isVisibleTo(view));
        view->hide();
    }
}
