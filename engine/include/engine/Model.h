#pragma once
// The text engine's value model: flags, kinds and actions with their raw
// strings, the thirteen clean switches, findings, counts and results.
// All are plain values. The raw strings and case orders are a contract with
// the application and with stored files: never reorder or rename them.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Finding.h"
#include "engine/FindingList.h"

namespace ParvelleEngine {

// ---------------------------------------------------------------------------
// A set of flags (ten possible members), held as a bit mask.
class FlagSet {
public:
    constexpr FlagSet() = default;
    constexpr FlagSet(std::initializer_list<Flag> flags) {
        for (Flag f : flags) insert(f);
    }

    constexpr bool contains(Flag f) const { return (bits_ & bit(f)) != 0; }
    constexpr void insert(Flag f) { bits_ = static_cast<std::uint16_t>(bits_ | bit(f)); }
    constexpr void erase(Flag f) { bits_ = static_cast<std::uint16_t>(bits_ & ~bit(f)); }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr std::uint16_t bits() const { return bits_; }
    constexpr std::size_t size() const {
        std::size_t n = 0;
        for (Flag f : allFlags) n += contains(f) ? 1 : 0;
        return n;
    }
    // The members in case order.
    std::vector<Flag> members() const;

    constexpr bool operator==(const FlagSet&) const = default;

private:
    static constexpr std::uint16_t bit(Flag f) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(f));
    }
    std::uint16_t bits_ = 0;
};

// ---------------------------------------------------------------------------
// The thirteen clean switches, in the order of `optionKeys`.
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

    static constexpr std::array<std::string_view, 13> optionKeys{
        "aggressive", "spaces", "newlines", "bidi",    "controls", "pua",      "punct",
        "confusables", "nfc",   "nfkc",     "gutters", "trailing", "collapse",
    };

    // All switches off.
    static CleanOptions none() { return {}; }
    // Every switch on except `nfc` (`nfkc` is on and wins anyway).
    static CleanOptions max();

    // The switch with this exact field name; any other name reads as false.
    bool get(std::string_view name) const;
    // Sets the switch with this exact field name; any other name changes nothing.
    void set(std::string_view name, bool value);

    // options["nfc"] reads a switch; options["nfc"] = true writes it.
    class Ref {
    public:
        Ref(CleanOptions& options, std::string_view name) : options_(options), name_(name) {}
        operator bool() const { return options_.get(name_); }
        Ref& operator=(bool value) {
            options_.set(name_, value);
            return *this;
        }

    private:
        CleanOptions& options_;
        std::string_view name_;
    };
    bool operator[](std::string_view name) const { return get(name); }
    Ref operator[](std::string_view name) { return Ref(*this, name); }

    bool operator==(const CleanOptions&) const = default;
};

// The outcome of one clean.
struct CleanResult {
    std::string text;
    FindingList findings;  // by ascending index
    CleanSummary summary;

    bool operator==(const CleanResult& other) const;
};

// What the classifier says about one character. An empty replacement means
// the character is removed.
struct Classification {
    Kind kind = Kind::invisible;
    Flag flag = Flag::default_;
    std::string replacement;

    bool operator==(const Classification& other) const;
};

// One classified character with its position in the scanned text.
struct ScanHit {
    std::int64_t index = 0;
    std::int64_t line = 1;
    std::int64_t col = 1;
    std::uint32_t cp = 0;
    Kind kind = Kind::invisible;
    Flag flag = Flag::default_;
    std::string replacement;

    bool operator==(const ScanHit& other) const;
};

// Counts the findings per action, each exactly once.
CleanSummary summarize(std::span<const Finding> findings);

// Strings compare by canonical equivalence (the same text in NFC).
bool canonicallyEqual(std::string_view a, std::string_view b);

// ---------------------------------------------------------------------------
// JSON coding. Keys are the field names; enums are written as raw strings.
// Reading fails (nlohmann::json::exception) on a missing required key, a
// value of the wrong type or a string that is no raw value.
void to_json(nlohmann::json& j, Flag value);
void from_json(const nlohmann::json& j, Flag& value);
void to_json(nlohmann::json& j, Kind value);
void from_json(const nlohmann::json& j, Kind& value);
void to_json(nlohmann::json& j, Action value);
void from_json(const nlohmann::json& j, Action& value);
void to_json(nlohmann::json& j, const CleanOptions& value);
void from_json(const nlohmann::json& j, CleanOptions& value);
void to_json(nlohmann::json& j, const Finding& value);
void from_json(const nlohmann::json& j, Finding& value);
void to_json(nlohmann::json& j, const CleanSummary& value);
void from_json(const nlohmann::json& j, CleanSummary& value);
void to_json(nlohmann::json& j, const CleanResult& value);
void from_json(const nlohmann::json& j, CleanResult& value);

// The same for nlohmann::ordered_json (keys then stay in field order).
void to_json(nlohmann::ordered_json& j, Flag value);
void from_json(const nlohmann::ordered_json& j, Flag& value);
void to_json(nlohmann::ordered_json& j, Kind value);
void from_json(const nlohmann::ordered_json& j, Kind& value);
void to_json(nlohmann::ordered_json& j, Action value);
void from_json(const nlohmann::ordered_json& j, Action& value);
void to_json(nlohmann::ordered_json& j, const CleanOptions& value);
void from_json(const nlohmann::ordered_json& j, CleanOptions& value);
void to_json(nlohmann::ordered_json& j, const Finding& value);
void from_json(const nlohmann::ordered_json& j, Finding& value);
void to_json(nlohmann::ordered_json& j, const CleanSummary& value);
void from_json(const nlohmann::ordered_json& j, CleanSummary& value);
void to_json(nlohmann::ordered_json& j, const CleanResult& value);
void from_json(const nlohmann::ordered_json& j, CleanResult& value);

}  // namespace ParvelleEngine

// Hashing feeds every field in field order (strings in NFC, enums by raw string).
template <>
struct std::hash<ParvelleEngine::CleanOptions> {
    std::size_t operator()(const ParvelleEngine::CleanOptions& v) const noexcept;
};
template <>
struct std::hash<ParvelleEngine::Finding> {
    std::size_t operator()(const ParvelleEngine::Finding& v) const noexcept;
};
template <>
struct std::hash<ParvelleEngine::CleanSummary> {
    std::size_t operator()(const ParvelleEngine::CleanSummary& v) const noexcept;
};
template <>
struct std::hash<ParvelleEngine::CleanResult> {
    std::size_t operator()(const ParvelleEngine::CleanResult& v) const noexcept;
};
template <>
struct std::hash<ParvelleEngine::FlagSet> {
    std::size_t operator()(const ParvelleEngine::FlagSet& v) const noexcept;
};
