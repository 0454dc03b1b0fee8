// The move into ~/Applications with the real app: the build is installed with
// `cmake --install` into a marked folder in a private home's Downloads (its
// desktop entry passes desktop-file-validate), started from there under a
// real X server, offers the move in its own window, and on Return copies
// itself into ~/Applications, puts the older copy there into the trash,
// points the autostart entry at the new copy, starts it and quits; the new
// copy runs, offers nothing, and its hotkey (Ctrl+Alt+V, or a chord the user
// recorded) cleans a selection at once, with no restart. Closing the window
// while the copy runs records no decline.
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

// Makes an install folder of the build the way a user would.
void installInto(const QString& prefix) {
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    install.start(QStringLiteral(PARVELLE_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(PARVELLE_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardOutput().toStdString();
    ASSERT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/parvelle")).isExecutable());
}

// Starts the copy in the install folder and accepts its offer to move (Return).
void startAndAcceptTheMove(QProcess& app, const QProcessEnvironment& env, const QString& executable) {
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(executable, {});
    ASSERT_TRUE(app.waitForStarted(5000));
    const QByteArray title = AppStrings::Relocation::windowTitle.toUtf8();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return ParvelleTest::windowOnScreen(title).has_value(); }, 15000))
        << "the offer to move did not appear";
    pressReturnIn(title);
}

// The copy that the move started cleans a selection in another program (this
// one) with the chord, as the user presses it after the move: the cleaned text
// replaces the selection and the status line says so. A press before that copy
// has set up its hotkey does nothing, and the user presses again.
void cleanASelectionWith(const std::vector<KeySym>& chord, const QString& statusFile) {
    ParvelleTest::SelectedField field(QStringLiteral("a\u200Bb"));
    bool cleaned = false;
    for (int press = 0; press < 5 && !cleaned; ++press) {
        ParvelleTest::pressChord(chord);
        cleaned = ParvelleTest::waitUntil([&] { return field.edit.text() == QStringLiteral("ab"); }, 2000);
    }
    const auto status = [&] { return QString::fromUtf8(ParvelleTest::readAll(statusFile)); };
    EXPECT_TRUE(cleaned) << "the field holds \"" << field.edit.text().toStdString() << "\"; the status line says \""
                         << status().toStdString() << "\"";
    EXPECT_TRUE(ParvelleTest::waitUntil(
        [&] { return status() == AppStrings::Status::cleaned(CleanTarget::selection, 1, true); }, 3000))
        << status().toStdString();
}

// Holds the first copy still from the moment the new copy's process exists
// until go(), as a machine too busy to run it would: the first copy is then
// still on its way out while the new copy starts up.
class HeldStill {
public:
    HeldStill(const QProcess& first, const QString& newExecutable) {
        if (!ParvelleTest::waitUntil([&] { return !processesRunning(newExecutable).isEmpty(); }, 30000)) return;
        m_pid = first.processId();
        if (m_pid > 0) ::kill(static_cast<pid_t>(m_pid), SIGSTOP);
    }
    ~HeldStill() { go(); }
    bool holding() const { return m_pid > 0; }
    void go() {
        if (m_pid > 0) ::kill(static_cast<pid_t>(m_pid), SIGCONT);
        m_pid = 0;
    }

private:
    qint64 m_pid = 0;
};

// Ends every copy of the app that runs the executable.
void stopEveryCopyOf(const QString& executable) {
    for (qint64 pid : processesRunning(executable)) ::kill(static_cast<pid_t>(pid), SIGTERM);
    ParvelleTest::waitUntil([&] { return processesRunning(executable).isEmpty(); }, 5000);
    for (qint64 pid : processesRunning(executable)) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// A private home for a user who finished setup (no welcome window takes the
// keyboard from the field the hotkey cleans), with the place of the install
// folder in Downloads and the move's destination; the app writes its status
// line to a file. Every copy that runs from the destination ends with it.
struct Home {
    QTemporaryDir root;
    QString home = QDir(root.path()).filePath(QStringLiteral("home"));
    QProcessEnvironment env = ParvelleTest::appEnvironment(home);
    QString statusFile = QDir(root.path()).filePath(QStringLiteral("status.txt"));
    QString source = home + QStringLiteral("/Downloads/Parvelle");
    QString destination = home + QStringLiteral("/Applications/Parvelle");
    QString executable = source + QStringLiteral("/bin/parvelle");
    QString movedExecutable = destination + QStringLiteral("/bin/parvelle");

    Home() {
        env.insert(QStringLiteral("PARVELLE_TEST_STATUS_FILE"), statusFile);
        Preferences finished;
        finished.hasCompletedOnboarding = true;
        ParvelleTest::storePreferences(home, finished);
    }
    ~Home() { stopEveryCopyOf(movedExecutable); }
    QString settingsFile() const { return home + QStringLiteral("/config/Parvelle/Parvelle.conf"); }
    bool newCopyAnswers() const { return answersAsTheRunningCopy(home + QStringLiteral("/runtime/parvelle-instance")); }
};

// A window manager and a tray, as on a desktop.
struct Desktop {
    ParvelleTest::Helper windowManager{QStringLiteral("openbox"), {}};
    ParvelleTest::Helper tray{QStringLiteral("trayer"),
                              {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--height"),
                               QStringLiteral("24")}};
    Desktop() {
        if (tray.running()) ParvelleTest::waitUntil([] { return false; }, 500);
    }
};

}  // namespace

TEST(RelocationEndToEnd, TheInstalledAppMovesItselfIntoApplicationsAndRunsFromThere) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    Home h;
    const QString& home = h.home;
    const QString& source = h.source;
    const QString& destination = h.destination;
    const QString& executable = h.executable;
    ASSERT_NO_FATAL_FAILURE(installInto(source));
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

    Desktop desktop;
    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startAndAcceptTheMove(app, h.env, executable));
    const QByteArray title = AppStrings::Relocation::windowTitle.toUtf8();
    // The close button while the copy runs is no "Not now": the move goes on.
    ParvelleTest::waitUntil([] { return false; }, 100);
    askToClose(title);

    // While the first copy is still there, the new one already holds the hotkey
    // and cleans with it: the first let go of it before it started the new one.
    {
        HeldStill first(app, h.movedExecutable);
        ASSERT_TRUE(first.holding()) << "the new copy did not start";
        cleanASelectionWith({XK_Control_L, XK_Alt_L, XK_v}, h.statusFile);
    }

    // The first copy quits once the new one runs; the new one answers as the running copy.
    EXPECT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QString& movedExecutable = h.movedExecutable;
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return !processesRunning(movedExecutable).isEmpty(); }, 10000));
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return h.newCopyAnswers(); }, 10000));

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
        QSettings settings(h.settingsFile(), QSettings::IniFormat);
        EXPECT_FALSE(PreferencesStore(&settings, std::nullopt).load().hasDeclinedRelocation);
    }
    // Settled in ~/Applications: no offer from the new copy.
    EXPECT_FALSE(ParvelleTest::waitUntil([&] { return ParvelleTest::windowOnScreen(title).has_value(); }, 1500));
}

// A chord the user recorded goes with the app into ~/Applications and works
// there at once, as Ctrl+Alt+V does.
TEST(RelocationEndToEnd, ARecordedChordCleansFromTheMovedCopyWithoutARestart) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    Home h;
    {
        QSettings settings(h.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("KeyboardShortcuts/cleanSelection"), QStringLiteral("Ctrl+Shift+Y"));
    }
    ASSERT_NO_FATAL_FAILURE(installInto(h.source));

    Desktop desktop;
    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startAndAcceptTheMove(app, h.env, h.executable));
    // The first copy is slow to go: the new one starts meanwhile.
    {
        HeldStill first(app, h.movedExecutable);
        ASSERT_TRUE(first.holding()) << "the new copy did not start";
        ParvelleTest::waitUntil([] { return false; }, 1500);
    }
    EXPECT_TRUE(app.waitForFinished(30000));
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return h.newCopyAnswers(); }, 10000));

    // Once it has gone, the new copy's hotkey cleans.
    cleanASelectionWith({XK_Control_L, XK_Shift_L, XK_y}, h.statusFile);
}

// The app started as the move starts it (told that an earlier copy started
// it) while another client still holds Ctrl+Alt+V: it takes the keys once they
// are let go of, and says nothing of them meanwhile. Started as usual, it logs
// the refusal at once.
TEST(RelocationEndToEnd, ACopyAnEarlierOneStartedTakesTheHotkeyOnceItIsLetGo) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    Display* holder = XOpenDisplay(nullptr);
    const KeyCode v = XKeysymToKeycode(holder, XK_v);
    const auto hold = [&](bool held) {
        if (held)
            XGrabKey(holder, v, ControlMask | Mod1Mask, DefaultRootWindow(holder), True, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(holder, v, ControlMask | Mod1Mask, DefaultRootWindow(holder));
        XSync(holder, False);
    };
    const QByteArray refusal = "another application holds Ctrl+Alt+V";
    for (const bool relaunched : {true, false}) {
        SCOPED_TRACE(relaunched ? "started by an earlier copy" : "started as usual");
        Home h;
        // Qt logs to the journal when the output is no terminal: here it is read.
        h.env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        hold(true);
        QProcess app;
        app.setProcessEnvironment(h.env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(PARVELLE_APP), relaunched ? QStringList{QStringLiteral("--relaunched")} : QStringList{});
        ASSERT_TRUE(app.waitForStarted(5000));
        QByteArray log;
        const auto logged = [&] { return (log += app.readAll()).contains(refusal); };
        ASSERT_TRUE(ParvelleTest::waitUntil([&] { return h.newCopyAnswers(); }, 10000));
        if (relaunched) {
            EXPECT_FALSE(ParvelleTest::waitUntil(logged, 1500)) << log.toStdString();
            hold(false);
            cleanASelectionWith({XK_Control_L, XK_Alt_L, XK_v}, h.statusFile);
            EXPECT_FALSE(logged()) << log.toStdString();
        } else {
            EXPECT_TRUE(ParvelleTest::waitUntil(logged, 3000)) << log.toStdString();
            hold(false);
        }
        ParvelleTest::stop(app);
    }
    XCloseDisplay(holder);
}
