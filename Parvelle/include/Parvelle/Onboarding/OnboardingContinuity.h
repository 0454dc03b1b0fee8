#pragma once
// Keeps the user's way through the three onboarding steps (the step reached
// and whether setup is finished), hands every change to a persistence
// callback, and decides what an unfinished setup leads to: closing the window
// early leaves a continue notice under the tray icon, a grant of Accessibility
// with the window closed announces one too, and a grant while the window is
// open in the background brings it to the front. Opening the popover, and
// completing, restarting or resuming onboarding, withdraw a notice that is up.
//
// It touches no window and no preferences: it reaches out only through the
// continue-notice center and its two callbacks. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "Parvelle/MenuBar/ContinueNotice.h"
#include "Parvelle/Onboarding/OnboardingProgress.h"

namespace Parvelle {

class OnboardingContinuity {
public:
    static constexpr int screenCount = OnboardingProgress::stepCount;

    // Where the onboarding window stands when Accessibility is granted.
    enum class Surface { closed, openAndKey, openAndNotKey };

    // What an event led to.
    struct Action {
        enum class Kind { showNotice, nothing, bringToFront };
        Kind kind = Kind::nothing;
        std::optional<ContinueNotice::Reason> reason;  // showNotice only

        static Action showNotice(ContinueNotice::Reason reason) { return {Kind::showNotice, reason}; }
        static Action nothing() { return {Kind::nothing, std::nullopt}; }
        static Action bringToFront() { return {Kind::bringToFront, std::nullopt}; }
        bool operator==(const Action&) const = default;
    };

    using Persist = std::function<void(const OnboardingProgress&)>;

    // notices may be null (no notices shown); the callbacks may be empty. The
    // progress's step is clamped.
    OnboardingContinuity(OnboardingProgress progress, ContinueNoticeCenter* notices, Persist persist,
                         std::function<void()> activate);

    // A step within 0...screenCount - 1.
    static std::int64_t clamp(std::int64_t step);

    const OnboardingProgress& progress() const { return m_progress; }
    std::int64_t step() const { return m_progress.step; }
    bool isComplete() const { return m_progress.isComplete; }
    bool needsFinishing() const { return !m_progress.isComplete; }

    // Stores (and persists) the clamped step when it differs from the stored one.
    void record(std::int64_t step);
    Action windowDidClose(std::int64_t atStep);
    Action accessibilityWasGranted(Surface surface);
    void popoverDidAppear();
    void complete();
    void restart();
    // The step to reopen at.
    std::int64_t resume();

private:
    void withdrawNotice();
    void persist();

    ContinueNoticeCenter* m_notices;
    Persist m_persist;
    std::function<void()> m_activate;
    OnboardingProgress m_progress;
};

}  // namespace Parvelle
