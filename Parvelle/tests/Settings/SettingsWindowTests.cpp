// The settings window: built on first opening, the same window after, five
// tabs in order at one fixed size; the window found by its object name; the
// Cleaning tab's one save per change; the Shortcut tab's recorder, refused
// shortcut and caption; every tab drawn offscreen in light and dark.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/KeyCaps.h"
#include "Parvelle/Design/ScrollBar.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/SegmentedPicker.h"
#include "Parvelle/MenuBar/CleanOptionsPanel.h"
#include "Parvelle/Settings/CleaningSettings.h"
#include "Parvelle/Settings/SettingsView.h"
#include "Parvelle/Settings/ShortcutSettings.h"
#include "Parvelle/Shortcuts/ShortcutRecorder.h"
#include "RenderSupport.h"
#include "SettingsFixture.h"

using namespace Parvelle;
using ParvelleTest::SettingsFixture;

// The window is built lazily: view() stays null until the first open(), and a second open()
// returns the same SettingsView, so created fires once across both calls.
TEST(SettingsWindow, BuiltWhenFirstOpenedThenTheSameWindowAtOneSize) {
    SettingsFixture f;
    SettingsWindow window(*f.model, &f.shortcuts);
    EXPECT_EQ(window.view(), nullptr);
    // The spy is attached before the first open() so that it counts the construction itself;
    // attached afterwards, created.count() would read 0 rather than 1.
    QSignalSpy created(&window, &SettingsWindow::created);
    window.open();
    SettingsView* view = window.view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Parvelle Settings"));
    // One fixed size: the title bar offers no maximise.
    EXPECT_FALSE(view->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Maximise is taken away but the close button must remain, so the window can still be
    // dismissed from its title bar.
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    window.open();
    EXPECT_EQ(window.view(), view);
    EXPECT_EQ(created.count(), 1);
    // The lookup over every top-level widget must land on the view just opened, so the view must
    // carry an object name that matches the rule the next test pins down.
    EXPECT_EQ(SettingsWindow::settingsWindow(QApplication::topLevelWidgets()), view);

    QStringList titles;
    // SettingsView::tabs is the ordered list the strip is built from, and the titles are compared
    // as one list, so both order and wording matter.
    for (SettingsView::Tab tab : SettingsView::tabs) titles << SettingsView::title(tab);
    EXPECT_EQ(titles, (QStringList{"General", "Shortcut", "Cleaning", "Voice", "Apps"}));
    // The General tab is the one shown on first opening.
    EXPECT_EQ(view->currentTab(), SettingsView::Tab::general);
    for (SettingsView::Tab tab : SettingsView::tabs) {
        view->showTab(tab);
        // processEvents lets the show and layout events for the newly chosen page run before its
        // size and visibility are read.
        QCoreApplication::processEvents();
        // The size is checked on every tab so that no page with taller content can grow the
        // window; the tab's title goes into the failure message to name the page that did.
        EXPECT_EQ(view->size(), QSize(520, 460)) << SettingsView::title(tab).toStdString();
        EXPECT_TRUE(view->page(tab)->isVisible());
    }
    // A click on a tab of the strip shows it.
    QTest::mouseClick(view->tabBar(), Qt::LeftButton, {}, view->tabBar()->buttonRect(4).center());
    EXPECT_EQ(view->currentTab(), SettingsView::Tab::apps);
    view->close();
}

// The match is a case-sensitive "Settings" suffix on the object name, and the first match in list
// order wins: the lowercased name is skipped, and OneSettings wins when it is listed before
// TwoSettings but loses when it is listed after.
TEST(SettingsWindow, TheWindowIsFoundByTheEndOfItsName) {
    ParvelleTest::app();
    QWidget plain, lower, first, second;
    lower.setObjectName(QStringLiteral("ParvelleSettings").toLower());
    first.setObjectName(QStringLiteral("OneSettings"));
    second.setObjectName(QStringLiteral("TwoSettings"));
    EXPECT_EQ(SettingsWindow::settingsWindow({&plain, &lower, &first, &second}), &first);
    EXPECT_EQ(SettingsWindow::settingsWindow({&second, &first}), &second);
    // With no matching name, or an empty list, the result is nullptr.
    EXPECT_EQ(SettingsWindow::settingsWindow({&plain, &lower}), nullptr);
    EXPECT_EQ(SettingsWindow::settingsWindow({}), nullptr);
}

// A switch click and a preset pick each emit preferencesChanged exactly once.
TEST(CleaningTab, EachSwitchClickSavesOnceAndThePanelFollowsTheModel) {
    SettingsFixture f;
    CleaningSettings tab(*f.model);
    QSignalSpy saves(f.model.get(), &AppModel::preferencesChanged);

    QAbstractButton* spaces = tab.panel()->toggle(CleanOptionKey::spaces);
    ASSERT_NE(spaces, nullptr);
    // The assertion guards the starting point that one click turns spaces on.
    ASSERT_FALSE(spaces->isChecked());
    spaces->click();
    EXPECT_EQ(saves.count(), 1);
    EXPECT_TRUE(f.model->preferences().options.spaces);
    EXPECT_TRUE(f.stored().options.spaces);
    // The raw bytes under PreferencesStore::key are compared with encode() of the model's
    // preferences, so any stored field that differs from what the model holds fails here, not just
    // spaces.
    EXPECT_EQ(f.settings.value(PreferencesStore::key).toByteArray(), PreferencesStore::encode(f.model->preferences()));

    // A preset replaces all thirteen switches in one write.
    const auto chooseMaximum = [&] {
        // The picker is clicked at the centre of the Maximum segment, found through segmentRect,
        // so the click follows the segment wherever the layout puts it.
        QTest::mouseClick(tab.panel()->picker(), Qt::LeftButton, {},
                          tab.panel()->segmentRect(AppStrings::Presets::maximum).center());
    };
    chooseMaximum();
    EXPECT_EQ(saves.count(), 2);
    // Equality with CleanOptions::max() checks every switch at once.
    EXPECT_EQ(f.model->preferences().options, CleanOptions::max());
    // Choosing the preset already chosen writes nothing.
    chooseMaximum();
    // The count stays at 2: picking a preset that equals the current options saves nothing.
    EXPECT_EQ(saves.count(), 2);

    // A change made elsewhere shows in the panel.
    f.model->updatePreferences([](Preferences& p) { p.options = CleanOptions::none(); });
    // The spaces pointer taken before the changes is still used here, so the panel keeps its
    // toggle widgets and only changes their checked state.
    EXPECT_EQ(tab.panel()->options(), CleanOptions::none());
    EXPECT_FALSE(spaces->isChecked());
    // A change made through the model outside the tab is also a save, the third.
    EXPECT_EQ(saves.count(), 3);
}

TEST(ShortcutTab, ARefusedShortcutKeepsTheOldOneAndTheTabSaysWhy) {
    SettingsFixture f;
    // heldElsewhere makes the fake grab refuse Ctrl+Shift+X, as if another program held that
    // chord.
    f.grabber->heldElsewhere = {Shortcut{Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier}};
    ShortcutSettings tab(*f.model, &f.shortcuts);
    ASSERT_NE(tab.recorder(), nullptr);
    // Either check passes before any recording, because the tab itself is not shown in this test.
    EXPECT_TRUE(tab.message()->isHidden() || !tab.message()->isVisibleTo(&tab));
    // With the x11 trust the fixture uses by default, the caption is the granted blurb.
    EXPECT_EQ(tab.caption()->text(), AppStrings::Shortcut::blurbGranted);

    tab.recorder()->startRecording();
    QTest::keyClick(tab.recorder(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    // The message names both the chord tried and the chord kept; Ctrl+Alt+V is the cleanSelection
    // shortcut in place before recording.
    EXPECT_EQ(tab.message()->text(),
              QStringLiteral("Ctrl+Shift+X is already taken by another application, so the shortcut stays Ctrl+Alt+V."));
    EXPECT_TRUE(tab.message()->isVisibleTo(&tab));
    EXPECT_EQ(f.shortcuts.description(GlobalShortcuts::cleanSelection), QStringLiteral("Ctrl+Alt+V"));
    // Firing the fake grab still reaches the onKeyUp handler the fixture installed, so the counter
    // reaches 1: the old shortcut stays live after the refusal.
    f.grabber->press();
    EXPECT_EQ(f.hotkeys, 1);

    // A free chord is taken and the message goes.
    tab.recorder()->startRecording();
    // Ctrl+Alt+K is not in heldElsewhere, so the grab accepts it.
    QTest::keyClick(tab.recorder(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(tab.message()->isVisibleTo(&tab));
    // grabbed holds the chord the fake last took; it is dereferenced here, so it must be set by
    // now.
    EXPECT_EQ(*f.grabber->grabbed, (Shortcut{Qt::Key_K, Qt::ControlModifier | Qt::AltModifier}));
}

// The noXTest trust gives the clipboard-only caption, and the default chord is refused, so the tab
// shows its problem line from construction.
TEST(ShortcutTab, SaysWhenTheCurrentShortcutDoesNothingAndFollowsTheTrust) {
    SettingsFixture f(TrustSituation::noXTest);
    f.grabber->heldElsewhere = {GlobalShortcuts::defaultShortcut(GlobalShortcuts::cleanSelection)};
    // The handler is installed after heldElsewhere is set, so this registration happens while the
    // default chord is already refused.
    f.shortcuts.onKeyUp(GlobalShortcuts::cleanSelection, [] {});
    ShortcutSettings tab(*f.model, &f.shortcuts);
    EXPECT_EQ(tab.caption()->text(), AppStrings::Shortcut::blurbClipboardOnly);
    EXPECT_TRUE(tab.problem()->isVisibleTo(&tab));
    EXPECT_EQ(tab.problem()->text(), QStringLiteral("Ctrl+Alt+V is already taken by another application, so the "
                                                    "hotkey does nothing. Record another one."));
    tab.recorder()->startRecording();
    QTest::keyClick(tab.recorder(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // Recording a chord the grab accepts hides the problem line again.
    EXPECT_FALSE(tab.problem()->isVisibleTo(&tab));
}

// The trust changes while the tab is visible, and the check follows a hide and show, which is when
// the tab reads the trust again.
TEST(ShortcutTab, TheCaptionFollowsAGrantWhileTheTabIsOpen) {
    SettingsFixture f(TrustSituation::noXTest);
    ShortcutSettings tab(*f.model, &f.shortcuts);
    tab.show();
    EXPECT_EQ(tab.caption()->text(), AppStrings::Shortcut::blurbClipboardOnly);
    f.accessibility->setSituation(TrustSituation::x11);
    // Shown again, the tab reads the trust itself.
    tab.hide();
    tab.show();
    EXPECT_EQ(tab.caption()->text(), AppStrings::Shortcut::blurbGranted);
}

// With design render set on the parent, the tab builds a still ShortcutKeyCap instead of the live
// recorder: recorder() is null, no ShortcutRecorder child exists, and exactly one cap shows the
// current chord.
TEST(ShortcutTab, DesignRendersShowAStillKeyCap) {
    SettingsFixture f;
    QWidget root;
    Theme::setDesignRender(&root, true);
    // The tab is parented to root so the design-render flag set on root applies to it, and root's
    // destruction deletes it.
    auto* tab = new ShortcutSettings(*f.model, &f.shortcuts, &root);
    EXPECT_EQ(tab->recorder(), nullptr);
    EXPECT_EQ(tab->findChildren<ShortcutRecorder*>().size(), 0);
    ASSERT_EQ(tab->findChildren<ShortcutKeyCap*>().size(), 1);
    EXPECT_EQ(tab->findChildren<ShortcutKeyCap*>().front()->text(), QStringLiteral("Ctrl+Alt+V"));
}

// Each of the five tabs is rendered in both schemes, and sampled pixels are checked against that
// scheme's palette.
TEST(SettingsRenders, EveryTabInLightAndDarkAtTheFixedSize) {
    SettingsFixture f(TrustSituation::noXTest);
    f.shortcuts.setShortcut(GlobalShortcuts::cleanSelection, Shortcut{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier});
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const Palette& p = Palette::of(scheme);
        // A new view is built for each scheme, so every render starts from a freshly made window.
        SettingsView view(*f.model, &f.shortcuts);
        Theme::setScheme(&view, scheme);
        view.show();
        for (SettingsView::Tab tab : SettingsView::tabs) {
            view.showTab(tab);
            QCoreApplication::processEvents();
            // The name joins the lowercased tab title and the scheme, such as settings-general-
            // followed by the scheme name, so each tab and scheme gets its own image.
            const QString name = QStringLiteral("settings-") + SettingsView::title(tab).toLower() + QLatin1Char('-') +
                                 ParvelleTest::schemeName(scheme);
            const QImage image = ParvelleTest::renderAsIs(view, QStringLiteral("parvelle-settings-renders"), name);
            ASSERT_EQ(image.size(), QSize(520, 460)) << name.toStdString();
            // The form lies on paper under the strip of tabs; the chosen tab on primarySoft.
            EXPECT_TRUE(ParvelleTest::near(image.pixelColor(4, 455), p.paper)) << name.toStdString();
            EXPECT_TRUE(ParvelleTest::near(image.pixelColor(4, 4), p.paper2)) << name.toStdString();
            // The Tab enum's value is used as the strip's button index, so the enum order must
            // match the strip order.
            const QRect chosen = view.tabBar()->buttonRect(static_cast<int>(tab));
            // The sample is taken on the chosen button's centre line, two pixels above its bottom
            // edge.
            EXPECT_TRUE(ParvelleTest::near(image.pixelColor(chosen.center().x(), chosen.bottom() - 2), p.primarySoft))
                << name.toStdString();
            // The whole form, scrolled parts included, for a look at what lies below the fold.
            auto* form = qobject_cast<SettingsForm*>(view.page(tab));
            ASSERT_NE(form, nullptr);
            // The app's handle, shown only when the tab scrolls, over the form's margin.
            auto* bar = qobject_cast<ScrollBar*>(form->verticalScrollBar());
            ASSERT_NE(bar, nullptr);
            // The scroll bar shows exactly when the content is taller than the viewport.
            EXPECT_EQ(bar->isVisible(), form->content()->height() > form->viewport()->height()) << name.toStdString();
            // The content is as wide as the form, so the bar overlays the margin instead of
            // narrowing the content.
            EXPECT_EQ(form->content()->width(), form->width()) << name.toStdString();
            ParvelleTest::renderAsIs(*form->content(), QStringLiteral("parvelle-settings-renders"), name + "-whole");
        }
        // The view is hidden before it is destroyed at the end of the loop body.
        view.hide();
    }
}
