// The app's windows under a real window manager (openbox), driven as a user
// would: each window (welcome, Settings, Clean files, Voice, and the popover
// itself when there is no tray) is minimised and asked for again through the
// control that opens it, and comes back shown and active; Settings left on
// another workspace comes to the one the user is on. The app says where the
// popover's controls are on screen through its windows test hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <optional>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Platform/Accessibility.h"
#include "QtTestSupport.h"
#include "e2e/X11TestSupport.h"

using namespace Parvelle;

namespace {

void pause(int milliseconds) { ParvelleTest::waitUntil([] { return false; }, milliseconds); }

// The window manager's view of the desktop, read and asked for as a pager would.
class Desktop {
public:
    Desktop() : m_display(XOpenDisplay(nullptr)) {}
    ~Desktop() {
        if (m_display) XCloseDisplay(m_display);
    }

    // The app's mapped window with the title.
    std::optional<Window> window(const QByteArray& title) const {
        const auto found = ParvelleTest::findWindowNamed(m_display, DefaultRootWindow(m_display), title);
        if (!found) return std::nullopt;
        return found->first;
    }
    bool shown(const QByteArray& title) const { return window(title).has_value(); }

    std::optional<unsigned long> property(Window window, const char* name, Atom type) const {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::optional<unsigned long> value;
        if (XGetWindowProperty(m_display, window, atom(name), 0, 1, False, type, &actual, &format, &count, &remaining,
                               &data) == Success &&
            data && actual == type && format == 32 && count == 1)
            value = *reinterpret_cast<unsigned long*>(data);
        if (data) XFree(data);
        return value;
    }
    std::optional<unsigned long> active() const {
        return property(DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    }
    bool isActive(const QByteArray& title) const {
        const auto shownWindow = window(title);
        return shownWindow && active() == *shownWindow;
    }
    std::optional<unsigned long> currentDesktop() const {
        return property(DefaultRootWindow(m_display), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    }
    std::optional<unsigned long> desktopOf(Window window) const {
        return property(window, "_NET_WM_DESKTOP", XA_CARDINAL);
    }

    // What a taskbar's minimise does.
    void minimise(Window window) {
        XIconifyWindow(m_display, window, DefaultScreen(m_display));
        XSync(m_display, False);
    }
    // What a pager does: brings the window forward, or sends it to another workspace.
    void activate(Window window) { send(window, "_NET_ACTIVE_WINDOW", 2); }
    void moveToDesktop(Window window, unsigned long desktop) { send(window, "_NET_WM_DESKTOP", desktop, 2); }

private:
    Atom atom(const char* name) const { return XInternAtom(m_display, name, False); }
    void send(Window window, const char* message, long first, long second = 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom(message);
        event.xclient.format = 32;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = second;
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XSync(m_display, False);
    }
    Display* m_display;
};

std::map<QByteArray, QRect> readPlaces(const QString& path) {
    std::map<QByteArray, QRect> places;
    for (const QByteArray& line : ParvelleTest::readAll(path).split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 5)
            places[parts[0]] = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
    }
    return places;
}

}  // namespace

TEST(WindowsEndToEnd, AMinimisedWindowComesBackActiveWhenAskedForAgain) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    ParvelleTest::Helper windowManager(QStringLiteral("openbox"), {});
    if (!windowManager.running()) GTEST_SKIP() << "needs openbox to minimise windows";
    QTemporaryDir home;
    const QString hookFile = home.filePath(QStringLiteral("windows.txt"));
    QProcessEnvironment env = ParvelleTest::appEnvironment(home.path());
    env.insert(QStringLiteral("PARVELLE_TEST_WINDOWS_FILE"), hookFile);
    // A first run: the welcome window opens, and the popover offers to finish setup.
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(app.waitForStarted(5000));

    Desktop desktop;
    const QByteArray popover = "Parvelle";
    const QByteArray welcome = AppStrings::Onboarding::windowTitle.toUtf8();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return desktop.shown(popover) && desktop.shown(welcome); }, 15000));

    // Clicks the popover's control (the popover brought forward first, as the
    // user would find it) until the window with the title is shown.
    const auto askFor = [&](const QByteArray& control, const QByteArray& title) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (const auto window = desktop.window(popover)) desktop.activate(*window);
            ParvelleTest::waitUntil([&] { return desktop.isActive(popover); }, 5000);
            std::map<QByteArray, QRect> places;
            ASSERT_TRUE(ParvelleTest::waitUntil([&] { return (places = readPlaces(hookFile)).count(control) > 0; }, 5000))
                << control.toStdString();
            pause(150);  // let it settle where it is
            ParvelleTest::clickAt(readPlaces(hookFile)[control].center());
            if (ParvelleTest::waitUntil([&] { return desktop.shown(title); }, 3000)) return;
        }
        FAIL() << "clicking " << control.toStdString() << " did not show " << title.toStdString();
    };
    // Minimises the window until it stays down, as a user would minimise it
    // again: a window manager still busy with a new window may let the first
    // request go, and the app's own activation of a window it has just opened
    // can reach the window manager after the minimise and bring it back.
    const auto minimise = [&](const QByteArray& title) {
        bool down = false;
        for (int attempt = 0; attempt < 5 && !down; ++attempt) {
            if (const auto window = desktop.window(title)) desktop.minimise(*window);
            down = ParvelleTest::waitUntil([&] { return !desktop.shown(title); }, 3000);
            if (down) {
                pause(500);
                down = !desktop.shown(title);
            }
        }
        ASSERT_TRUE(down) << title.toStdString() << " did not stay minimised";
    };

    struct Case {
        QByteArray title;
        QByteArray control;
    };
    const Case cases[] = {
        {welcome, "finishSetupRow"},
        {AppStrings::Settings::windowTitle.toUtf8(), "gear"},
        {AppStrings::Documents::windowTitle.toUtf8(), "filesRow"},
        {AppStrings::Voice::windowTitle.toUtf8(), "voiceRow"},
    };
    for (const Case& c : cases) {
        if (!desktop.shown(c.title)) askFor(c.control, c.title);
        minimise(c.title);
        askFor(c.control, c.title);
        EXPECT_TRUE(ParvelleTest::waitUntil([&] { return desktop.isActive(c.title); }, 10000)) << c.title.toStdString();
    }

    // Settings left on another workspace comes to the user's.
    const QByteArray settings = AppStrings::Settings::windowTitle.toUtf8();
    const auto current = desktop.currentDesktop();
    ASSERT_TRUE(current.has_value());
    desktop.moveToDesktop(*desktop.window(settings), *current + 1);
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return !desktop.shown(settings); }, 5000));
    askFor("gear", settings);
    EXPECT_EQ(desktop.currentDesktop(), current);
    EXPECT_EQ(desktop.desktopOf(*desktop.window(settings)), current);
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return desktop.isActive(settings); }, 10000));

    // The popover, a window where there is no tray: launching the app again brings it back.
    minimise(popover);
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return desktop.isActive(popover); }, 5000));

    ParvelleTest::stop(app);
}
