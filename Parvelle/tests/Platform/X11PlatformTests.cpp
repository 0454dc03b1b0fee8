// Tests of the X11 platform layer against a real X server (Xvfb in CI).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>

#include "Parvelle/Platform/Accessibility.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "Parvelle/Platform/SystemState.h"
#include "QtTestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace Parvelle;

namespace {

// A second client that plays the user at the keyboard.
class Keyboard {
public:
    // XOpenDisplay(nullptr) connects to the display named by DISPLAY; m_display is null when that
    // fails, which is why the destructor checks it.
    Keyboard() : m_display(XOpenDisplay(nullptr)) {}
    ~Keyboard() {
        if (m_display) XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }
    void key(KeySym sym, bool down) {
        // Keys are sent by keysym, mapped to whatever keycode the server's keymap gives. XFlush
        // pushes the event out at once instead of leaving it in the client's buffer.
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, sym), down ? True : False, CurrentTime);
        XFlush(m_display);
    }
    void tap(KeySym sym) {
        key(sym, true);
        key(sym, false);
    }

private:
    Display* m_display;
};

// Only the DISPLAY variable is checked, not whether a server answers there.
bool haveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

}  // namespace

TEST(X11Platform, TrustFollowsXTest) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    EXPECT_TRUE(AccessibilityService().isTrusted());
}

TEST(X11Platform, HotkeyFiresOncePerPressOnReleaseWhateverTheLocks) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    ParvelleTest::app();
    Keyboard keyboard;
    ASSERT_NE(keyboard.display(), nullptr);

    X11HotkeyGrabber grabber;
    // grab returns no refusal on success.
    ASSERT_EQ(grabber.grab(Shortcut{Qt::Key_V, Qt::ControlModifier | Qt::AltModifier}), std::nullopt);
    int fired = 0;
    QObject::connect(&grabber, &HotkeyGrabbing::released, [&] { ++fired; });

    // Ctrl and Alt are held, then V is pressed. The 100 ms wait with a never-true predicate lets
    // the event loop process the presses, so a firing on press would show before the keys are
    // released in reverse order.
    const auto press = [&](bool holdForRepeats) {
        keyboard.key(XK_Control_L, true);
        keyboard.key(XK_Alt_L, true);
        keyboard.key(XK_v, true);
        if (holdForRepeats) {
            // What auto-repeat would send: more presses, no release.
            keyboard.key(XK_v, true);
            keyboard.key(XK_v, true);
        }
        ParvelleTest::waitUntil([] { return false; }, 100);
        EXPECT_EQ(fired, 0) << "fired before the key was released";
        keyboard.key(XK_v, false);
        keyboard.key(XK_Alt_L, false);
        keyboard.key(XK_Control_L, false);
    };

    press(true);
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return fired == 1; }));

    // Each lock is tapped on, the shortcut is pressed with the lock active, and the lock is tapped
    // off again. The shortcut must still fire exactly once, so the grab has to match with Num Lock
    // or Caps Lock set.
    for (KeySym lock : {XK_Num_Lock, XK_Caps_Lock}) {
        keyboard.tap(lock);
        fired = 0;
        press(false);
        EXPECT_TRUE(ParvelleTest::waitUntil([&] { return fired == 1; })) << "with lock " << lock;
        keyboard.tap(lock);
    }

    // A plain V is not the shortcut.
    fired = 0;
    // V alone, without Ctrl and Alt; the 150 ms wait gives a wrong firing time to show up.
    keyboard.tap(XK_v);
    ParvelleTest::waitUntil([] { return false; }, 150);
    EXPECT_EQ(fired, 0);
}

TEST(X11Platform, AGrabHeldByAnotherClientIsReported) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    ParvelleTest::app();
    Keyboard other;
    Display* d = other.display();
    const KeyCode k = XKeysymToKeycode(d, XK_F7);
    // Another client grabs Ctrl+F7 on the root window first. XSync waits until the server has
    // handled that grab, so it is already held when the grabber asks for the same combination.
    XGrabKey(d, k, ControlMask, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync);
    XSync(d, False);

    X11HotkeyGrabber grabber;
    EXPECT_EQ(grabber.grab(Shortcut{Qt::Key_F7, Qt::ControlModifier}), GrabRefusal::heldElsewhere);
}

TEST(X11Platform, AKeyTheKeymapLacksIsReported) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    ParvelleTest::app();
    X11HotkeyGrabber grabber;
    // No key of a US keymap gives a C with cedilla; Shift+1 is named Ctrl+Shift+1.
    EXPECT_EQ(grabber.grab(Shortcut{Qt::Key_Ccedilla, Qt::ControlModifier | Qt::AltModifier}), GrabRefusal::noKey);
    EXPECT_EQ(grabber.grab(Shortcut{Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier}), GrabRefusal::noKey);
}

TEST(X11Platform, FrontmostApplicationIsTheActiveWindowsClass) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    Keyboard client;
    Display* d = client.display();
    const Window root = DefaultRootWindow(d);
    // A 10x10 window that is never mapped is enough, because only its class hint and the root
    // property are read.
    const Window window = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
    XClassHint hint{const_cast<char*>("konsole"), const_cast<char*>("Konsole")};
    XSetClassHint(d, window, &hint);
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    // Format 32 with one item stores the window id as the root's _NET_ACTIVE_WINDOW. Xlib takes
    // format-32 data as an array of long, which a Window value is.
    XChangeProperty(d, root, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
    XSync(d, False);

    // With the hint set to "konsole" and "Konsole", the expected identifier is the second of the
    // two strings.
    EXPECT_EQ(X11FrontmostApplication().bundleIdentifier(), QStringLiteral("Konsole"));

    XDeleteProperty(d, root, active);
    XDestroyWindow(d, window);
    XSync(d, False);
    // Without the property there is no active window, and the identifier is empty rather than an
    // empty string.
    EXPECT_EQ(X11FrontmostApplication().bundleIdentifier(), std::nullopt);
}
