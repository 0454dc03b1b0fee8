// The General tab: its two switches write the preferences (a refused login
// item springs back and says so; clean on copy starts and stops the
// clipboard watch), the permission row in both states, and the reads it does
// each time it comes on screen.
#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Switch.h"
#include "Parvelle/Design/Symbols.h"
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

TEST(GeneralTab, ThePermissionRowInBothStates) {
    struct Case {
        bool trusted;
        QString symbol, status;
        QColor Palette::*symbolColor;
        QColor Palette::*statusColor;
    };
    const Case cases[] = {
        {true, "checkmark.circle.fill", AppStrings::Settings::granted, &Palette::primary, &Palette::primaryInk},
        {false, "circle.dashed", AppStrings::Settings::notGranted, &Palette::ink3, &Palette::ink2},
    };
    for (const Case& c : cases) {
        SettingsFixture f(c.trusted);
        GeneralSettings tab(*f.model);
        tab.show();
        const Palette& p = Palette::light();
        EXPECT_EQ(tab.permissionSymbol()->symbolName(), c.symbol);
        EXPECT_EQ(tab.permissionSymbol()->resolvedColor(), p.*c.symbolColor);
        EXPECT_EQ(tab.permissionStatus()->text(), c.status);
        EXPECT_EQ(tab.permissionStatus()->resolvedColor(), p.*c.statusColor);
        // The way to fix it shows only while it is needed.
        EXPECT_EQ(tab.openSettingsButton()->isVisible(), !c.trusted);
        EXPECT_EQ(tab.permissionCaption()->isVisible(), !c.trusted);
        EXPECT_TRUE(tab.welcomeButton()->isVisible());
        // The Updates section closes the tab.
        EXPECT_TRUE(tab.updates()->isVisible());
    }
}
