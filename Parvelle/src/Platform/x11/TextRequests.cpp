#include "TextRequests.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace Parvelle::X11::TextRequests {

namespace {

std::optional<std::uint32_t> g_requestor;

xcb_connection_t* qtConnection() {
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Sees every event of Qt's connection before Qt handles it.
class Filter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Qt answers a request while it handles it, before the next event:
        // the requestor holds exactly for that answer.
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
            g_requestor = reinterpret_cast<const xcb_selection_request_event_t*>(event)->requestor;
        else
            g_requestor.reset();
        return false;
    }
};

}  // namespace

void watch() {
    static bool watching = false;
    if (watching || !qtConnection()) return;
    watching = true;
    static Filter filter;
    qGuiApp->installNativeEventFilter(&filter);
}

std::optional<std::uint32_t> currentRequestor() { return g_requestor; }

std::uint32_t clientOf(std::uint32_t window) {
    xcb_connection_t* connection = qtConnection();
    const std::uint32_t mask = connection ? xcb_get_setup(connection)->resource_id_mask : 0x1FFFFF;
    return window & ~mask;
}

namespace {

// The client of the active window (_NET_ACTIVE_WINDOW); none without one.
std::optional<std::uint32_t> activeWindowClient(xcb_connection_t* connection, xcb_window_t root) {
    static const char name[] = "_NET_ACTIVE_WINDOW";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    const auto window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    if (window == XCB_WINDOW_NONE) return std::nullopt;
    return clientOf(window);
}

}  // namespace

std::optional<std::uint32_t> focusedClient() {
    xcb_connection_t* connection = qtConnection();
    if (!connection) return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Keys go to the window with the input focus, which the window manager
    // names as the active one only once it gets round to it.
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    if (focus && focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT && focus->focus != root)
        return clientOf(focus->focus);
    return activeWindowClient(connection, root);
}

}  // namespace Parvelle::X11::TextRequests
