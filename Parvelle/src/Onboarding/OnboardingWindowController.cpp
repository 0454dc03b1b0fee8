/*
 * Owns at most one onboarding window. The first present builds it around an OnboardingView; later
 * calls only bring it forward. An accepted close comes back through windowDidClose, which drops
 * the pointers, schedules deletion and tells the model. Qt does not delete the window on close;
 * the controller frees it itself, with deleteLater after a close or in its destructor.
 */
#include "Parvelle/Onboarding/OnboardingWindowController.h"

#include <QCloseEvent>
#include <functional>
#include <QVBoxLayout>
#include <QWidget>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/WindowCentering.h"
#include "Parvelle/Onboarding/OnboardingView.h"
#include "Parvelle/Platform/WindowPresenting.h"

namespace Parvelle {

namespace {

// The window around the view; tells its owner once it has accepted a close.
class OnboardingWindow : public QWidget {
public:
    explicit OnboardingWindow(std::function<void()> didClose)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
          didClose_(std::move(didClose)) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        // The hook runs only for an accepted close, so an ignored close leaves the controller
        // still holding the window.
        if (event->isAccepted() && didClose_) didClose_();
    }

private:
    std::function<void()> didClose_;
};

}  // namespace

OnboardingWindowController::OnboardingWindowController(QObject* parent) : QObject(parent) {}

OnboardingWindowController::~OnboardingWindowController() {
    delete m_window;
}

void OnboardingWindowController::present(AppModel& model, std::int64_t step) {
    // The model is stored even on a repeat call, so the later close notifies the model given most
    // recently.
    m_model = &model;
    // With a window already up, step is ignored and the existing window is only raised.
    if (m_window) {
        activate();
        return;
    }
    auto* window = new OnboardingWindow([this] { windowDidClose(); });
    window->setObjectName(QStringLiteral("onboardingWindow"));
    window->setWindowTitle(AppStrings::Onboarding::windowTitle);
    // Deletion is left to windowDidClose's deleteLater, so m_window is cleared before the object
    // can go away under it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    OnboardingView::Inputs inputs;
    inputs.shortcuts = m_shortcuts;
    m_view = new OnboardingView(model, step, inputs);
    layout->addWidget(m_view);
    // Neither resizable nor minimisable: exactly the view's fixed size.
    window->setFixedSize(OnboardingView::fixedWidth, OnboardingView::fixedHeight);
    Theme::followSystem(window);
    // m_window must be set before activate, which returns early while it is null.
    m_window = window;
    WindowCentering::center(window);
    activate();
}

void OnboardingWindowController::activate() {
    if (!m_window) return;
    presentWindow(m_window);
}

void OnboardingWindowController::close() {
    if (m_window) m_window->close();
}

OnboardingContinuity::Surface OnboardingWindowController::surface() const {
    // A hidden window counts as closed, even while the controller still holds it.
    if (!m_window || !m_window->isVisible()) return OnboardingContinuity::Surface::closed;
    return m_window->isActiveWindow() ? OnboardingContinuity::Surface::openAndKey
                                      : OnboardingContinuity::Surface::openAndNotKey;
}

void OnboardingWindowController::windowDidClose() {
    // The window is dropped (released once its close has run), then the model told.
    if (!m_window) return;
    QWidget* closed = m_window;
    // Clearing the members before telling the model means a present made from the model's handler
    // builds a fresh window instead of raising the one being closed.
    m_window = nullptr;
    m_view = nullptr;
    closed->deleteLater();
    if (m_model) m_model->onboardingWindowDidClose();
}

}  // namespace Parvelle
