#pragma once
// Owns the one onboarding window. The app model asks it to present onboarding
// at a step: an open window is brought to the front (keeping its page), else a
// new window is built around a fresh onboarding view, centred and activated.
// When the user closes the window the controller drops it and tells the model;
// the next presentation builds it anew. Nothing is built before the first
// presentation.

#include <cstdint>

#include <QObject>
#include <QPointer>

#include "Parvelle/Onboarding/OnboardingContinuity.h"
#include "Parvelle/Onboarding/OnboardingView.h"

class QWidget;

namespace Parvelle {

class AppModel;
class GlobalShortcuts;

class OnboardingWindowController : public QObject {
    Q_OBJECT
public:
    explicit OnboardingWindowController(QObject* parent = nullptr);
    ~OnboardingWindowController() override;

    // The global shortcut the try-out shows and lights; none: the default.
    void setShortcuts(GlobalShortcuts* shortcuts) { m_shortcuts = shortcuts; }

    void present(AppModel& model, std::int64_t step);
    // Closes the window when there is one (the close then reaches the model).
    void close();
    // Brings the window there is to the front and makes it the active one.
    void activate();

    QWidget* window() const { return m_window; }
    OnboardingView* view() const { return m_view; }
    // How the window stands: closed (none, or not visible), active or not.
    OnboardingContinuity::Surface surface() const;

private:
    void windowDidClose();

    QPointer<QWidget> m_window;
    QPointer<OnboardingView> m_view;
    QPointer<AppModel> m_model;
    GlobalShortcuts* m_shortcuts = nullptr;
};

}  // namespace Parvelle
