#pragma once
// The kinds of what the text engine finds, and one finding: a flag, a kind and
// an action with their raw strings, the finding record and the counts per
// action. Plain values. The raw strings and case orders are a contract with the
// application and with stored files: never reorder or rename them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ParvelleEngine {

// ---------------------------------------------------------------------------
// Flag: the flag that governs a found character. `default_` is always enabled.
enum class Flag : std::uint8_t {
    default_,
    aggressive,
    spaces,
    newlines,
    bidi,
    controls,
    pua,
    punct,
    confusables,
    gutters,
};

// Kind: the class of a found character.
enum class Kind : std::uint8_t {
    invisible,
    bidiOverride,
    bidiMark,
    glue,
    formatControl,
    privateUse,
    space,
    lineBreak,
    control,
    punct,
    confusable,
    gutter,
};

// Action: what a clean did (or would do) with a found character.
enum class Action : std::uint8_t {
    removed,
    replaced,
    keptLoadBearing,
    foundNotTargeted,
};

inline constexpr std::array<Flag, 10> allFlags{
    Flag::default_, Flag::aggressive, Flag::spaces,   Flag::newlines,    Flag::bidi,
    Flag::controls, Flag::pua,        Flag::punct,    Flag::confusables, Flag::gutters,
};
inline constexpr std::array<Kind, 12> allKinds{
    Kind::invisible, Kind::bidiOverride, Kind::bidiMark,  Kind::glue,
    Kind::formatControl, Kind::privateUse, Kind::space,   Kind::lineBreak,
    Kind::control,   Kind::punct,        Kind::confusable, Kind::gutter,
};
inline constexpr std::array<Action, 4> allActions{
    Action::removed, Action::replaced, Action::keptLoadBearing, Action::foundNotTargeted,
};

// Raw strings ("--bidi", "bidi-override", "kept-load-bearing", ...).
std::string_view rawValue(Flag flag);
std::string_view rawValue(Kind kind);
std::string_view rawValue(Action action);

// Exact, case-sensitive match of a raw string; anything else gives no value.
std::optional<Flag> flagFromRawValue(std::string_view raw);
std::optional<Kind> kindFromRawValue(std::string_view raw);
std::optional<Action> actionFromRawValue(std::string_view raw);

// Generic forms of the above: allCases<Flag>(), fromRawValue<Kind>("glue").
template <class E>
std::span<const E> allCases();
template <>
inline std::span<const Flag> allCases<Flag>() { return allFlags; }
template <>
inline std::span<const Kind> allCases<Kind>() { return allKinds; }
template <>
inline std::span<const Action> allCases<Action>() { return allActions; }

template <class E>
std::optional<E> fromRawValue(std::string_view raw);
template <>
inline std::optional<Flag> fromRawValue<Flag>(std::string_view raw) { return flagFromRawValue(raw); }
template <>
inline std::optional<Kind> fromRawValue<Kind>(std::string_view raw) { return kindFromRawValue(raw); }
template <>
inline std::optional<Action> fromRawValue<Action>(std::string_view raw) { return actionFromRawValue(raw); }

// ---------------------------------------------------------------------------
// One found scalar of an input text.
struct Finding {
    std::int64_t index = 0;  // in scalars from 0
    std::int64_t line = 1;   // from 1; only LF starts a line
    std::int64_t col = 1;    // in scalars from 1; LF belongs to the line it ends
    std::uint32_t cp = 0;
    std::string name;
    Kind kind = Kind::invisible;
    Flag flag = Flag::default_;
    Action action = Action::removed;
    std::optional<std::string> replacement;  // absent when the character is simply removed

    bool operator==(const Finding& other) const;
};

// The number of findings per action.
struct CleanSummary {
    std::int64_t removed = 0;
    std::int64_t replaced = 0;
    std::int64_t keptLoadBearing = 0;
    std::int64_t foundNotTargeted = 0;

    bool operator==(const CleanSummary&) const = default;
};

}  // namespace ParvelleEngine
