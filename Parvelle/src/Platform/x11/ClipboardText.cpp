#include "Parvelle/Platform/ClipboardText.h"

#include <poll.h>

#include <climits>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Parvelle::ClipboardText {

namespace {

using Clock = std::chrono::steady_clock;

// A connection of its own: the events of a transfer are never taken by
// another reader of the shared connection (the hotkey grabber drains it).
struct Reader {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = None, targets = None, utf8 = None, textUtf8 = None, incr = None, property = None;

    Reader() {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return;
        display = XOpenDisplay(name);
        if (!display) return;
        window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                               CopyFromParent, 0, nullptr);
        XSelectInput(display, window, PropertyChangeMask);
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        targets = XInternAtom(display, "TARGETS", False);
        utf8 = XInternAtom(display, "UTF8_STRING", False);
        textUtf8 = XInternAtom(display, "text/plain;charset=utf-8", False);
        incr = XInternAtom(display, "INCR", False);
        property = XInternAtom(display, "PARVELLE_CLIPBOARD_TEXT", False);
    }

    // Waits for the first event that `wanted` accepts, until the deadline.
    bool waitFor(Clock::time_point deadline, const std::function<bool(const XEvent&)>& wanted, XEvent* out) {
        for (;;) {
            while (XPending(display) > 0) {
                XNextEvent(display, out);
                if (wanted(*out)) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
            poll(&descriptor, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        }
    }

    struct Property {
        Atom type = None;
        int format = 0;
        QByteArray bytes;
        std::vector<Atom> atoms;
    };

    // Reads and deletes our property.
    Property take() {
        Property p;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &p.type, &p.format,
                               &count, &after, &data) != Success) {
            p.type = None;
            return p;
        }
        if (data) {
            if (p.format == 8) {
                p.bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
            } else if (p.format == 32) {
                const auto* values = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as longs
                for (unsigned long i = 0; i < count; ++i) p.atoms.push_back(static_cast<Atom>(values[i]));
            }
            XFree(data);
        }
        return p;
    }

    // Asks the owner to convert the clipboard to `target`; nullopt when refused or not answered.
    std::optional<Property> convert(Atom target, std::chrono::milliseconds timeout) {
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XEvent event;
        const bool answered = waitFor(
            Clock::now() + timeout,
            [&](const XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == window && e.xselection.selection == clipboard;
            },
            &event);
        if (!answered || event.xselection.property == None) return std::nullopt;
        return take();
    }

    // The text of an INCR transfer: pieces until an empty one.
    std::optional<QByteArray> receivePieces(std::chrono::milliseconds timeout) {
        QByteArray whole;
        for (;;) {
            XEvent event;
            const bool arrived = waitFor(
                Clock::now() + timeout,
                [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property &&
                           e.xproperty.state == PropertyNewValue;
                },
                &event);
            if (!arrived) return std::nullopt;
            const Property piece = take();
            if (piece.bytes.isEmpty()) return whole;
            whole += piece.bytes;
        }
    }
};

std::mutex g_mutex;

Reader& reader() {
    static Reader* instance = new Reader;  // lives as long as the process
    return *instance;
}

}  // namespace

Read readUtf8(std::chrono::milliseconds timeout) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    Reader& r = reader();
    if (!r.display || XGetSelectionOwner(r.display, r.clipboard) == None) return {};

    const auto offered = r.convert(r.targets, timeout);
    if (!offered) return {Read::Outcome::failed, {}};
    Atom target = None;
    for (Atom wanted : {r.utf8, r.textUtf8}) {
        for (Atom atom : offered->atoms)
            if (atom == wanted) target = wanted;
        if (target != None) break;
    }
    if (target == None) return {};

    const auto text = r.convert(target, timeout);
    if (!text) return {Read::Outcome::failed, {}};
    if (text->type != r.incr) return {Read::Outcome::bytes, text->bytes};
    auto pieces = r.receivePieces(timeout);
    if (!pieces) return {Read::Outcome::failed, {}};
    return {Read::Outcome::bytes, std::move(*pieces)};
}

}  // namespace Parvelle::ClipboardText
