#pragma once
// Onboarding: the first-run welcome, the permission step and the try-out, with
// the notices that keep an unfinished setup in view.

#include <cstdint>

namespace Parvelle {

// Where the onboarding stands: the step to resume at (kept within 0...2 by the
// onboarding) and whether it was finished.
struct OnboardingProgress {
    std::int64_t step = 0;
    bool isComplete = false;

    bool operator==(const OnboardingProgress&) const = default;
};

}  // namespace Parvelle
