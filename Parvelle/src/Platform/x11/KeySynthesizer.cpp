/*
 * Sends Ctrl+C and Ctrl+V as fake X key events through XTest and waits for the clipboard to change
 * after a copy. SystemKeySynthesizer::copySelection posts the copy chord and then polls the
 * pasteboard's change count against the count taken before the copy. It returns the new text only
 * when that count moves within the timeout. Pasting only posts the chord and does not wait.
 */
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "Parvelle/Platform/KeySynthesizing.h"
#include "X11Connection.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Parvelle {

namespace KeyEventSynthesizer {

namespace {

// Releases every modifier key that is still down (the user is typically still
// holding Ctrl+Alt of the hotkey), then presses Ctrl+<key>. Only the Control
// modifier is set on the synthesised keystroke.
bool postControlChord(KeySym keysym) {
    const auto connection = X11::Connection::shared();
    // Without XTest no events can be faked, so nothing is sent.
    if (!connection || !connection->hasXTest()) return false;
    Display* display = connection->display();

    const KeyCode key = XKeysymToKeycode(display, keysym);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    // A keysym with no key on the current keyboard maps to keycode 0, and the chord is not sent.
    if (key == 0 || control == 0) return false;

    // XQueryKeymap fills one bit per keycode, 256 bits in 32 bytes.
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    if (modifiers) {
        // The modifier map holds 8 modifiers times max_keypermod keycodes; unused slots are 0.
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
            const KeyCode code = modifiers->modifiermap[i];
            // Keycode 37, for example, is bit 5 of byte 4.
            if (code != 0 && (keys[code / 8] & (1 << (code % 8))))
                XTestFakeKeyEvent(display, code, False, CurrentTime);
        }
        XFreeModifiermap(modifiers);
    }
    // Control goes down before the key and up after it, so the application sees a single Ctrl+key
    // press.
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    // Flushing sends the events now instead of waiting for the next request on the connection.
    XFlush(display);
    return true;
}

}  // namespace

bool postCopy() { return postControlChord(XK_c); }
bool postPaste() { return postControlChord(XK_v); }

bool waitForChange(const Pasteboard& pasteboard, std::int64_t previousChangeCount, double timeout) {
    // timeout is in seconds; the deadline takes milliseconds.
    QDeadlineTimer deadline(static_cast<qint64>(timeout * 1000.0));
    // A zero or negative timeout skips the loop and reports no change without checking.
    while (!deadline.hasExpired() && timeout > 0) {
        QEventLoop slice;
        // Each pass runs the event loop for about 20 ms so clipboard ownership events can arrive
        // before the count is checked again.
        QTimer::singleShot(20, &slice, &QEventLoop::quit);
        slice.exec(QEventLoop::AllEvents);
        if (pasteboard.changeCount() != previousChangeCount) return true;
    }
    return false;
}

}  // namespace KeyEventSynthesizer

std::optional<QString> SystemKeySynthesizer::copySelection(Pasteboard& pasteboard, std::int64_t previousChangeCount,
                                                           double timeout) {
    // A failed post is not checked; it simply ends as a timeout below.
    KeyEventSynthesizer::postCopy();
    if (!KeyEventSynthesizer::waitForChange(pasteboard, previousChangeCount, timeout)) return std::nullopt;
    return pasteboard.string();
}

void SystemKeySynthesizer::paste() { KeyEventSynthesizer::postPaste(); }

}  // namespace Parvelle
