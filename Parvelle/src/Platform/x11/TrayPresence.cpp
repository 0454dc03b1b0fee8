// The tray on X11: the owner of the _NET_SYSTEM_TRAY_S<screen> selection.
// A new tray announces itself with a MANAGER message on the root window; a
// tray that goes destroys its window. Watched on a connection of its own, so
// that no other reader of events takes these.
#include "Parvelle/Platform/TrayPresence.h"

#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Parvelle {

namespace {

int ignoreError(Display*, XErrorEvent*) { return 0; }

class X11TrayPresence final : public TrayPresence {
public:
    X11TrayPresence() : m_display(XOpenDisplay(nullptr)) {
        // Without X (a Wayland session's own tray) Qt alone knows, once.
        m_otherTray = QSystemTrayIcon::isSystemTrayAvailable();
        if (!m_display) return;
        const int screen = DefaultScreen(m_display);
        m_selection = XInternAtom(m_display, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
        m_manager = XInternAtom(m_display, "MANAGER", False);
        m_colors = XInternAtom(m_display, "_NET_SYSTEM_TRAY_COLORS", False);
        XSelectInput(m_display, RootWindow(m_display, screen), StructureNotifyMask);
        locate();
        // A tray Qt found that is no X tray (a StatusNotifier host) stays for the session.
        m_otherTray = m_otherTray && m_tray == None;
        m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &X11TrayPresence::pump);
        pump();
    }
    ~X11TrayPresence() override {
        delete m_notifier;
        if (m_display) XCloseDisplay(m_display);
    }

    bool available() const override { return m_tray != None || m_otherTray; }
    std::optional<QColor> foreground() const override { return m_foreground; }

private:
    // Finds the tray window, listens for its end and its colours, reads them.
    void locate() {
        XSync(m_display, False);
        XErrorHandler previous = XSetErrorHandler(ignoreError);
        m_tray = XGetSelectionOwner(m_display, m_selection);
        m_foreground.reset();
        if (m_tray != None) {
            XSelectInput(m_display, m_tray, StructureNotifyMask | PropertyChangeMask);
            m_foreground = readForeground();
        }
        XSync(m_display, False);
        XSetErrorHandler(previous);
    }

    std::optional<QColor> readForeground() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, m_tray, m_colors, 0, 12, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) != Success)
            return std::nullopt;
        std::vector<std::uint32_t> values;
        if (type == XA_CARDINAL && format == 32 && data) {
            // Xlib hands 32-bit items as longs.
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i) values.push_back(static_cast<std::uint32_t>(items[i]));
        }
        if (data) XFree(data);
        return TrayColors::foreground(values);
    }

    void pump() {
        bool moved = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == m_manager &&
                static_cast<Atom>(event.xclient.data.l[1]) == m_selection)
                moved = true;
            else if (event.type == DestroyNotify && event.xdestroywindow.window == m_tray)
                moved = true;
            else if (event.type == PropertyNotify && event.xproperty.window == m_tray && event.xproperty.atom == m_colors)
                moved = true;
        }
        if (!moved) return;
        locate();
        // Events read while locating wait in Xlib's queue, not on the socket.
        if (XQLength(m_display) > 0) QTimer::singleShot(0, this, &X11TrayPresence::pump);
        emit changed();
    }

    Display* m_display;
    QSocketNotifier* m_notifier = nullptr;
    Atom m_selection = None;
    Atom m_manager = None;
    Atom m_colors = None;
    Window m_tray = None;
    bool m_otherTray = false;
    std::optional<QColor> m_foreground;
};

}  // namespace

std::unique_ptr<TrayPresence> TrayPresence::system() { return std::make_unique<X11TrayPresence>(); }

}  // namespace Parvelle
