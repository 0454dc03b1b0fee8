// The move into ~/Applications with the real app: the build is installed with
// `cmake --install` into a marked folder in a private home's Downloads (its
// desktop entry passes desktop-file-validate), started from there under a
// real X server, offers the move in its own window, and on Return copies
// itself into ~/Applications, puts the older copy there into the trash,
// points the autostart entry at the new copy, starts it and quits; the new
// copy runs and offers nothing. Closing the window while the copy runs
// records no decline.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Install/InstallLocation.h"
#include "Parvelle/Platform/Accessibility.h"
#include "Parvelle/Platform/LoginItem.h"
#include "QtTestSupport.h"
#include "e2e/X11TestSupport.h"

#include <csignal>

using namespace Parvelle;

namespace {

// Gives the window the input focus and presses Return in it.
void pressReturnIn(const QByteArray& title) {
    Display* display = XOpenDisplay(nullptr);
    if (const auto found = ParvelleTest::findWindowNamed(display, DefaultRootWindow(display), title)) {
        XRaiseWindow(display, found->first);
        XSetInputFocus(display, found->first, RevertToParent, CurrentTime);
        XSync(display, False);
        ParvelleTest::waitUntil([] { return false; }, 300);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), True, CurrentTime);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), False, CurrentTime);
        XFlush(display);
    }
    XCloseDisplay(display);
}

// Asks the window to close as its close button does (WM_DELETE_WINDOW).
void askToClose(const QByteArray& title) {
    Display* display = XOpenDisplay(nullptr);
    if (const auto found = ParvelleTest::findWindowNamed(display, DefaultRootWindow(display), title)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = found->first;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, found->first, False, NoEventMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
}

// The ids of running processes whose executable is the file.
QList<qint64> processesRunning(const QString& executable) {
    QList<qint64> pids;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        bool isNumber = false;
        const qint64 pid = entry.fileName().toLongLong(&isNumber);
        if (isNumber && QFileInfo(entry.filePath() + QStringLiteral("/exe")).symLinkTarget() == executable)
            pids << pid;
    }
    return pids;
}

bool answersAsTheRunningCopy(const QString& socket) {
    QLocalSocket probe;
    probe.connectToServer(socket);
    return probe.waitForConnected(500);
}

}  // namespace

TEST(RelocationEndToEnd, TheInstalledAppMovesItselfIntoApplicationsAndRunsFromThere) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    QTemporaryDir root;
    const QString home = QDir(root.path()).filePath(QStringLiteral("home"));
    QProcessEnvironment env = ParvelleTest::appEnvironment(home);
    const QString source = home + QStringLiteral("/Downloads/Parvelle");
    const QString destination = home + QStringLiteral("/Applications/Parvelle");

    // Make the install folder the way a user would.
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    install.start(QStringLiteral(PARVELLE_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(PARVELLE_BUILD_DIR), QStringLiteral("--prefix"), source});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardOutput().toStdString();
    const QString executable = source + QStringLiteral("/bin/parvelle");
    ASSERT_TRUE(QFileInfo(executable).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(source + u'/' + InstallLocation::markerFileName));
    EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("/share/icons/hicolor/scalable/apps/parvelle.svg")));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {source + QStringLiteral("/share/applications/parvelle.desktop")});
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
        EXPECT_EQ(validate.readAll(), QByteArray());
    } else {
        ADD_FAILURE() << "desktop-file-validate is not installed (scripts/install-deps installs it)";
    }

    // An older copy of the app waits in ~/Applications; launch at login is on, for the old place.
    QDir().mkpath(destination + QStringLiteral("/bin"));
    QFile oldMarker(destination + u'/' + InstallLocation::markerFileName);
    ASSERT_TRUE(oldMarker.open(QIODevice::WriteOnly));
    oldMarker.close();
    XdgAutostartLoginItem autostart(home + QStringLiteral("/config/autostart"), executable);
    ASSERT_TRUE(autostart.setEnabled(true));

    ParvelleTest::Helper windowManager(QStringLiteral("openbox"), {});
    ParvelleTest::Helper tray(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                                         QStringLiteral("--height"), QStringLiteral("24")});
    if (tray.running()) ParvelleTest::waitUntil([] { return false; }, 500);

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(executable, {});
    ASSERT_TRUE(app.waitForStarted(5000));
    const QByteArray title = AppStrings::Relocation::windowTitle.toUtf8();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return ParvelleTest::windowOnScreen(title).has_value(); }, 15000))
        << "the offer to move did not appear";

    pressReturnIn(title);
    // The close button while the copy runs is no "Not now": the move goes on.
    ParvelleTest::waitUntil([] { return false; }, 100);
    askToClose(title);

    // The first copy quits once the new one runs; the new one answers as the running copy.
    EXPECT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QString movedExecutable = destination + QStringLiteral("/bin/parvelle");
    QList<qint64> moved;
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return !(moved = processesRunning(movedExecutable)).isEmpty(); }, 10000));
    EXPECT_TRUE(ParvelleTest::waitUntil(
        [&] { return answersAsTheRunningCopy(home + QStringLiteral("/runtime/parvelle-instance")); }, 10000));

    // The new copy is complete, the older one is in the trash with its entry, the source is where it was.
    EXPECT_EQ(QFileInfo(movedExecutable).size(), QFileInfo(executable).size());
    EXPECT_TRUE(QFileInfo(movedExecutable).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(destination + QStringLiteral("/share/applications/parvelle.desktop")));
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral(".incoming")));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/data/Trash/files/Parvelle/") + InstallLocation::markerFileName));
    EXPECT_TRUE(ParvelleTest::readAll(home + QStringLiteral("/data/Trash/info/Parvelle.trashinfo"))
                    .startsWith("[Trash Info]\nPath=" + destination.toUtf8() + "\nDeletionDate="));
    EXPECT_TRUE(QFileInfo(executable).isExecutable());
    // Launch at login now starts the new copy.
    EXPECT_TRUE(ParvelleTest::readAll(autostart.filePath())
                    .contains("Exec=" + XdgAutostartLoginItem::execValue(movedExecutable).toUtf8() + "\n"));
    // The close during the move recorded no decline.
    {
        QSettings settings(home + QStringLiteral("/config/Parvelle/Parvelle.conf"), QSettings::IniFormat);
        EXPECT_FALSE(PreferencesStore(&settings, std::nullopt).load().hasDeclinedRelocation);
    }
    // Settled in ~/Applications: no offer from the new copy.
    EXPECT_FALSE(ParvelleTest::waitUntil([&] { return ParvelleTest::windowOnScreen(title).has_value(); }, 1500));

    for (qint64 pid : moved) ::kill(static_cast<pid_t>(pid), SIGTERM);
    ParvelleTest::waitUntil([&] { return processesRunning(movedExecutable).isEmpty(); }, 5000);
    for (qint64 pid : processesRunning(movedExecutable)) ::kill(static_cast<pid_t>(pid), SIGKILL);
}
