/*
 * Holds the app's preferences and turns them to and from JSON. toJson writes every field under its
 * own key. fromJson starts from a default Preferences and overwrites only the keys that are
 * present, so an empty object gives the defaults. The voice pronoun is stored as a raw string and
 * mapped to the enum only when read.
 */
#include "Parvelle/Preferences/Preferences.h"

#include <algorithm>

#include "Support/JsonRead.h"

namespace Parvelle {

// A new list is built on each call; nothing here adds it to disabledBundleIdentifiers.
std::vector<std::string> Preferences::suggestedDisabledBundleIdentifiers() {
    return {"Gnome-terminal", "konsole", "XTerm", "Alacritty", "kitty",
            "KeePassXC",      "1Password", "Bitwarden", "Seahorse"};
}

// A missing identifier is never disabled; otherwise the match is an exact, case-sensitive string
// comparison against the stored list.
bool Preferences::isDisabled(const std::optional<std::string>& bundleIdentifier) const {
    if (!bundleIdentifier) return false;
    return std::find(disabledBundleIdentifiers.begin(), disabledBundleIdentifiers.end(), *bundleIdentifier) !=
           disabledBundleIdentifiers.end();
}

VoicePronoun Preferences::voicePronounValue() const {
    if (voicePronoun == "he") return VoicePronoun::he;
    if (voicePronoun == "she") return VoicePronoun::she;
    // Any other stored text, such as "He" or an empty string, reads as they.
    return VoicePronoun::they;
}

// Writes the enum's raw text, so a value set here reads back as the same enum through
// voicePronounValue.
void Preferences::setVoicePronounValue(VoicePronoun pronoun) { voicePronoun = std::string(rawValue(pronoun)); }

void Preferences::setOnboardingProgress(const OnboardingProgress& progress) {
    onboardingStep = progress.step;
    hasCompletedOnboarding = progress.isComplete;
}

nlohmann::json Preferences::toJson() const {
    return {
        {"options", options.toJson()},
        {"cleanOnCopyEnabled", cleanOnCopyEnabled},
        {"launchAtLogin", launchAtLogin},
        {"disabledBundleIdentifiers", disabledBundleIdentifiers},
        {"hasCompletedOnboarding", hasCompletedOnboarding},
        {"onboardingStep", onboardingStep},
        {"hasSeenDegradedModeNotice", hasSeenDegradedModeNotice},
        {"hasDeclinedRelocation", hasDeclinedRelocation},
        {"voicePronoun", voicePronoun},
    };
}

// Anything but a JSON object throws DecodingError; the typed readers get the key's name to use for
// their own failures.
Preferences Preferences::fromJson(const nlohmann::json& object) {
    using namespace JsonRead;
    if (!object.is_object()) throw DecodingError("preferences is not an object");
    Preferences p;
    if (auto v = member(object, "options")) p.options = CleanOptions::fromJson(*v);
    if (auto v = member(object, "cleanOnCopyEnabled")) p.cleanOnCopyEnabled = boolean(*v, "cleanOnCopyEnabled");
    if (auto v = member(object, "launchAtLogin")) p.launchAtLogin = boolean(*v, "launchAtLogin");
    if (auto v = member(object, "disabledBundleIdentifiers")) {
        if (!v->is_array()) throw DecodingError("disabledBundleIdentifiers is not an array");
        // The stored array replaces the default list rather than adding to it, so a stored empty
        // array leaves no app disabled.
        p.disabledBundleIdentifiers.clear();
        for (const nlohmann::json& item : *v) p.disabledBundleIdentifiers.push_back(string(item, "disabledBundleIdentifiers"));
    }
    if (auto v = member(object, "hasCompletedOnboarding"))
        p.hasCompletedOnboarding = boolean(*v, "hasCompletedOnboarding");
    // A step outside the onboarding's would open a page that does not exist.
    if (auto v = member(object, "onboardingStep"))
        p.onboardingStep = OnboardingProgress::clampedStep(integer(*v, "onboardingStep"));
    if (auto v = member(object, "hasSeenDegradedModeNotice"))
        p.hasSeenDegradedModeNotice = boolean(*v, "hasSeenDegradedModeNotice");
    if (auto v = member(object, "hasDeclinedRelocation"))
        p.hasDeclinedRelocation = boolean(*v, "hasDeclinedRelocation");
    // The string is kept even if it is not a known pronoun; voicePronounValue then reads it as
    // they.
    if (auto v = member(object, "voicePronoun")) p.voicePronoun = string(*v, "voicePronoun");
    return p;
}

}  // namespace Parvelle
