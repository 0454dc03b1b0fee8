// The running app on fakes: the order of start-up (model, then hotkey; launch
// tasks once when the mark shows), a process that outlives its windows and
// ends on Quit, the tray mark, the popover's placement, one instance per user,
// and the popover drawn from the model in light and dark.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QUrl>
#include <QTimer>

#include <gtest/gtest.h>

#include "Parvelle/App/MenuBarLabel.h"
#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Batch/BatchWindowController.h"
#include "Parvelle/MenuBar/FilesRow.h"
#include "Parvelle/App/ParvelleApp.h"
#include "Parvelle/App/PopoverController.h"
#include "Parvelle/App/SingleInstance.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/MenuBar/ClipboardOnlyNotice.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/MenuBar/ProseHabitsView.h"
#include "Parvelle/MenuBar/VerdictCard.h"
#include "Parvelle/Settings/SettingsView.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Platform/fake/FakeKeySynthesizer.h"
#include "QtTestSupport.h"
#include "RenderSupport.h"

using namespace Parvelle;

namespace {

const QString kZwsp = QStringLiteral("\u200B");

struct AppFixture {
    QTemporaryDir dir;
    FakePasteboard* board = nullptr;
    FakeHotkeyGrabber* grabber = nullptr;
    FakeLoginItem* loginItem = nullptr;
    FixedTrayPresence* tray = nullptr;
    std::unique_ptr<ParvelleApp> app;

    explicit AppFixture(bool hasTray = false, bool trusted = false, std::optional<GrabRefusal> refuseHotkey = {},
                        int earlierCopyPatienceMs = 0) {
        auto platform = std::make_unique<ParvelleApp::Platform>();
        platform->settings =
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        platform->preferencesStore =
            std::make_unique<PreferencesStore>(platform->settings.get(), dir.filePath(QStringLiteral("p.json")));
        platform->cleaner = TextCleanerFactory::live();
        platform->accessibility = std::make_unique<AccessibilityService>(trusted);
        auto pasteboard = std::make_unique<FakePasteboard>();
        board = pasteboard.get();
        platform->pasteboard = std::move(pasteboard);
        platform->keys = std::make_unique<NoKeySynthesizer>();
        platform->frontmost = std::make_unique<FakeFrontmostApplication>();
        platform->screenLock = std::make_unique<FakeScreenLock>();
        auto login = std::make_unique<FakeLoginItem>();
        loginItem = login.get();
        platform->loginItem = std::move(login);
        grabber = new FakeHotkeyGrabber;
        grabber->refuse = refuseHotkey;
        platform->grabber = grabber;
        platform->earlierCopyPatienceMs = earlierCopyPatienceMs;
        auto presence = std::make_unique<FixedTrayPresence>(hasTray);
        tray = presence.get();
        platform->tray = std::move(presence);
        platform->trayLossGraceMs = 50;
        app = std::make_unique<ParvelleApp>(std::move(platform));
    }
};

QString renderDir() {
    QString dir = qEnvironmentVariable("PARVELLE_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/parvelle-popover-renders");
    QDir().mkpath(dir);
    return dir;
}

bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

TEST(AppShell, StartUpBuildsTheModelThenTheHotkeyAndRunsLaunchTasksOnce) {
    AppFixture f;
    // The hotkey is registered once the model exists: a press cleans through it.
    ASSERT_TRUE(f.grabber->grabbed);
    EXPECT_EQ(*f.grabber->grabbed, GlobalShortcuts::defaultShortcut(GlobalShortcuts::cleanSelection));
    EXPECT_EQ(f.grabber->grabbed->description(), QStringLiteral("Ctrl+Alt+V"));
    EXPECT_TRUE(f.app->hotkeyError().isEmpty());
    EXPECT_FALSE(f.app->delegate().didRunLaunchTasks());
    EXPECT_FALSE(f.app->delegate().shouldTerminateAfterLastWindowClosed());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    int launches = 0;
    auto tasks = f.app->delegate().launchTasks;
    f.app->delegate().launchTasks = [&](AppModel& model) {
        ++launches;
        tasks(model);
    };
    f.app->start();
    f.app->start();  // the mark shown again
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(f.app->delegate().model(), &f.app->model());
    // No tray: the popover opens as an ordinary window at start.
    EXPECT_FALSE(f.app->popover().isPopupMode());
    EXPECT_TRUE(f.app->popover().view()->isVisible());

    f.board->simulateCopyText("x" + kZwsp + "y");
    f.grabber->press();
    EXPECT_EQ(f.board->string(), QStringLiteral("xy"));
    EXPECT_EQ(f.app->model().status(), AppStrings::Status::cleaned(CleanTarget::clipboard, 1, true));
    QCoreApplication::processEvents();  // the open popover follows at the end of the turn
    EXPECT_EQ(f.app->popover().view()->statusText(), AppStrings::Status::cleaned(CleanTarget::clipboard, 1, true));
    f.app->popover().view()->hide();
}

TEST(AppShell, WithATrayThePopoverIsBuiltWhenFirstOpenedAndShowsWhatHappenedBefore) {
    AppFixture f(true);
    f.app->start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.app->popover().isBuilt());

    // A clean and an unfolded findings list before the popover was ever opened.
    f.board->simulateCopyText("x" + kZwsp + "y");
    f.grabber->press();
    f.app->model().setShowingFindings(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.app->popover().isBuilt());

    f.app->showPopover();
    ASSERT_TRUE(f.app->popover().isBuilt());
    PopoverView* view = f.app->popover().view();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(f.app->popover().isPopupMode());
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(view->statusText(), AppStrings::Status::cleaned(CleanTarget::clipboard, 1, true));
    EXPECT_TRUE(view->verdictSection()->isVisibleTo(view));
    EXPECT_TRUE(view->verdictSection()->isFindingsExpanded());
    EXPECT_EQ(f.app->popover().dueCount(), 0);
    view->hide();
}

TEST(AppShell, ARefusedHotkeyIsSaidInTheStatusLineUntilAGrabHolds) {
    AppFixture f(false, false, GrabRefusal::heldElsewhere);
    const QString refused = AppStrings::Status::hotkeyRefused(QStringLiteral("Ctrl+Alt+V"), GrabRefusal::heldElsewhere);
    EXPECT_EQ(refused, QStringLiteral("Ctrl+Alt+V is already taken by another application, so the hotkey does nothing. "
                                      "Pick another shortcut in Settings."));
    EXPECT_EQ(f.app->hotkeyError(), refused);
    EXPECT_EQ(f.app->model().status(), refused);
    f.app->start();
    PopoverView* view = f.app->popover().view();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->statusText(), refused);
    EXPECT_TRUE(view->visibleSections().contains(QStringLiteral("statusLine")));

    // Another status takes the line; opening the popover says it again.
    f.app->model().setPasteBoxText(QStringLiteral("plain"));
    f.app->model().cleanPasteBox();
    view->hide();
    f.app->popover().showWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->statusText(), refused);

    // The user picks a shortcut that is free: the text goes.
    f.grabber->refuse.reset();
    f.app->shortcuts().setShortcut(GlobalShortcuts::cleanSelection, Shortcut{Qt::Key_K, Qt::ControlModifier | Qt::AltModifier});
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.app->hotkeyError().isEmpty());
    EXPECT_EQ(f.app->model().status(), std::nullopt);
    EXPECT_FALSE(view->visibleSections().contains(QStringLiteral("statusLine")));
    // Every reason has its own sentence.
    EXPECT_NE(AppStrings::Status::hotkeyRefused(QStringLiteral("Ctrl+Alt+V"), GrabRefusal::noKey), refused);
    EXPECT_NE(AppStrings::Status::hotkeyRefused(QStringLiteral("Ctrl+Alt+V"), GrabRefusal::refused), refused);
    view->hide();
}

// The copy that the move started, while the copy that started it lets go of
// the hotkey: the popover does not send the user to pick another shortcut,
// and the hotkey cleans once the keys are free; keys that stay taken are said
// once the wait is over.
TEST(AppShell, ACopyStartedByAnEarlierOneWaitsForTheHotkeyBeforeSayingItIsTaken) {
    const QString refused = AppStrings::Status::hotkeyRefused(QStringLiteral("Ctrl+Alt+V"), GrabRefusal::heldElsewhere);
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "the earlier copy lets go" : "the keys stay taken");
        AppFixture f(false, false, GrabRefusal::heldElsewhere, letGo ? 5000 : 600);
        f.app->start();
        EXPECT_TRUE(f.app->hotkeyError().isEmpty());
        EXPECT_EQ(f.app->model().status(), std::nullopt);
        if (letGo) {
            ParvelleTest::waitUntil([] { return false; }, 300);
            f.grabber->refuse.reset();
            ASSERT_TRUE(ParvelleTest::waitUntil([&] { return f.grabber->grabbed.has_value(); }, 2000));
            EXPECT_TRUE(f.app->hotkeyError().isEmpty());
            f.board->simulateCopyText("x" + kZwsp + "y");
            f.grabber->press();
            EXPECT_EQ(f.board->string(), QStringLiteral("xy"));
            EXPECT_EQ(f.app->model().status(), AppStrings::Status::cleaned(CleanTarget::clipboard, 1, true));
        } else {
            EXPECT_TRUE(ParvelleTest::waitUntil([&] { return f.app->hotkeyError() == refused; }, 3000));
            EXPECT_EQ(f.app->model().status(), refused);
        }
        f.app->popover().view()->hide();
    }
}

TEST(AppShell, ARefusedShortcutChangeKeepsTheOldHotkeyAndSaysSo) {
    AppFixture f;
    const Shortcut taken{Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier};
    f.grabber->heldElsewhere = {taken};
    EXPECT_FALSE(f.app->shortcuts().setShortcut(GlobalShortcuts::cleanSelection, taken));
    EXPECT_EQ(f.app->model().status(),
              QStringLiteral("Ctrl+Shift+X is already taken by another application, so the shortcut stays Ctrl+Alt+V."));
    // The old hotkey still cleans, and is no problem to report.
    EXPECT_TRUE(f.app->hotkeyError().isEmpty());
    f.board->simulateCopyText("x" + kZwsp + "y");
    f.grabber->press();
    EXPECT_EQ(f.board->string(), QStringLiteral("xy"));
}

TEST(AppShell, ThePopoversGearOpensTheSettingsWindowBuiltOnlyThen) {
    AppFixture f;
    f.app->start();
    // Nothing of the settings window exists before it is asked for.
    EXPECT_EQ(f.app->settingsWindow().view(), nullptr);
    PlainButton* gear = f.app->popover().view()->footer()->settingsButton();
    ASSERT_TRUE(gear->isVisibleTo(f.app->popover().view()));
    gear->click();
    SettingsView* settings = f.app->settingsWindow().view();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->size(), QSize(520, 460));
    // Again: the same window comes forward.
    settings->hide();
    gear->click();
    EXPECT_EQ(f.app->settingsWindow().view(), settings);
    EXPECT_TRUE(settings->isVisible());
    settings->hide();
    f.app->popover().view()->hide();
}

TEST(AppShell, ThePopoverFollowsTheModelOncePerTurnAndOnlyWhileShown) {
    AppFixture f;  // no tray: the popover is open as a window
    f.app->start();
    PopoverController& popover = f.app->popover();
    PopoverView* view = popover.view();
    AppModel& model = f.app->model();
    QCoreApplication::processEvents();

    // A row added later follows the model the same way.
    int runs = 0;
    const auto row = popover.addUpdate([&] { ++runs; });
    for (auto signal : {&AppModel::statusChanged, &AppModel::lastRecordChanged, &AppModel::undoStackChanged})
        popover.markDueOn(&model, signal, row);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    // A clean emits several signals: one run each, at the end of the turn.
    f.board->simulateCopyText("x" + kZwsp);
    model.handleHotkey();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(view->statusText().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(view->statusText(), AppStrings::Status::cleaned(CleanTarget::clipboard, 1, true));
    QPointer<VerdictCard> card = view->verdictSection()->card();
    ASSERT_TRUE(card);

    // A change that leaves the clean on show alone keeps its card.
    model.setShowingFindings(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(card);
    EXPECT_TRUE(view->verdictSection()->isFindingsExpanded());

    // Closed: nothing is rebuilt, however many cleans come.
    view->hide();
    for (int i = 0; i < 3; ++i) {
        f.board->simulateCopyText(QStringLiteral("y%1").arg(i) + kZwsp + kZwsp);
        model.handleHotkey();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(card);
    EXPECT_GT(popover.dueCount(), 0);

    // Opened again: what fell due runs once, before it shows.
    popover.showWindow();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(popover.dueCount(), 0);
    EXPECT_FALSE(card);
    EXPECT_EQ(view->statusText(), AppStrings::Status::cleaned(CleanTarget::clipboard, 2, true));
    EXPECT_EQ(view->verdictSection()->card()->headline(), AppStrings::Verdict::headline(2));
    view->hide();
}

TEST(AppShell, ClosingEveryWindowKeepsTheProcessAndQuitEndsIt) {
    AppFixture f;
    f.app->start();
    QWidget* popover = f.app->popover().view();
    ASSERT_TRUE(popover->isVisible());
    bool aliveAfterClose = false;
    // The timers end with the test, even when the loop ends before they fire.
    QObject scope;
    QTimer::singleShot(0, &scope, [&] { popover->close(); });
    QTimer::singleShot(150, &scope, [&] {
        aliveAfterClose = true;  // the loop still runs with no window open
        f.app->popover().showWindow();
        f.app->popover().view()->footer()->quitButton()->click();
    });
    QTimer::singleShot(5000, &scope, [] { QCoreApplication::exit(2); });  // a guard, never expected
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(aliveAfterClose);
}

TEST(AppShell, TrayMenuSwitchesCleanOnCopyAndTheLoginItem) {
    AppFixture f(true);
    f.app->start();
    ASSERT_NE(f.app->menu(), nullptr);
    auto* cleanOnCopy = f.app->menu()->findChild<QAction*>(QStringLiteral("cleanOnCopyAction"));
    auto* login = f.app->menu()->findChild<QAction*>(QStringLiteral("launchAtLoginAction"));
    ASSERT_TRUE(cleanOnCopy && login);
    // The menu wears the app's palette and font, not Qt's default look.
    const ColorScheme scheme = SystemAppearance::instance().colorScheme();
    EXPECT_EQ(f.app->menu()->palette().color(QPalette::Window), Theme::qtPalette(Palette::of(scheme)).color(QPalette::Window));
    EXPECT_EQ(f.app->menu()->font().family(), Fonts::ui(Tokens::tBody).family());
    for (ColorScheme each : {ColorScheme::light, ColorScheme::dark}) {
        Theme::setScheme(f.app->menu(), each);
        f.app->menu()->adjustSize();
        const QImage image = f.app->menu()->grab().toImage();
        // The menu's face is the palette's card colour (the style may shade it a little).
        const QColor face(image.pixel(image.width() / 2, 2));
        const QColor card = Palette::of(each).card;
        EXPECT_LE(std::abs(face.lightness() - card.lightness()), 6) << face.name().toStdString();
        image.save(ParvelleTest::renderDirectory(QStringLiteral("parvelle-app-renders")) +
                   (each == ColorScheme::dark ? QStringLiteral("/tray-menu-dark.png") : QStringLiteral("/tray-menu-light.png")));
    }
    Theme::followSystem(f.app->menu());
    EXPECT_FALSE(cleanOnCopy->isChecked());
    cleanOnCopy->trigger();
    EXPECT_TRUE(f.app->model().preferences().cleanOnCopyEnabled);
    EXPECT_NE(f.app->model().cleanOnCopyMonitor(), nullptr);
    f.app->model().updatePreferences([](Preferences& p) { p.cleanOnCopyEnabled = false; });
    EXPECT_FALSE(cleanOnCopy->isChecked());
    EXPECT_EQ(f.app->model().cleanOnCopyMonitor(), nullptr);

    login->trigger();
    EXPECT_TRUE(f.loginItem->enabled);
    EXPECT_TRUE(f.app->model().preferences().launchAtLogin);
    f.loginItem->refuse = true;
    login->trigger();  // refused: the menu shows what the system says
    EXPECT_TRUE(login->isChecked());
    EXPECT_EQ(f.app->model().status(), AppStrings::Status::loginItemRefused);
}

TEST(AppShell, ATrayThatComesAfterTheStartTakesTheMarkAndOneThatGoesForGoodLeavesTheWindow) {
    AppFixture f;  // no tray yet: the popover is open as a window
    f.app->start();
    PopoverView* view = f.app->popover().view();
    ASSERT_TRUE(view->isVisible());
    EXPECT_FALSE(f.app->popover().isPopupMode());

    // The panel starts: the mark goes into it and the window gives way.
    f.tray->set(true);
    EXPECT_TRUE(f.app->hasTray());
    ASSERT_NE(f.app->tray(), nullptr);
    EXPECT_TRUE(f.app->tray()->isVisible());
    EXPECT_FALSE(f.app->tray()->icon().isNull());
    EXPECT_EQ(f.app->tray()->contextMenu(), f.app->menu());
    EXPECT_TRUE(f.app->popover().isPopupMode());
    EXPECT_FALSE(view->isVisible());

    // A panel that restarts is back before the app gives up on it.
    f.tray->set(false);
    f.tray->set(true);
    ParvelleTest::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(f.app->hasTray());
    EXPECT_FALSE(view->isVisible());

    // Gone for good: window mode, as at a start without a tray.
    f.tray->set(false);
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return !f.app->hasTray(); }, 2000));
    EXPECT_FALSE(f.app->tray()->isVisible());
    EXPECT_FALSE(f.app->popover().isPopupMode());
    EXPECT_TRUE(view->isVisible());

    // And back once more.
    f.tray->set(true);
    EXPECT_TRUE(f.app->tray()->isVisible());
    EXPECT_FALSE(view->isVisible());
}

TEST(AppShell, SecondLaunchAsksTheFirstToShowItself) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("instance"));
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    SingleInstance second(name);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return asked.count() == 1; }));

    // A socket left behind by a copy that is gone does not block the next launch.
    QFile stale(dir.filePath(QStringLiteral("stale")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance fresh(dir.filePath(QStringLiteral("stale")));
    EXPECT_TRUE(fresh.claim());
}

TEST(AppShell, TheRunningCopysSocketIsTheUsersAloneAndHearsOnlyAShowRequest) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("instance"));
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    EXPECT_EQ(QFileInfo(name).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                               QFile::WriteOther),
              QFile::Permissions());
    // Nothing but the socket is left in its folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("instance")});
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // A peer that only looks, or says something else, or too much, shows nothing.
    EXPECT_TRUE(SingleInstance::answers(name));
    for (const QByteArray& said : {QByteArray("hello\n"), QByteArray(4096, 'x')}) {
        QLocalSocket peer;
        peer.connectToServer(name);
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write(said);
        peer.waitForBytesWritten(1000);
        peer.disconnectFromServer();
    }
    ParvelleTest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(asked.count(), 0);

    // A copy that speaks through Qt's local socket is heard.
    QLocalSocket qtPeer;
    qtPeer.connectToServer(name);
    ASSERT_TRUE(qtPeer.waitForConnected(1000));
    qtPeer.write("show\n");
    qtPeer.waitForBytesWritten(1000);
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return asked.count() == 1; }));

    // Given up, the name is free for the next copy.
    first.release();
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_FALSE(SingleInstance::answers(name));
    SingleInstance next(name);
    EXPECT_TRUE(next.claim());
}

TEST(AppShell, PopoverPlacement) {
    const QRect screen(0, 0, 1280, 800);
    const QSize size(400, 300);
    struct Case {
        QRect anchor;
        QPoint expected;
    };
    const Case cases[] = {
        {QRect(600, 0, 24, 24), QPoint(412, 28)},     // top bar: centred below the icon
        {QRect(1260, 0, 20, 24), QPoint(880, 28)},    // right edge: kept on the screen
        {QRect(0, 0, 20, 24), QPoint(0, 28)},         // left edge
        {QRect(600, 776, 24, 24), QPoint(412, 472)},  // bottom panel: above the icon
    };
    for (const Case& c : cases) EXPECT_EQ(PopoverController::placement(c.anchor, size, screen), c.expected);
    EXPECT_EQ(PopoverController::placementAtPointer(QPoint(640, 10), size, screen), QPoint(440, 14));
    EXPECT_EQ(PopoverController::placementAtPointer(QPoint(1270, 790), size, screen), QPoint(880, 500));
}

TEST(AppShell, TrayMarkBadgePulseAndReducedMotion) {
    AppFixture f(false, true);
    SystemAppearance appearance;
    MenuBarLabel label(f.app->model(), appearance, nullptr);
    EXPECT_EQ(label.badge(), MenuBarBadge::setupUnfinished);
    EXPECT_EQ(label.accessibilityText(), QStringLiteral("Parvelle, setup not finished"));
    f.app->model().updatePreferences([](Preferences& p) { p.hasCompletedOnboarding = true; });
    EXPECT_EQ(label.accessibilityText(), QStringLiteral("Parvelle"));
    EXPECT_FALSE(label.isPulsing());  // the first showing does not dip

    // The mark is drawn in the scheme's ink, or in the colour the tray publishes.
    auto inkedWith = [&](const QColor& ink) {
        const QImage image = label.icon().pixmap(QSize(18, 18)).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255 && near(image.pixelColor(x, y), ink)) return true;
        return false;
    };
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        appearance.setColorScheme(scheme);
        EXPECT_TRUE(inkedWith(Palette::of(scheme).ink));
    }
    const QColor published(200, 40, 40);
    label.setPanelForeground(published);
    EXPECT_TRUE(inkedWith(published));
    EXPECT_FALSE(inkedWith(Palette::of(ColorScheme::dark).ink));
    label.setPanelForeground(std::nullopt);
    EXPECT_TRUE(inkedWith(Palette::of(ColorScheme::dark).ink));

    // A clean that changed text dips the mark to 0.4 and back within half a second.
    f.board->simulateCopyText("x" + kZwsp);
    f.app->model().handleHotkey();
    EXPECT_TRUE(label.isPulsing());
    double lowest = 1.0;
    QObject::connect(&label, &MenuBarLabel::markOpacityChanged, [&](double o) { lowest = std::min(lowest, o); });
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return !label.isPulsing(); }, 1500));
    EXPECT_NEAR(lowest, MenuBarLabel::dipOpacity, 0.1);
    EXPECT_DOUBLE_EQ(label.markOpacity(), 1.0);

    // With reduced motion nothing moves; a clean that changed nothing never pulses.
    appearance.setReduceMotion(true);
    f.board->simulateCopyText("y" + kZwsp);
    f.app->model().handleHotkey();
    EXPECT_FALSE(label.isPulsing());
    appearance.setReduceMotion(false);
    f.board->simulateCopyText("plain");
    f.app->model().handleHotkey();
    EXPECT_FALSE(label.isPulsing());
}

TEST(AppShell, PopoverDrawnFromTheModelInLightAndDark) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString suffix = scheme == ColorScheme::light ? QStringLiteral("-light") : QStringLiteral("-dark");
        const Palette& palette = Palette::of(scheme);
        AppFixture f(true, false);
        PopoverView* view = f.app->popover().view();
        Theme::setScheme(view, scheme);
        // The popover is closed (it waits behind the tray mark): brought in line by hand.
        auto refresh = [&] { f.app->popover().sync(); };
        auto grab = [&](const QString& name) {
            refresh();
            view->fitToContent();
            QCoreApplication::processEvents();
            view->fitToContent();
            QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            image.save(renderDir() + QStringLiteral("/app-popover-") + name + suffix + QStringLiteral(".png"));
            return image;
        };

        // Nothing yet, clipboard-only, setup unfinished: the finish-setup row comes first.
        const QString voice = QStringLiteral("voiceSection");
        QImage image = grab(QStringLiteral("nothing-yet"));
        EXPECT_EQ(view->visibleSections(),
                  (QStringList{QStringLiteral("finishSetupRow"), QStringLiteral("clipboardOnlyNotice"), QStringLiteral("pasteSection"), QStringLiteral("filesRow"), voice}));
        EXPECT_TRUE(view->footer()->settingsButton()->isVisibleTo(view));
        EXPECT_FALSE(view->footer()->canUndo());
        EXPECT_TRUE(near(image.pixelColor(200, 2), palette.card));
        EXPECT_EQ(image.width(), PopoverView::fixedWidth);

        // Dismissing the notice is remembered in the preferences.
        view->clipboardOnlyNotice()->dismissButton()->click();
        EXPECT_TRUE(f.app->model().preferences().hasSeenDegradedModeNotice);
        refresh();
        EXPECT_EQ(view->visibleSections(), (QStringList{QStringLiteral("finishSetupRow"), QStringLiteral("pasteSection"), QStringLiteral("filesRow"), voice}));

        // A clean with findings.
        f.board->simulateCopyText("x" + kZwsp + "y\u00A0z");
        f.app->model().handleHotkey();
        image = grab(QStringLiteral("findings"));
        EXPECT_EQ(view->visibleSections(),
                  (QStringList{QStringLiteral("finishSetupRow"), QStringLiteral("pasteSection"), QStringLiteral("verdictSection"),
                               QStringLiteral("statusLine"), QStringLiteral("filesRow"), voice}));
        EXPECT_EQ(view->statusText(), *f.app->model().status());
        EXPECT_TRUE(view->footer()->canUndo());
        EXPECT_FALSE(view->verdictSection()->card()->isQuiet());

        // Unfolding the prose habits computes the report of the text before the clean.
        HabitsDisclosure* habits = f.app->popover().habits();
        EXPECT_EQ(habits->view(), nullptr);
        emit habits->expansionRequested(true);
        refresh();
        EXPECT_TRUE(f.app->model().isShowingHabits());
        ASSERT_TRUE(f.app->model().proseHabits());
        EXPECT_TRUE(habits->isExpanded());
        ASSERT_NE(habits->view(), nullptr);
        EXPECT_EQ(habits->view()->report(), *f.app->model().proseHabits());
        grab(QStringLiteral("habits"));
        emit habits->expansionRequested(false);
        refresh();
        EXPECT_FALSE(habits->isExpanded());

        // Nothing to clean: the status says so and the card keeps the last clean that changed text.
        f.board->simulateCopyText("plain");
        f.app->model().handleHotkey();
        refresh();
        EXPECT_EQ(view->statusText(), AppStrings::Status::nothingToClean(CleanTarget::clipboard));
        EXPECT_FALSE(view->verdictSection()->card()->isQuiet());
        // A clean text in the paste box: the quiet card.
        f.app->model().setPasteBoxText(QStringLiteral("plain"));
        f.app->model().cleanPasteBox();
        image = grab(QStringLiteral("nothing-to-clean"));
        EXPECT_TRUE(view->verdictSection()->card()->isQuiet());
        EXPECT_EQ(view->visibleSections(),
                  (QStringList{QStringLiteral("finishSetupRow"), QStringLiteral("pasteSection"), QStringLiteral("verdictSection"), QStringLiteral("filesRow"), voice}));
        f.app->model().setPasteBoxText(QString());
        f.app->model().cleanPasteBox();  // an empty box drops its result

        // Undo from the footer.
        view->footer()->undoButton()->click();
        refresh();
        EXPECT_EQ(view->statusText(), AppStrings::Status::undoneToClipboard);
        EXPECT_EQ(view->visibleSections(),
                  (QStringList{QStringLiteral("finishSetupRow"), QStringLiteral("pasteSection"), QStringLiteral("statusLine"), QStringLiteral("filesRow"), voice}));
        EXPECT_FALSE(view->footer()->canUndo());
    }
}

// The popover's column is 368 points wide whatever scrolls: with a short
// middle, with a middle that scrolls, and with the prose habits open under the
// handle; the handle shows only while there is something to scroll. Renders of
// the scrolled middle with the habits open, in light and dark, for a look by eye.
TEST(AppShell, ThePopoversColumnKeepsItsWidthWhateverScrolls) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        AppFixture f(true, true);
        f.app->model().updatePreferences([](Preferences& p) { p.hasCompletedOnboarding = true; });
        PopoverView* view = f.app->popover().view();
        Theme::setScheme(view, scheme);
        QScrollBar* bar = view->scrollArea()->verticalScrollBar();
        const auto settle = [&] {
            f.app->popover().sync();
            view->fitToContent();
            QCoreApplication::processEvents();
            view->fitToContent();
            QCoreApplication::processEvents();
        };
        // Every section of the middle, and every piece of the verdict group, at the column's width.
        const auto columnWidths = [&] {
            std::vector<std::pair<QString, int>> widths;
            for (QWidget* section : view->middle()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (section->isVisibleTo(view)) widths.emplace_back(section->objectName(), section->width());
            for (QWidget* piece : view->verdictSection()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (piece->isVisibleTo(view)) widths.emplace_back(piece->objectName(), piece->width());
            return widths;
        };
        const auto expectColumn = [&](const char* when) {
            for (const auto& [name, width] : columnWidths())
                EXPECT_EQ(width, static_cast<int>(Tokens::popoverText)) << when << ": " << name.toStdString();
        };
        view->show();
        settle();
        EXPECT_FALSE(bar->isVisible());
        expectColumn("short");

        // A long text full of hidden characters, its findings unfolded: the middle scrolls.
        QString text;
        for (int i = 0; i < 40; ++i) text += QStringLiteral("Every word here is what it looks like, honestly.") + kZwsp + QLatin1Char(' ');
        f.board->simulateCopyText(text);
        f.app->model().handleHotkey();
        f.app->model().setShowingFindings(true);
        settle();
        ASSERT_EQ(view->scrollArea()->height(), PopoverView::maxMiddleHeight);
        EXPECT_TRUE(bar->isVisible());
        expectColumn("scrolling");

        // The habits open below the findings, and the middle is scrolled to them.
        HabitsDisclosure* habits = f.app->popover().habits();
        emit habits->expansionRequested(true);
        settle();
        ASSERT_NE(habits->view(), nullptr);
        view->scrollArea()->ensureWidgetVisible(habits, 0, 0);
        QCoreApplication::processEvents();
        EXPECT_GT(bar->value(), 0);
        expectColumn("habits open, scrolled");
        const QImage image = view->grab().toImage();
        image.save(renderDir() + QStringLiteral("/app-popover-scrolled-habits-") + ParvelleTest::schemeName(scheme) +
                   QStringLiteral(".png"));
        view->hide();
    }
}

// The popover's files row follows the queue and opens the clean-files window,
// which exists only once it is first shown; files dropped on the popover go to
// the queue and bring the window forward.
TEST(AppShell, FilesRowAndPopoverDropLeadToTheCleanFilesWindow) {
    AppFixture f;
    f.app->start();
    PopoverView* view = f.app->popover().view();
    auto* row = view->findChild<FilesRow*>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->title(), AppStrings::Documents::menuRow);
    EXPECT_EQ(f.app->model().batchWindow().window(), nullptr);

    const QString file = f.dir.filePath(QStringLiteral("notes.md"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("a\xE2\x80\x8B" "b");
    out.close();
    emit view->filesDropped({QUrl::fromLocalFile(file)});
    BatchView* window = f.app->model().batchWindow().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(row->title(), "Cleaning files: 0 of 1");
    f.app->model().documents().waitUntilIdle();
    EXPECT_EQ(row->title(), "Clean files: 1 file open");
    emit view->filesDropped({QUrl::fromLocalFile(file)});  // the same file again: raised, not added
    EXPECT_EQ(f.app->model().documents().jobs().size(), 1u);
    row->button()->click();
    EXPECT_EQ(f.app->model().batchWindow().window(), window);
    window->close();
    f.app->popover().view()->hide();
}
