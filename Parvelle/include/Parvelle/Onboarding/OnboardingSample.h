#pragma once
// The sample sentence of the whole onboarding: it looks ordinary but hides a
// zero-width space after "recipe", a no-break space between "carry" and "a",
// and a word joiner before the full stop; the em dash shows.

#include <string_view>

namespace Parvelle::OnboardingSample {

// 70 code points, 77 bytes of UTF-8.
inline constexpr std::string_view text =
    "The apple crumble recipe\u200B is ready \u2014 it may carry\u00A0a few hidden marks\u2060.";

}  // namespace Parvelle::OnboardingSample
