/*
 * Holds onboarding progress (step and completion) and decides what follows when the window closes
 * or accessibility is granted. Each decision is returned as an Action and is also carried out
 * through the notice center and the activate callback, when they are given. Changes to the step
 * and completion go through persist. Notices are withdrawn when the popover appears and on
 * complete, restart and resume.
 */
#include "Parvelle/Onboarding/OnboardingContinuity.h"

namespace Parvelle {

OnboardingContinuity::OnboardingContinuity(OnboardingProgress progress, ContinueNoticeCenter* notices,
                                           Persist persist, std::function<void()> activate)
    : m_notices(notices), m_persist(std::move(persist)), m_activate(std::move(activate)), m_progress(progress) {
    // A saved step outside the range is clamped here, so callers only ever see a valid step.
    m_progress.step = clamp(m_progress.step);
}

std::int64_t OnboardingContinuity::clamp(std::int64_t step) { return OnboardingProgress::clampedStep(step); }

void OnboardingContinuity::persist() {
    if (m_persist) m_persist(m_progress);
}

void OnboardingContinuity::withdrawNotice() {
    if (m_notices) m_notices->dismiss();
}

void OnboardingContinuity::record(std::int64_t step) {
    const std::int64_t clamped = clamp(step);
    // Recording the step already held does not persist again.
    if (clamped == m_progress.step) return;
    m_progress.step = clamped;
    persist();
}

OnboardingContinuity::Action OnboardingContinuity::windowDidClose(std::int64_t atStep) {
    // The step is recorded even after completion; only the notice is skipped then.
    record(atStep);
    if (m_progress.isComplete) return Action::nothing();
    if (m_notices) m_notices->announce(ContinueNotice::Reason::closedMidSetup);
    return Action::showNotice(ContinueNotice::Reason::closedMidSetup);
}

OnboardingContinuity::Action OnboardingContinuity::accessibilityWasGranted(Surface surface) {
    // Once onboarding is complete, a grant never leads to any action.
    if (m_progress.isComplete) return Action::nothing();
    switch (surface) {
        case Surface::closed:
            if (m_notices) m_notices->announce(ContinueNotice::Reason::permissionGrantedWhileClosed);
            return Action::showNotice(ContinueNotice::Reason::permissionGrantedWhileClosed);
        case Surface::openAndKey:
            return Action::nothing();
        case Surface::openAndNotKey:
            // Open but not key: the window is activated and brought to the front.
            if (m_activate) m_activate();
            return Action::bringToFront();
    }
    // Reached only for a Surface value outside the three listed.
    return Action::nothing();
}

void OnboardingContinuity::popoverDidAppear() { withdrawNotice(); }

void OnboardingContinuity::complete() {
    withdrawNotice();
    // Completing twice withdraws the notice again but does not persist again.
    if (m_progress.isComplete) return;
    m_progress.isComplete = true;
    persist();
}

void OnboardingContinuity::restart() {
    withdrawNotice();
    // A restart always persists, even when the progress was already at step 0 and not complete.
    m_progress = OnboardingProgress{0, false};
    persist();
}

std::int64_t OnboardingContinuity::resume() {
    withdrawNotice();
    return m_progress.step;
}

}  // namespace Parvelle
