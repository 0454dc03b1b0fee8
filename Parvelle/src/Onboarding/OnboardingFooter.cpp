/*
 * Derives which footer buttons show and which primary action applies from the step, the step count
 * and accessibility trust, and gives the primary button's title.
 */
#include "Parvelle/Onboarding/OnboardingFooter.h"

#include "Parvelle/Copy/AppStrings.h"

namespace Parvelle {

OnboardingFooter OnboardingFooter::at(int step, int of, bool isAccessibilityTrusted) {
    OnboardingFooter footer;
    footer.showsSkip = step < of - 1;
    footer.showsBack = step > 0;
    // The permission step without trust overrides Next. Example with of = 3: step 0 shows Skip, no
    // Back, and Next; step 2 shows Back, no Skip, and Finish.
    if (step == AppStrings::Onboarding::permissionStep && !isAccessibilityTrusted)
        footer.primary = Primary::allowAccessibility;
    else if (step < of - 1)
        footer.primary = Primary::next;
    else
        footer.primary = Primary::finish;
    return footer;
}

QString OnboardingFooter::primaryTitle() const {
    switch (primary) {
        case Primary::allowAccessibility: return AppStrings::Onboarding::allowAccess;
        case Primary::next: return AppStrings::Onboarding::next;
        case Primary::finish: return AppStrings::Onboarding::finish;
    }
    // Reached only for a Primary value outside the three listed.
    return {};
}

}  // namespace Parvelle
