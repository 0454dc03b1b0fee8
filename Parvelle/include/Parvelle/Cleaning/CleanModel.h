#pragma once
// Cleaning: the app side of a clean (model types, cleaners, the hotkey clean,
// clean-on-copy, clipboard snapshots, records and undo, prose habits).
//
// The application's own copy of the text engine's model: the cleaning switches,
// one found character, the counts per action and the outcome of one clean.
// Views, records, preferences and cleaners use these types, never the engine's.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Parvelle/Support/DecodingError.h"
#include "Parvelle/Support/InternedText.h"
#include "Parvelle/Support/RawEnum.h"

namespace Parvelle {

enum class Flag : std::uint8_t { default_, aggressive, spaces, newlines, bidi, controls, pua, punct, confusables, gutters };

enum class Kind : std::uint8_t {
    invisible, bidiOverride, bidiMark, glue, formatControl, privateUse,
    space, lineBreak, control, punct, confusable, gutter
};

enum class CleanAction : std::uint8_t { removed, replaced, keptLoadBearing, foundNotTargeted };

enum class CleanOptionKey {
    aggressive, spaces, newlines, bidi, controls, pua, punct, confusables, nfc, nfkc, gutters, trailing, collapse
};

template <> struct RawEnumTable<Flag> {
    static constexpr std::array<std::pair<Flag, std::string_view>, 10> cases{{
        {Flag::default_, "default"}, {Flag::aggressive, "-a"}, {Flag::spaces, "-s"}, {Flag::newlines, "-n"},
        {Flag::bidi, "--bidi"}, {Flag::controls, "--controls"}, {Flag::pua, "--pua"}, {Flag::punct, "--punct"},
        {Flag::confusables, "--confusables"}, {Flag::gutters, "--gutters"},
    }};
};

template <> struct RawEnumTable<Kind> {
    static constexpr std::array<std::pair<Kind, std::string_view>, 12> cases{{
        {Kind::invisible, "invisible"}, {Kind::bidiOverride, "bidi-override"}, {Kind::bidiMark, "bidi-mark"},
        {Kind::glue, "glue"}, {Kind::formatControl, "format-control"}, {Kind::privateUse, "private-use"},
        {Kind::space, "space"}, {Kind::lineBreak, "line-break"}, {Kind::control, "control"},
        {Kind::punct, "punct"}, {Kind::confusable, "confusable"}, {Kind::gutter, "gutter"},
    }};
};

template <> struct RawEnumTable<CleanAction> {
    static constexpr std::array<std::pair<CleanAction, std::string_view>, 4> cases{{
        {CleanAction::removed, "removed"}, {CleanAction::replaced, "replaced"},
        {CleanAction::keptLoadBearing, "kept-load-bearing"}, {CleanAction::foundNotTargeted, "found-not-targeted"},
    }};
};

template <> struct RawEnumTable<CleanOptionKey> {
    static constexpr std::array<std::pair<CleanOptionKey, std::string_view>, 13> cases{{
        {CleanOptionKey::aggressive, "aggressive"}, {CleanOptionKey::spaces, "spaces"},
        {CleanOptionKey::newlines, "newlines"}, {CleanOptionKey::bidi, "bidi"},
        {CleanOptionKey::controls, "controls"}, {CleanOptionKey::pua, "pua"}, {CleanOptionKey::punct, "punct"},
        {CleanOptionKey::confusables, "confusables"}, {CleanOptionKey::nfc, "nfc"}, {CleanOptionKey::nfkc, "nfkc"},
        {CleanOptionKey::gutters, "gutters"}, {CleanOptionKey::trailing, "trailing"},
        {CleanOptionKey::collapse, "collapse"},
    }};
};

// The flag a switch turns on; the four whole-text passes have none.
std::optional<Flag> flagOf(CleanOptionKey key);

struct CleanOptions {
    bool aggressive = false;
    bool spaces = false;
    bool newlines = false;
    bool bidi = false;
    bool controls = false;
    bool pua = false;
    bool punct = false;
    bool confusables = false;
    bool nfc = false;
    bool nfkc = false;
    bool gutters = false;
    bool trailing = false;
    bool collapse = false;

    static CleanOptions none();
    // Every switch on except nfc (nfkc supersedes it).
    static CleanOptions max();

    bool isDefault() const { return *this == none(); }
    // Always holds Flag::default_, plus the flag of every switch that is on.
    std::set<Flag> enabledFlags() const;

    bool& operator[](CleanOptionKey key);
    bool operator[](CleanOptionKey key) const;

    bool operator==(const CleanOptions&) const = default;

    // All thirteen keys, each a boolean.
    nlohmann::json toJson() const;
    // Absent or null keys read as off; a non-boolean value throws DecodingError.
    // Without a "gutters" key, gutters is on exactly when the other twelve
    // switches equal the maximum preset (options stored before the switch existed).
    static CleanOptions fromJson(const nlohmann::json& object);
};

struct Finding {
    std::int64_t index = 0;
    std::int64_t line = 0;
    std::int64_t col = 0;
    std::uint32_t cp = 0;
    // Name and replacement are held once for the process (a clean of a large
    // text repeats a few of them many times), so a finding copies without
    // allocating.
    InternedText name;
    Kind kind = Kind::invisible;
    Flag flag = Flag::default_;
    CleanAction action = CleanAction::removed;
    OptionalInternedText replacement;

    std::int64_t id() const { return index; }
    // "U+" and at least four upper-case hex digits: U+00A0, U+1F600.
    std::string codepointLabel() const;

    // Strings compare by canonical equivalence.
    bool operator==(const Finding& other) const;

    nlohmann::json toJson() const;
    static Finding fromJson(const nlohmann::json& object);
};

struct CleanSummary {
    std::int64_t removed = 0;
    std::int64_t replaced = 0;
    std::int64_t keptLoadBearing = 0;
    std::int64_t foundNotTargeted = 0;

    static CleanSummary counting(const std::vector<Finding>& findings);
    std::int64_t changed() const { return removed + replaced; }
    bool isEmpty() const { return removed == 0 && replaced == 0 && keptLoadBearing == 0 && foundNotTargeted == 0; }

    bool operator==(const CleanSummary&) const = default;

    nlohmann::json toJson() const;
    static CleanSummary fromJson(const nlohmann::json& object);
};

struct CleanResult {
    std::string text;
    std::vector<Finding> findings;
    CleanSummary summary;
    bool didChangeText = false;

    CleanResult() = default;
    CleanResult(std::string text, std::vector<Finding> findings, CleanSummary summary, bool didChangeText);
    // Summary counted from the findings; didChangeText from the exact bytes.
    static CleanResult fromOriginal(const std::string& original, std::string text, std::vector<Finding> findings);

    // True when the two texts differ in their UTF-8 bytes (a re-normalised text differs).
    static bool differs(const std::string& text, const std::string& original) { return text != original; }

    bool isUnchanged() const { return !didChangeText; }
    // The text changed although no finding was removed or replaced.
    bool adjustedFormattingOnly() const { return didChangeText && summary.changed() == 0; }

    // text by canonical equivalence, findings element by element, counts, didChangeText.
    bool operator==(const CleanResult& other) const;

    nlohmann::json toJson() const;
    static CleanResult fromJson(const nlohmann::json& object);
};

// Unicode canonical equivalence of two UTF-8 texts.
bool canonicallyEqual(const std::string& a, const std::string& b);

// "U+%04X".
std::string formatCodepoint(std::uint32_t cp);

}  // namespace Parvelle

template <>
struct std::hash<Parvelle::CleanOptions> {
    std::size_t operator()(const Parvelle::CleanOptions& o) const noexcept {
        std::size_t h = 0;
        for (Parvelle::CleanOptionKey key : Parvelle::allCases<Parvelle::CleanOptionKey>()) h = h * 31 + (o[key] ? 1 : 0);
        return h;
    }
};
