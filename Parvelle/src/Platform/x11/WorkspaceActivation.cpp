/*
 * Brings a widget's X window onto the workspace now shown, using the EWMH properties: the root's
 * _NET_CURRENT_DESKTOP gives the current workspace and the window's _NET_WM_DESKTOP gives its own.
 * When both are known and differ, and the window is not on every workspace, a _NET_WM_DESKTOP
 * client message asks the window manager to move it. X errors are swallowed for the whole
 * exchange.
 */
#include <QGuiApplication>
#include <QWidget>

#include <optional>

#include "Parvelle/Platform/WindowPresenting.h"
#include "X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Parvelle {

namespace {

// The single CARDINAL of the property, if the window has it.
std::optional<unsigned long> cardinal(Display* display, Window window, const char* name) {
    // Only-if-exists lookup: None means no client has made the atom, so no window can carry the
    // property.
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    // Asks for one 32-bit item; any other type, format or count gives nullopt.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
}

int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void X11WorkspaceActivation::bringToCurrentWorkspace(QWidget& widget) {
    // Only where the app's windows are X windows, and this one exists there.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const WId id = widget.internalWinId();
    if (id == 0) return;
    const auto connection = X11::Connection::shared();
    if (!connection) return;
    Display* display = connection->display();
    const Window root = DefaultRootWindow(display);
    const Window window = static_cast<Window>(id);

    XErrorHandler previous = XSetErrorHandler(ignoreError);  // the window may be gone meanwhile
    const std::optional<unsigned long> current = cardinal(display, root, "_NET_CURRENT_DESKTOP");
    const std::optional<unsigned long> desktop = cardinal(display, window, "_NET_WM_DESKTOP");
    // 0xFFFFFFFF: on every workspace already.
    if (current && desktop && *desktop != *current && *desktop != 0xFFFFFFFFul) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_WM_DESKTOP", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(*current);
        event.xclient.data.l[1] = 1;  // asked for by an application
        // Sent to the root with these masks so that the window manager, which redirects
        // substructure, receives it.
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    // The sync makes errors from the requests above arrive while ignoreError is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
}

}  // namespace Parvelle
