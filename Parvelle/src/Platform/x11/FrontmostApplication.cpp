/*
 * Names the application whose window is active under X11, taken from the class part of that
 * window's WM_CLASS. It reads the root window's _NET_ACTIVE_WINDOW property to find the window,
 * then the class hint from that window. Any missing connection, atom, property or class gives
 * nullopt.
 */
#include "Parvelle/Platform/SystemState.h"
#include "X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Parvelle {

std::optional<QString> X11FrontmostApplication::bundleIdentifier() const {
    const auto connection = X11::Connection::shared();
    if (!connection) return std::nullopt;
    Display* display = connection->display();

    // Passing True means the atom is never created. If no window manager has defined it, no active
    // window can be known.
    const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (activeWindow == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    // One 32-bit item is requested; the checks below accept it only when it is exactly one window
    // id.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), activeWindow, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &remaining, &value);
    Window window = 0;
    if (status == Success && value && type == XA_WINDOW && format == 32 && count == 1)
        window = *reinterpret_cast<Window*>(value);
    // The property buffer is freed whether or not it was usable.
    if (value) XFree(value);
    if (window == 0) return std::nullopt;

    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return std::nullopt;
    std::optional<QString> identifier;
    // An empty class string gives nullopt just like a missing one.
    if (hint.res_class && *hint.res_class) identifier = QString::fromUtf8(hint.res_class);
    // Both hint strings are owned by the caller and freed even when only the class was used.
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return identifier;
}

}  // namespace Parvelle
