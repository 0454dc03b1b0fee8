// The parvelle executable end to end against a real X server: with a tray host
// (trayer) and a window manager (openbox) when they are installed, the app is
// started, "x", U+200B, "y" is put on the clipboard, Ctrl+Alt+V is pressed
// through XTest, and both the cleaned clipboard and the popover's status line
// (written to a file by the app's test hook) are read back. A second launch
// finds the first and ends at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Platform/Accessibility.h"
#include "QtTestSupport.h"
#include "e2e/X11TestSupport.h"


using namespace Parvelle;

namespace {

void pressHotkey() {
    Display* display = XOpenDisplay(nullptr);
    auto key = [display](KeySym sym, bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, CurrentTime);
        XFlush(display);
    };
    key(XK_Control_L, true);
    key(XK_Alt_L, true);
    key(XK_v, true);
    key(XK_v, false);
    key(XK_Alt_L, false);
    key(XK_Control_L, false);
    XCloseDisplay(display);
}

std::optional<QRect> popoverOnScreen() { return ParvelleTest::windowOnScreen("Parvelle"); }

QString readFile(const QString& path) { return QString::fromUtf8(ParvelleTest::readAll(path)); }

}  // namespace

TEST(AppEndToEnd, HotkeyCleansTheClipboardAndThePopoverSaysSo) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    QTemporaryDir home;
    const QString statusFile = home.filePath(QStringLiteral("status.txt"));

    ParvelleTest::Helper windowManager(QStringLiteral("openbox"), {});
    ParvelleTest::Helper tray(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                           QStringLiteral("right"), QStringLiteral("--height"), QStringLiteral("24")});
    if (tray.running()) ParvelleTest::waitUntil([] { return false; }, 500);  // let it take the tray selection

    QProcessEnvironment env = ParvelleTest::appEnvironment(home.path());
    env.insert(QStringLiteral("PARVELLE_TEST_STATUS_FILE"), statusFile);
    // Setup is finished: the first run's welcome window has a test of its own.
    Preferences finished;
    finished.hasCompletedOnboarding = true;
    ParvelleTest::storePreferences(home.path(), finished);

    // On the clipboard before the app starts: a change the app would only hear
    // of later could pass for the copy of a selection its Ctrl+C asked for.
    const QString dirty = QStringLiteral("x\u200By");
    QGuiApplication::clipboard()->setText(dirty);
    ParvelleTest::waitUntil([] { return false; }, 300);

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(app.waitForStarted(5000));
    // Up once it listens for a second launch.
    ASSERT_TRUE(ParvelleTest::waitUntil(
        [&] { return QFile::exists(home.filePath(QStringLiteral("runtime/parvelle-instance"))); }, 10000));
    // The app listens for a second launch a moment before its hotkey grab is
    // in place: a press that came too early leaves the status line unwritten,
    // and is pressed again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        pressHotkey();
        if (ParvelleTest::waitUntil([&] { return !readFile(statusFile).isEmpty(); }, 3000)) break;
    }

    const QString expected = AppStrings::Status::cleaned(CleanTarget::clipboard, 1, true);
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return readFile(statusFile) == expected; }, 5000))
        << readFile(statusFile).toStdString();
    EXPECT_TRUE(ParvelleTest::waitUntil([] { return QGuiApplication::clipboard()->text() == QStringLiteral("xy"); },
                                        3000))
        << QGuiApplication::clipboard()->text().toStdString();

    // With a tray the popover waits behind the mark; without one it is open as a window.
    ParvelleTest::waitUntil([] { return false; }, 300);
    EXPECT_EQ(popoverOnScreen().has_value(), !tray.running());

    // Started and cleaning, the app has not gone near the network: neither Qt
    // Network nor the module that holds what uses it is mapped.
    const QByteArray maps = ParvelleTest::readAll(QStringLiteral("/proc/%1/maps").arg(app.processId()));
    ASSERT_FALSE(maps.isEmpty());
    EXPECT_FALSE(maps.contains("libQt6Network")) << "Qt Network is loaded at start";
    EXPECT_FALSE(maps.contains("libparvelle-network")) << "the network module is loaded at start";

    // A second launch asks the first to show itself and ends with status 0.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(app.state(), QProcess::Running);
    std::optional<QRect> shown;
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return (shown = popoverOnScreen()).has_value(); }, 3000));
    // Under the tray at the top of the screen.
    if (shown && tray.running()) {
        EXPECT_LT(shown->top(), 100);
    }

    ParvelleTest::stop(app);
}

TEST(AppEndToEnd, WithoutADisplayTheAppSaysItNeedsAGraphicalSessionAndExitsWithOne) {
    // No display at all, and a display that does not answer.
    for (const QString& display : {QString(), QStringLiteral(":4093")}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (display.isEmpty())
            env.remove(QStringLiteral("DISPLAY"));
        else
            env.insert(QStringLiteral("DISPLAY"), display);
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(PARVELLE_APP), {});
        ASSERT_TRUE(app.waitForFinished(10000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << display.toStdString();
        EXPECT_EQ(app.exitCode(), 1) << display.toStdString();
        EXPECT_EQ(QString::fromUtf8(app.readAllStandardError()), AppStrings::Launch::noGraphicalSession + "\n");
        EXPECT_TRUE(app.readAllStandardOutput().isEmpty());
    }
}
