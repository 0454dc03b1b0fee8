/*
 * Holds one global shortcut as passive key grabs on the root window of the shared connection, and
 * emits released() when the key that made it is let go. grab() replaces any earlier shortcut,
 * derives the key and modifier pairs from the keyboard map read at that moment, and keeps all of
 * them or none. pump() runs whenever the socket is readable and on a timer, takes every queued
 * event, remembers the keycode of a press that matches a grab and fires on that key's release.
 */
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include "KeyboardMap.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "X11Connection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Parvelle {

namespace {

// The last error code recordGrabError saw; grab() zeroes it before grabbing.
int g_grabError = 0;
int recordGrabError(Display*, XErrorEvent* event) {
    g_grabError = event->error_code;
    return 0;
}

}  // namespace

struct X11HotkeyGrabber::State {
    std::shared_ptr<X11::Connection> connection;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer drain;  // events Xlib already queued while answering other calls
    // Every key and modifier set that makes the shortcut, Caps Lock and Num Lock on or off.
    std::vector<X11::KeyGrab> grabs;
    unsigned int down = 0;  // the keycode of the press that will fire on release

    bool makesShortcut(unsigned int keycode, unsigned int state) const {
        // state & 0xff keeps the eight core modifier bits and drops buttons and group: state
        // 0x2004 (group bit, Control) compares as 0x04.
        return std::find(grabs.begin(), grabs.end(), X11::KeyGrab{keycode, state & 0xff}) != grabs.end();
    }
};

X11HotkeyGrabber::X11HotkeyGrabber(QObject* parent) : HotkeyGrabbing(parent), m_state(std::make_unique<State>()) {
    m_state->connection = X11::Connection::shared();
    if (!m_state->connection) return;
    Display* display = m_state->connection->display();
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    m_state->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    connect(m_state->notifier.get(), &QSocketNotifier::activated, this, &X11HotkeyGrabber::pump);
    // Events Xlib queued while other code used the shared connection leave the socket quiet, so a
    // 100 ms drain picks them up.
    m_state->drain.setInterval(100);
    connect(&m_state->drain, &QTimer::timeout, this, &X11HotkeyGrabber::pump);
}

X11HotkeyGrabber::~X11HotkeyGrabber() { ungrab(); }

std::optional<GrabRefusal> X11HotkeyGrabber::grab(const Shortcut& shortcut) {
    ungrab();
    if (!m_state->connection) return GrabRefusal::noDisplay;
    Display* display = m_state->connection->display();
    const std::vector<X11::KeyGrab> grabs = X11::KeyboardMap::read(display).grabsFor(shortcut.key, shortcut.modifiers);
    if (grabs.empty()) return GrabRefusal::noKey;
    const Window root = DefaultRootWindow(display);

    // Flushes errors of earlier requests to the old handler, so only grab errors reach
    // recordGrabError; the second sync delivers them before it is removed.
    XSync(display, False);
    g_grabError = 0;
    XErrorHandler previous = XSetErrorHandler(recordGrabError);
    for (const X11::KeyGrab& grab : grabs)
        XGrabKey(display, static_cast<int>(grab.keycode), grab.modifiers, root, True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(previous);

    if (g_grabError != 0) {
        // All or nothing: a shortcut that only some of its keys make is not held.
        for (const X11::KeyGrab& grab : grabs) XUngrabKey(display, static_cast<int>(grab.keycode), grab.modifiers, root);
        XSync(display, False);
        // BadAccess means another client already grabs that key and modifier set.
        return g_grabError == BadAccess ? GrabRefusal::heldElsewhere : GrabRefusal::refused;
    }
    m_state->grabs = grabs;
    m_state->down = 0;
    m_state->drain.start();
    return std::nullopt;
}

std::optional<int> X11HotkeyGrabber::pressedKey(quint32 keycode, quint32 keysym, quint32 state) const {
    if (!m_state->connection || keycode == 0) return std::nullopt;
    // The map is read again on every call, so the current layout decides.
    const int key = X11::KeyboardMap::read(m_state->connection->display()).keyOf(keycode, keysym, state);
    if (key == 0) return std::nullopt;
    return key;
}

void X11HotkeyGrabber::ungrab() {
    if (m_state->grabs.empty() || !m_state->connection) return;
    Display* display = m_state->connection->display();
    const Window root = DefaultRootWindow(display);
    for (const X11::KeyGrab& grab : m_state->grabs)
        XUngrabKey(display, static_cast<int>(grab.keycode), grab.modifiers, root);
    XSync(display, False);
    m_state->grabs.clear();
    m_state->drain.stop();
}

void X11HotkeyGrabber::pump() {
    if (!m_state->connection) return;
    Display* display = m_state->connection->display();
    bool fire = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Every event is drained, but only key events count, and only while a shortcut is held.
        if (m_state->grabs.empty() || (event.type != KeyPress && event.type != KeyRelease)) continue;
        if (event.type == KeyPress) {
            // A later matching press of another key replaces the remembered keycode.
            if (m_state->makesShortcut(event.xkey.keycode, event.xkey.state)) m_state->down = event.xkey.keycode;
        } else if (m_state->down != 0 && event.xkey.keycode == m_state->down) {
            // Detectable auto-repeat: held keys repeat presses only, so one
            // physical press gives exactly one release.
            m_state->down = 0;
            fire = true;
        }
    }
    // Emitted at most once per pump, however many releases it read.
    if (fire) emit released();
}

}  // namespace Parvelle
