#pragma once
// Records the windows presentWindow asked the desktop to bring to the
// current workspace.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "Parvelle/Platform/WindowPresenting.h"

namespace Parvelle {

class FakeWorkspaceActivation : public WorkspaceActivating {
public:
    explicit FakeWorkspaceActivation(std::vector<QPointer<QWidget>>* brought) : m_brought(brought) {}
    void bringToCurrentWorkspace(QWidget& window) override { m_brought->push_back(&window); }

private:
    std::vector<QPointer<QWidget>>* m_brought;
};

}  // namespace Parvelle
