// The General tab: its two switches write the preferences (a refused login
// item springs back and says so; clean on copy starts and stops the
// clipboard watch), the permission row in both states, and the reads it does
// each time it comes on screen.
#include <QAbstractButton>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Switch.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Onboarding/OnboardingView.h"
#include "Parvelle/Onboarding/OnboardingWindowController.h"
#include "Parvelle/Settings/GeneralSettings.h"
#include "Parvelle/Updates/UpdatesSection.h"
#include "SettingsFixture.h"

using namespace Parvelle;
using ParvelleTest::SettingsFixture;

TEST(GeneralTab, CleanOnCopyStartsAndStopsTheWatchWithOneSaveEach) {
    SettingsFixture f;
    GeneralSettings tab(*f.model);
    QSignalSpy saves(f.model.get(), &AppModel::preferencesChanged);
    EXPECT_FALSE(tab.cleanOnCopySwitch()->isChecked());
    EXPECT_EQ(f.model->cleanOnCopyMonitor(), nullptr);

    tab.cleanOnCopySwitch()->click();
    EXPECT_EQ(saves.count(), 1);
    EXPECT_TRUE(f.stored().cleanOnCopyEnabled);
    EXPECT_NE(f.model->cleanOnCopyMonitor(), nullptr);
    tab.cleanOnCopySwitch()->click();
    EXPECT_EQ(saves.count(), 2);
    EXPECT_FALSE(f.stored().cleanOnCopyEnabled);
    EXPECT_EQ(f.model->cleanOnCopyMonitor(), nullptr);

    // Switched elsewhere (the tray menu), the switch follows.
    f.model->updatePreferences([](Preferences& p) { p.cleanOnCopyEnabled = true; });
    EXPECT_TRUE(tab.cleanOnCopySwitch()->isChecked());
}

TEST(GeneralTab, ARefusedLoginItemSpringsBackAndTheStatusSaysSo) {
    SettingsFixture f;
    GeneralSettings tab(*f.model);
    tab.launchAtLoginSwitch()->click();
    EXPECT_TRUE(f.loginItem.enabled);
    EXPECT_TRUE(tab.launchAtLoginSwitch()->isChecked());
    EXPECT_TRUE(f.stored().launchAtLogin);

    f.loginItem.refuse = true;
    tab.launchAtLoginSwitch()->click();
    // The system keeps the item: the switch shows the real state.
    EXPECT_TRUE(tab.launchAtLoginSwitch()->isChecked());
    EXPECT_TRUE(f.model->preferences().launchAtLogin);
    EXPECT_EQ(f.model->status(), AppStrings::Status::loginItemRefused);
}

TEST(GeneralTab, ComingOnScreenReadsTheLoginItemAgain) {
    SettingsFixture f;
    GeneralSettings tab(*f.model);
    EXPECT_FALSE(tab.launchAtLoginSwitch()->isChecked());
    // Changed outside the app (the autostart file written by hand).
    f.loginItem.enabled = true;
    tab.show();
    EXPECT_TRUE(tab.launchAtLoginSwitch()->isChecked());
    EXPECT_TRUE(f.stored().launchAtLogin);
}

TEST(GeneralTab, ThePermissionRowInEachSituation) {
    using T = TrustSituation;
    struct Case {
        T situation;
        bool trusted;
        QString status;
        std::optional<QString> caption;
    };
    const QString noXTestCaption = AppStrings::Permission::worksNoXTest + "\n" + AppStrings::Permission::doesNotNoXTest +
                                   "\n" + AppStrings::Permission::routeNoXTest;
    const QString waylandCaption = AppStrings::Permission::worksWayland + "\n" + AppStrings::Permission::doesNotWayland +
                                   "\n" + AppStrings::Permission::routeWayland;
    const Case cases[] = {
        {T::x11, true, "Granted", std::nullopt},
        // Keys reach X11 apps only: granted, with the note that says so.
        {T::xwayland, true, "Granted", AppStrings::Permission::x11OnlyNote},
        {T::noXTest, false, "Not granted: clipboard-only mode", noXTestCaption},
        // Without an X display the hotkey does nothing at all: not "clipboard-only".
        {T::wayland, false, "Not available in this Wayland session.", waylandCaption},
    };
    const Palette& p = Palette::light();
    for (const Case& c : cases) {
        SettingsFixture f(c.situation);
        GeneralSettings tab(*f.model);
        tab.show();
        const std::string name = c.status.toStdString();
        EXPECT_EQ(tab.permissionSymbol()->symbolName(), c.trusted ? "checkmark.circle.fill" : "circle.dashed") << name;
        EXPECT_EQ(tab.permissionSymbol()->resolvedColor(), c.trusted ? p.primary : p.ink3) << name;
        EXPECT_EQ(tab.permissionStatus()->text(), c.status);
        EXPECT_EQ(tab.permissionStatus()->resolvedColor(), c.trusted ? p.primaryInk : p.ink2) << name;
        // No button to the desktop's settings, which cannot grant it: the caption says what to do.
        EXPECT_TRUE(tab.permissionStatus()->parentWidget()->findChildren<QAbstractButton*>().isEmpty()) << name;
        EXPECT_EQ(tab.permissionCaption()->isVisible(), c.caption.has_value()) << name;
        if (c.caption) {
            EXPECT_EQ(tab.permissionCaption()->text(), *c.caption);
        }
        EXPECT_TRUE(tab.welcomeButton()->isVisible());
        // The Updates section closes the tab.
        EXPECT_TRUE(tab.updates()->isVisible());
    }
}

TEST(GeneralTab, AGrantShowsWhenTheTrustIsReadAgain) {
    SettingsFixture f(TrustSituation::noXTest);
    GeneralSettings tab(*f.model);
    tab.show();
    EXPECT_EQ(tab.permissionStatus()->text(), AppStrings::Settings::notGranted);
    f.accessibility->setSituation(TrustSituation::x11);
    // Read while the tab is open (the popover, the hotkey, the permission poll)...
    f.model->refreshAccessibilityState();
    EXPECT_EQ(tab.permissionStatus()->text(), AppStrings::Settings::granted);
    // ...and in any case when the tab is shown again.
    f.accessibility->setSituation(TrustSituation::noXTest);
    tab.hide();
    tab.show();
    EXPECT_EQ(tab.permissionStatus()->text(), AppStrings::Settings::notGranted);
}

TEST(GeneralTab, TheWelcomeScreensOpenAgainAtTheirFirstPage) {
    SettingsFixture f;
    f.model->completeOnboarding();
    ASSERT_TRUE(f.stored().hasCompletedOnboarding);
    GeneralSettings tab(*f.model);
    tab.welcomeButton()->click();
    EXPECT_FALSE(f.stored().hasCompletedOnboarding);
    EXPECT_EQ(f.stored().onboardingStep, 0);
    ASSERT_NE(f.model->onboardingWindow().view(), nullptr);
    EXPECT_EQ(f.model->onboardingWindow().view()->page(), 0);
    EXPECT_TRUE(f.model->onboardingWindow().window()->isVisible());
    f.model->onboardingWindow().window()->hide();
}
