#pragma once
// Bringing one of the app's windows to the user, as every window owner does
// when the window is asked for again: restored if minimised, shown, raised
// and made active, on the workspace the user is on.

#include <memory>

class QWidget;

namespace Parvelle {

// The desktop's part of it: a window that is already on screen somewhere
// (another workspace) moves to the workspace the user is on.
class WorkspaceActivating {
public:
    virtual ~WorkspaceActivating() = default;
    virtual void bringToCurrentWorkspace(QWidget& window) = 0;
};

// Through the X server (EWMH _NET_CURRENT_DESKTOP and _NET_WM_DESKTOP); does
// nothing where the app's windows are not X windows.
class X11WorkspaceActivation : public WorkspaceActivating {
public:
    void bringToCurrentWorkspace(QWidget& window) override;
};

// Restores `window` if minimised, shows, raises and activates it on the
// current workspace. Null does nothing.
void presentWindow(QWidget* window);

// The desktop part presentWindow uses: the X11 one unless a test sets another
// (none: back to the X11 one).
void setWorkspaceActivation(std::unique_ptr<WorkspaceActivating> activation);

}  // namespace Parvelle
