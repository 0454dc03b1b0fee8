#include "SelectionReader.h"

#include <poll.h>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <climits>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Parvelle::X11 {

namespace {

// The connection and the window the owner answers to. Used on the reader's
// thread only; events of one transfer are never taken by another reader of a
// shared connection (the hotkey grabber drains its own).
struct Transfer {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = None, targetsAtom = None, incr = None, atomType = None, property = None;

    Transfer() {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return;
        display = XOpenDisplay(name);
        if (!display) return;
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        targetsAtom = XInternAtom(display, "TARGETS", False);
        incr = XInternAtom(display, "INCR", False);
        atomType = XA_ATOM;
        property = XInternAtom(display, "PARVELLE_CLIPBOARD", False);
        newWindow();
    }

    // After a transfer that ran out of time, its owner may still write to our
    // window: the next transfer gets a new window, and what comes for the old
    // one is never mistaken for an answer.
    void newWindow() {
        if (window) XDestroyWindow(display, window);
        window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                               CopyFromParent, 0, nullptr);
        XSelectInput(display, window, PropertyChangeMask);
        XFlush(display);
    }

    // Waits for the first event that `wanted` accepts, until the deadline.
    bool waitFor(const QDeadlineTimer& deadline, const std::function<bool(const XEvent&)>& wanted, XEvent* out) {
        for (;;) {
            while (XPending(display) > 0) {
                XNextEvent(display, out);
                if (wanted(*out)) return true;
            }
            const qint64 left = deadline.remainingTime();
            if (left == 0) return false;
            pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
            poll(&descriptor, 1, left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, INT_MAX)));
        }
    }

    struct Property {
        Atom type = None;
        int format = 0;
        QByteArray bytes;
        std::vector<Atom> atoms;
    };

    // Reads and deletes our property (the deletion asks an INCR owner for the next piece).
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

    // Asks the owner to convert the clipboard to `target`; nullopt when refused or not answered in time.
    std::optional<Property> convert(Atom target, const QDeadlineTimer& deadline) {
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        XEvent event;
        const bool answered = waitFor(
            deadline,
            [&](const XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == window &&
                       e.xselection.selection == clipboard && e.xselection.target == target;
            },
            &event);
        if (!answered) {
            newWindow();
            return std::nullopt;
        }
        if (event.xselection.property == None) return std::nullopt;
        return take();
    }

    // The data of an INCR transfer: pieces until an empty one.
    std::optional<QByteArray> receivePieces(const QDeadlineTimer& deadline) {
        QByteArray whole;
        for (;;) {
            XEvent event;
            const bool arrived = waitFor(
                deadline,
                [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property &&
                           e.xproperty.state == PropertyNewValue;
                },
                &event);
            if (!arrived) {
                newWindow();
                return std::nullopt;
            }
            const Property piece = take();
            if (piece.bytes.isEmpty()) return whole;
            whole += piece.bytes;
        }
    }

    SelectionReader::Targets targets(const QDeadlineTimer& deadline) {
        using Outcome = SelectionReader::Targets::Outcome;
        if (XGetSelectionOwner(display, clipboard) == None) return {Outcome::noOwner, {}};
        auto offered = convert(targetsAtom, deadline);
        if (!offered || offered->type != atomType) return {Outcome::failed, {}};
        SelectionReader::Targets out{Outcome::offered, {}};
        if (offered->atoms.empty()) return out;
        std::vector<char*> names(offered->atoms.size(), nullptr);
        if (XGetAtomNames(display, offered->atoms.data(), static_cast<int>(offered->atoms.size()),
                          names.data())) {
            for (char* name : names) {
                if (!name) continue;
                out.names.append(QString::fromLatin1(name));
                XFree(name);
            }
        }
        return out;
    }

    std::optional<QByteArray> fetch(const QString& targetName, const QDeadlineTimer& deadline) {
        const Atom target = XInternAtom(display, targetName.toLatin1().constData(), False);
        const auto answer = convert(target, deadline);
        if (!answer) return std::nullopt;
        if (answer->type == incr) return receivePieces(deadline);
        if (answer->format != 8) return std::nullopt;
        return answer->bytes;
    }
};

std::mutex g_mutex;

Transfer& transfer() {
    static Transfer* instance = new Transfer;  // lives as long as the process
    return *instance;
}

// One thread, kept for the life of the process: the connection is used there only.
QThreadPool& pool() {
    static QThreadPool* instance = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *instance;
}

}  // namespace

SelectionReader* SelectionReader::shared() {
    static SelectionReader* reader = [] {
        const std::lock_guard<std::mutex> lock(g_mutex);
        return transfer().display ? new SelectionReader : nullptr;
    }();
    return reader;
}

QFuture<SelectionReader::Targets> SelectionReader::targets(QDeadlineTimer deadline) {
    return QtConcurrent::run(&pool(), [deadline] {
        const std::lock_guard<std::mutex> lock(g_mutex);
        return transfer().targets(deadline);
    });
}

QFuture<std::optional<QByteArray>> SelectionReader::fetch(const QString& target, QDeadlineTimer deadline) {
    return QtConcurrent::run(&pool(), [target, deadline] {
        const std::lock_guard<std::mutex> lock(g_mutex);
        return transfer().fetch(target, deadline);
    });
}

}  // namespace Parvelle::X11
