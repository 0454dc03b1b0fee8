#pragma once
// Preferences: the settings record, its store (with the mirror file) and the
// folders the app keeps its files in.
//
// Everything the user can set and the application remembers between launches.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Onboarding/OnboardingProgress.h"
#include "Parvelle/Voice/VoicePronoun.h"

namespace Parvelle {

struct Preferences {
    CleanOptions options = CleanOptions::none();
    bool cleanOnCopyEnabled = false;
    bool launchAtLogin = false;
    std::vector<std::string> disabledBundleIdentifiers = suggestedDisabledBundleIdentifiers();
    bool hasCompletedOnboarding = false;
    std::int64_t onboardingStep = 0;
    bool hasSeenDegradedModeNotice = false;
    bool hasDeclinedRelocation = false;
    std::string voicePronoun = "they";

    // Applications in which the hotkey clean refuses to act unless the user says
    // otherwise: terminals (a synthesised Ctrl+C interrupts them) and password managers.
    static std::vector<std::string> suggestedDisabledBundleIdentifiers();

    // No identifier is never disabled.
    bool isDisabled(const std::optional<std::string>& bundleIdentifier) const;

    // "he" and "she" read as themselves, any other text as they.
    VoicePronoun voicePronounValue() const;
    void setVoicePronounValue(VoicePronoun pronoun);

    OnboardingProgress onboardingProgress() const { return {onboardingStep, hasCompletedOnboarding}; }
    void setOnboardingProgress(const OnboardingProgress& progress);

    bool operator==(const Preferences&) const = default;

    // All nine keys.
    nlohmann::json toJson() const;
    // A missing or null key takes its default; unknown keys are ignored; a value
    // of the wrong type throws DecodingError. The onboarding step is clamped
    // to the onboarding's steps.
    static Preferences fromJson(const nlohmann::json& object);
};

}  // namespace Parvelle
