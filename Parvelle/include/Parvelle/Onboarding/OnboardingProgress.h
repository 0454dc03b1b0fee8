#pragma once
// Onboarding: the first-run welcome, the permission step and the try-out, with
// the notices that keep an unfinished setup in view.

#include <algorithm>
#include <cstdint>

namespace Parvelle {

// Where the onboarding stands: the step to resume at (kept within 0...2 by the
// onboarding) and whether it was finished.
struct OnboardingProgress {
    // The onboarding's steps: 0 what it does, 1 the permission, 2 the try-out.
    static constexpr int stepCount = 3;
    // A step index kept within 0...stepCount - 1.
    static std::int64_t clampedStep(std::int64_t step) { return std::clamp<std::int64_t>(step, 0, stepCount - 1); }

    std::int64_t step = 0;
    bool isComplete = false;

    bool operator==(const OnboardingProgress&) const = default;
};

}  // namespace Parvelle
