// The application model's part in the first run: the onboarding continuity,
// the try-out, the onboarding window and the trust poll, and the actions that
// show, step, close, complete, restart and resume onboarding.
#include <QPointer>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Onboarding/OnboardingContinuity.h"
#include "Parvelle/Onboarding/OnboardingSample.h"
#include "Parvelle/Onboarding/OnboardingWindowController.h"
#include "Parvelle/Onboarding/TryoutCoordinator.h"

namespace Parvelle {

// Builds the onboarding window, the continuity and the try-out. Every callback holds only a weak
// pointer, so a callback that runs after the model is gone does nothing. The continuity starts
// from the progress saved in preferences and writes each change back through updatePreferences.
void AppModel::buildOnboarding() {
    QPointer<AppModel> weak(this);
    m_onboardingWindow = std::make_unique<OnboardingWindowController>();
    m_continuity = std::make_unique<OnboardingContinuity>(
        m_preferences.onboardingProgress(), m_continueNotices.get(),
        [weak](const OnboardingProgress& progress) {
            if (weak) weak->updatePreferences([&progress](Preferences& p) { p.setOnboardingProgress(progress); });
        },
        [weak] {
            // When the continuity asks for onboarding, this activates the existing window rather
            // than presenting it again.
            if (weak) weak->m_onboardingWindow->activate();
        });
    // The try-out cleans the fixed sample text through the paste box coordinator. It reads the
    // clean-on-copy preference on every call and answers false once the model is gone.
    m_tryout = std::make_unique<TryoutCoordinator>(
        std::string(OnboardingSample::text), *m_pasteBoxCoordinator,
        [weak] { return weak && weak->m_preferences.cleanOnCopyEnabled; },
        [weak] {
            if (weak && weak->m_cleanOnCopyMonitor) weak->m_cleanOnCopyMonitor->poll();
        });
}

void AppModel::setShowingOnboarding(bool showing) {
    if (showing == m_isShowingOnboarding) return;
    m_isShowingOnboarding = showing;
    emit showingOnboardingChanged(showing);
}

void AppModel::setTrustSituation(TrustSituation situation) {
    if (situation == m_trustSituation) return;
    m_trustSituation = situation;
    emit trustSituationChanged();
}

void AppModel::startPermissionPolling() {
    // At most one timer runs, and none once onboarding is completed, so presenting onboarding
    // twice keeps the first poll.
    if (m_permissionPoll || m_preferences.hasCompletedOnboarding) return;
    m_permissionPoll = std::make_unique<QTimer>();
    // Checks accessibility trust once a second while onboarding may be open.
    m_permissionPoll->setInterval(1000);
    QPointer<AppModel> weak(this);
    connect(m_permissionPoll.get(), &QTimer::timeout, this, [weak] {
        if (weak) weak->refreshAccessibilityState();
    });
    m_permissionPoll->start();
}

void AppModel::showOnboardingIfNeeded() {
    // Nothing opens and no poll starts unless the model is marked as showing onboarding.
    if (!m_isShowingOnboarding) return;
    m_onboardingWindow->present(*this, m_continuity->step());
    startPermissionPolling();
}

void AppModel::recordOnboardingStep(std::int64_t step) { m_continuity->record(step); }

void AppModel::onboardingWindowDidClose() { m_continuity->windowDidClose(m_continuity->step()); }

void AppModel::completeOnboarding() {
    m_continuity->complete();
    setShowingOnboarding(false);
    // Resetting the pointer destroys the timer, which stops the poll and lets a later restart
    // create a new one.
    m_permissionPoll.reset();
    m_onboardingWindow->close();
}

void AppModel::restartOnboarding() {
    m_continuity->restart();
    setShowingOnboarding(true);
    m_onboardingWindow->present(*this, m_continuity->step());
    startPermissionPolling();
}

void AppModel::resumeOnboarding() {
    // Resume returns the step to open at, and that step is presented directly.
    const std::int64_t step = m_continuity->resume();
    setShowingOnboarding(true);
    m_onboardingWindow->present(*this, step);
    startPermissionPolling();
}

}  // namespace Parvelle
