/*
 * Opens the X connection that DISPLAY names, once per process, and records whether the server has
 * XTest.
 */
#include "X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cstdlib>
#include <mutex>

namespace Parvelle::X11 {

std::shared_ptr<Connection> Connection::shared() {
    static std::once_flag once;
    static std::shared_ptr<Connection> connection;
    // An unset or empty DISPLAY, or a failed open, leaves the connection null for good.
    std::call_once(once, [] {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return;
        if (Display* display = XOpenDisplay(name)) connection.reset(new Connection(display));
    });
    return connection;
}

Connection::Connection(Display* display) : m_display(display) {
    int event = 0, error = 0, major = 0, minor = 0;
    m_hasXTest = XTestQueryExtension(display, &event, &error, &major, &minor) != 0;
}

Connection::~Connection() {
    if (m_display) XCloseDisplay(m_display);
}

}  // namespace Parvelle::X11
