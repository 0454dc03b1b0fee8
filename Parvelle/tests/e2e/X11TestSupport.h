#pragma once
// What the end-to-end tests of the app executable share: helper programs
// (tray host, window manager) for the length of a test, a private home for
// the app, finding the app's windows on the X server by title, a selected
// text field for the hotkey to clean, and what the screen shows.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <iterator>
#include <optional>
#include <vector>

#include "Parvelle/Preferences/PreferencesStore.h"
#include "QtTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status  // Xlib's macro would hide AppStrings::Status

namespace ParvelleTest {

inline int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Whether a window manager runs on the display: the root window names a check
// window that names itself (one left behind by a window manager that has ended
// is gone, and does not count).
inline bool windowManagerRunning() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto named = [&](Window window) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window found = None;
        if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                Success &&
            data && type == XA_WINDOW && format == 32 && count == 1)
            found = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return found;
    };
    const Window checkWindow = named(DefaultRootWindow(display));
    const bool running = checkWindow != None && named(checkWindow) == checkWindow;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return running;
}

// A helper program for the length of a test; absent when not installed. A
// window manager is waited for until it manages the screen, as at login, so
// that the app's first window never meets one that is still starting.
class Helper {
public:
    Helper(const QString& program, const QStringList& arguments) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty()) return;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(path, arguments);
        m_process.waitForStarted(3000);
        if (program != QStringLiteral("openbox")) return;
        QElapsedTimer waited;
        waited.start();
        while (running() && !windowManagerRunning() && waited.elapsed() < 5000) QThread::msleep(20);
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

// An environment in which the app keeps everything under `home` (its own
// config, data and runtime folders) and talks to the X server.
inline QProcessEnvironment appEnvironment(const QString& home) {
    for (const char* sub : {"config", "data", "runtime"}) QDir(home).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// Stores preferences in the app's own settings file under `home` (as the app
// keeps them), before the app starts: for tests of a launch after the first one.
inline void storePreferences(const QString& home, const Parvelle::Preferences& preferences) {
    QSettings settings(home + QStringLiteral("/config/Parvelle/Parvelle.conf"), QSettings::IniFormat);
    Parvelle::PreferencesStore(&settings, std::nullopt).save(preferences);
    settings.sync();
}

// The first mapped window under `window` with the title, as its X id and on-screen rectangle.
inline std::optional<std::pair<Window, QRect>> findWindowNamed(Display* display, Window window, const QByteArray& title) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            const bool match = QByteArray(name) == title;
            XFree(name);
            if (match) {
                int x = 0, y = 0;
                Window child;
                XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
                return std::make_pair(window, QRect(x, y, attributes.width, attributes.height));
            }
        }
    }
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<std::pair<Window, QRect>> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) found = findWindowNamed(display, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

// The on-screen rectangle of a mapped window with the title, if any.
inline std::optional<QRect> windowOnScreen(const QByteArray& title) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    auto found = findWindowNamed(display, DefaultRootWindow(display), title);
    XCloseDisplay(display);
    if (!found) return std::nullopt;
    return found->second;
}

// Presses the keys in order through XTest, then lets them go in reverse order.
inline void pressChord(const std::vector<KeySym>& keys) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    for (KeySym sym : keys) XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), True, CurrentTime);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
}

// Moves the pointer to the point of the screen and clicks the first button
// there (or another: button 5 turns the wheel one notch down). As a hand
// would, the pointer rests there a moment before the press, so the app has
// seen it arrive.
inline void clickAt(QPoint point, unsigned int button = 1) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XTestFakeMotionEvent(display, DefaultScreen(display), point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(display, button, True, 50);  // the server holds it back 50 ms
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
}

// Ends a started app: asked to quit, killed when it does not within 3 s.
inline void stop(QProcess& app) {
    app.terminate();
    if (!app.waitForFinished(3000)) {
        app.kill();
        app.waitForFinished();
    }
}

// Types text through XTest into whatever has the keyboard focus: the keys of
// the current keymap that carry its characters (Shift held for a key's second
// symbol), a line feed as Return. Characters on no key are left out.
inline void typeText(const QString& text) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (const QChar c : text) {
        const KeySym sym = c == QLatin1Char('\n') ? XK_Return : static_cast<KeySym>(c.unicode());
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code == 0) continue;
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(display, code, 1, &perCode);
        const bool shifted = perCode > 0 && syms[0] != sym;  // the key's first symbol is its unshifted one
        XFree(syms);
        if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XFlush(display);
    }
    XCloseDisplay(display);
}

// What the screen shows in a rectangle.
inline QImage screenshot(const QRect& area) {
    Display* display = XOpenDisplay(nullptr);
    QImage image(area.size(), QImage::Format_RGB32);
    if (XImage* x = XGetImage(display, DefaultRootWindow(display), area.x(), area.y(),
                              static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), AllPlanes,
                              ZPixmap)) {
        for (int y = 0; y < area.height(); ++y)
            for (int col = 0; col < area.width(); ++col)
                image.setPixel(col, y, 0xFF000000u | static_cast<unsigned>(XGetPixel(x, col, y) & 0xFFFFFF));
        XDestroyImage(x);
    }
    XCloseDisplay(display);
    return image;
}

// A text field of another program (this one) in front, with the keyboard
// focus and its whole text selected.
struct SelectedField {
    QLineEdit edit;
    explicit SelectedField(const QString& text) {
        edit.setText(text);
        edit.show();
        edit.activateWindow();
        edit.setFocus();
        waitUntil([&] { return edit.hasFocus() && QGuiApplication::focusWindow(); }, 3000);
        edit.selectAll();
    }
};

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace ParvelleTest
