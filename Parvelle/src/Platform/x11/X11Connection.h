#pragma once
// One shared Xlib connection for the platform layer (hotkey grabs, XTest key
// synthesis, the active window's class). Absent when there is no X display.

#include <memory>

struct _XDisplay;

namespace Parvelle::X11 {

class Connection {
public:
    // The process-wide connection, opened on first use; nullptr without a display.
    static std::shared_ptr<Connection> shared();

    ~Connection();
    _XDisplay* display() const { return m_display; }
    bool hasXTest() const { return m_hasXTest; }

private:
    explicit Connection(_XDisplay* display);
    _XDisplay* m_display;
    bool m_hasXTest = false;
};

}  // namespace Parvelle::X11
