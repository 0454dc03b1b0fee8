#include "Parvelle/Platform/WindowPresenting.h"

#include <QWidget>

namespace Parvelle {

namespace {

std::unique_ptr<WorkspaceActivating>& activation() {
    static std::unique_ptr<WorkspaceActivating> instance = std::make_unique<X11WorkspaceActivation>();
    return instance;
}

}  // namespace

void setWorkspaceActivation(std::unique_ptr<WorkspaceActivating> replacement) {
    activation() = replacement ? std::move(replacement) : std::make_unique<X11WorkspaceActivation>();
}

void presentWindow(QWidget* window) {
    if (!window) return;
    // A window on another workspace comes to this one first, so that making
    // it active does not take the user away.
    if (window->isVisible()) activation()->bringToCurrentWorkspace(*window);
    // A minimised window is only shown on the desktop again once restored:
    // raising or activating it alone leaves it minimised.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace Parvelle
