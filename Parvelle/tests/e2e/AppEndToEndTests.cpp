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

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status  // Xlib's macro would hide AppStrings::Status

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

// A helper program (tray host, window manager) for the length of a test; absent when not installed.
class Helper {
public:
    Helper(const QString& program, const QStringList& arguments) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty()) return;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(path, arguments);
        m_process.waitForStarted(3000);
    }
    ~Helper() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// The on-screen rectangle of a mapped window titled "Parvelle" (the popover), if any.
std::optional<QRect> findPopover(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            const bool match = QByteArray(name) == "Parvelle";
            XFree(name);
            if (match) {
                int x = 0, y = 0;
                Window child;
                XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
                return QRect(x, y, attributes.width, attributes.height);
            }
        }
    }
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<QRect> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) found = findPopover(display, children[i]);
        if (children) XFree(children);
    }
    return found;
}

std::optional<QRect> popoverOnScreen() {
    Display* display = XOpenDisplay(nullptr);
    auto found = findPopover(display, DefaultRootWindow(display));
    XCloseDisplay(display);
    return found;
}

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

TEST(AppEndToEnd, HotkeyCleansTheClipboardAndThePopoverSaysSo) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    QTemporaryDir home;
    for (const char* sub : {"config", "data", "runtime"}) QDir(home.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString statusFile = home.filePath(QStringLiteral("status.txt"));

    Helper windowManager(QStringLiteral("openbox"), {});
    Helper tray(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                           QStringLiteral("right"), QStringLiteral("--height"), QStringLiteral("24")});
    if (tray.running()) ParvelleTest::waitUntil([] { return false; }, 500);  // let it take the tray selection

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PARVELLE_TEST_STATUS_FILE"), statusFile);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(app.waitForStarted(5000));
    // Up once it listens for a second launch.
    ASSERT_TRUE(ParvelleTest::waitUntil(
        [&] { return QFile::exists(home.filePath(QStringLiteral("runtime/parvelle-instance"))); }, 10000));

    const QString dirty = QStringLiteral("x\u200By");
    QGuiApplication::clipboard()->setText(dirty);
    ParvelleTest::waitUntil([] { return false; }, 300);
    pressHotkey();

    const QString expected = AppStrings::Status::cleaned(CleanTarget::clipboard, 1, true);
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return readFile(statusFile) == expected; }, 5000))
        << readFile(statusFile).toStdString();
    EXPECT_TRUE(ParvelleTest::waitUntil([] { return QGuiApplication::clipboard()->text() == QStringLiteral("xy"); },
                                        3000))
        << QGuiApplication::clipboard()->text().toStdString();

    // With a tray the popover waits behind the mark; without one it is open as a window.
    ParvelleTest::waitUntil([] { return false; }, 300);
    EXPECT_EQ(popoverOnScreen().has_value(), !tray.running());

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

    app.terminate();
    if (!app.waitForFinished(3000)) {
        app.kill();
        app.waitForFinished();
    }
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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication qtApp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
