#pragma once
// The rule behind the onboarding window's button bar: from the page, the
// number of pages and the trust, which of Back, "Skip for now" and the primary
// button appear, and what the primary button does.

#include <QString>

#include "Parvelle/Support/RawEnum.h"

namespace Parvelle {

struct OnboardingFooter {
    enum class Primary { allowAccessibility, next, finish };

    Primary primary = Primary::next;
    bool showsSkip = false;
    bool showsBack = false;

    static OnboardingFooter at(int step, int of, bool isAccessibilityTrusted);
    QString primaryTitle() const;

    bool operator==(const OnboardingFooter&) const = default;
};

template <> struct RawEnumTable<OnboardingFooter::Primary> {
    static constexpr std::array<std::pair<OnboardingFooter::Primary, std::string_view>, 3> cases{{
        {OnboardingFooter::Primary::allowAccessibility, "allowAccessibility"},
        {OnboardingFooter::Primary::next, "next"},
        {OnboardingFooter::Primary::finish, "finish"},
    }};
};

}  // namespace Parvelle
