#include <QSocketNotifier>
#include <QTimer>

#include "Parvelle/Platform/GlobalShortcuts.h"
#include "X11Connection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Parvelle {

namespace {

int g_grabError = 0;
int recordGrabError(Display*, XErrorEvent* event) {
    g_grabError = event->error_code;
    return 0;
}

KeySym keysymFor(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Space: return XK_space;
        case Qt::Key_Return: return XK_Return;
        case Qt::Key_Enter: return XK_KP_Enter;
        case Qt::Key_Tab: return XK_Tab;
        case Qt::Key_Escape: return XK_Escape;
        case Qt::Key_Backspace: return XK_BackSpace;
        case Qt::Key_Insert: return XK_Insert;
        case Qt::Key_Delete: return XK_Delete;
        case Qt::Key_Home: return XK_Home;
        case Qt::Key_End: return XK_End;
        case Qt::Key_PageUp: return XK_Page_Up;
        case Qt::Key_PageDown: return XK_Page_Down;
        case Qt::Key_Left: return XK_Left;
        case Qt::Key_Right: return XK_Right;
        case Qt::Key_Up: return XK_Up;
        case Qt::Key_Down: return XK_Down;
        case Qt::Key_Comma: return XK_comma;
        case Qt::Key_Period: return XK_period;
        case Qt::Key_Slash: return XK_slash;
        case Qt::Key_Semicolon: return XK_semicolon;
        case Qt::Key_Minus: return XK_minus;
        case Qt::Key_Equal: return XK_equal;
        case Qt::Key_BracketLeft: return XK_bracketleft;
        case Qt::Key_BracketRight: return XK_bracketright;
        case Qt::Key_Backslash: return XK_backslash;
        case Qt::Key_Apostrophe: return XK_apostrophe;
        case Qt::Key_QuoteLeft: return XK_grave;
        default: return NoSymbol;
    }
}

unsigned int maskFor(Qt::KeyboardModifiers modifiers) {
    unsigned int mask = 0;
    if (modifiers & Qt::ControlModifier) mask |= ControlMask;
    if (modifiers & Qt::AltModifier) mask |= Mod1Mask;
    if (modifiers & Qt::ShiftModifier) mask |= ShiftMask;
    if (modifiers & Qt::MetaModifier) mask |= Mod4Mask;
    return mask;
}

// The grab must hold whatever the state of CapsLock and NumLock.
constexpr unsigned int kLockCombinations[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned int kRelevantMask = ControlMask | Mod1Mask | ShiftMask | Mod4Mask;

}  // namespace

struct X11HotkeyGrabber::State {
    std::shared_ptr<X11::Connection> connection;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer drain;  // events Xlib already queued while answering other calls
    KeyCode keycode = 0;
    unsigned int mask = 0;
    bool grabbed = false;
    bool down = false;
};

X11HotkeyGrabber::X11HotkeyGrabber(QObject* parent) : HotkeyGrabbing(parent), m_state(std::make_unique<State>()) {
    m_state->connection = X11::Connection::shared();
    if (!m_state->connection) return;
    Display* display = m_state->connection->display();
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    m_state->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    connect(m_state->notifier.get(), &QSocketNotifier::activated, this, &X11HotkeyGrabber::pump);
    m_state->drain.setInterval(100);
    connect(&m_state->drain, &QTimer::timeout, this, &X11HotkeyGrabber::pump);
}

X11HotkeyGrabber::~X11HotkeyGrabber() { ungrab(); }

std::optional<GrabRefusal> X11HotkeyGrabber::grab(const Shortcut& shortcut) {
    ungrab();
    if (!m_state->connection) return GrabRefusal::noDisplay;
    Display* display = m_state->connection->display();
    const KeySym keysym = keysymFor(shortcut.key);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) return GrabRefusal::noKey;
    const unsigned int mask = maskFor(shortcut.modifiers);
    const Window root = DefaultRootWindow(display);

    XSync(display, False);
    g_grabError = 0;
    XErrorHandler previous = XSetErrorHandler(recordGrabError);
    for (unsigned int locks : kLockCombinations)
        XGrabKey(display, keycode, mask | locks, root, True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(previous);

    if (g_grabError != 0) {
        for (unsigned int locks : kLockCombinations) XUngrabKey(display, keycode, mask | locks, root);
        XSync(display, False);
        return g_grabError == BadAccess ? GrabRefusal::heldElsewhere : GrabRefusal::refused;
    }
    m_state->keycode = keycode;
    m_state->mask = mask;
    m_state->grabbed = true;
    m_state->down = false;
    m_state->drain.start();
    return std::nullopt;
}

void X11HotkeyGrabber::ungrab() {
    if (!m_state->grabbed || !m_state->connection) return;
    Display* display = m_state->connection->display();
    const Window root = DefaultRootWindow(display);
    for (unsigned int locks : kLockCombinations) XUngrabKey(display, m_state->keycode, m_state->mask | locks, root);
    XSync(display, False);
    m_state->grabbed = false;
    m_state->drain.stop();
}

void X11HotkeyGrabber::pump() {
    if (!m_state->connection) return;
    Display* display = m_state->connection->display();
    bool fire = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (!m_state->grabbed || (event.type != KeyPress && event.type != KeyRelease)) continue;
        if (event.xkey.keycode != m_state->keycode) continue;
        if (event.type == KeyPress) {
            if ((event.xkey.state & kRelevantMask) == m_state->mask) m_state->down = true;
        } else if (m_state->down) {
            // Detectable auto-repeat: held keys repeat presses only, so one
            // physical press gives exactly one release.
            m_state->down = false;
            fire = true;
        }
    }
    if (fire) emit released();
}

}  // namespace Parvelle
