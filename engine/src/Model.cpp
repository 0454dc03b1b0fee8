/*
 * Turns the engine's enums into fixed strings and back, and reads and writes the option switches
 * by name through one table of fields. It also defines equality and hashing for results, where
 * text fields compare by their NFC forms, so canonically equivalent strings match and hash alike.
 * The JSON code is written once as templates and used for both nlohmann::json and ordered_json.
 * Each reader builds a fresh value and assigns it only after every field has parsed, so a throw
 * leaves the target unchanged.
 */
#include "engine/Model.h"

#include <nlohmann/json.hpp>

#include "engine/Normalization.h"

namespace ParvelleEngine {

namespace {

// Position i holds the raw string of the Flag whose underlying value is i, so the order here must
// follow the enum's order. The same holds for the two tables below.
constexpr std::array<std::string_view, 10> flagRaw{
    "default", "-a", "-s", "-n", "--bidi", "--controls", "--pua", "--punct", "--confusables", "--gutters",
};
constexpr std::array<std::string_view, 12> kindRaw{
    "invisible", "bidi-override", "bidi-mark", "glue",   "format-control", "private-use",
    "space",     "line-break",    "control",   "punct",  "confusable",     "gutter",
};
constexpr std::array<std::string_view, 4> actionRaw{
    "removed", "replaced", "kept-load-bearing", "found-not-targeted",
};

// Does a linear scan for an exact byte match, with no case folding, and returns the index cast to
// the enum. For example, "-s" sits at index 2 and yields the Flag with value 2, while an unknown
// or empty string gives nullopt.
template <class E, std::size_t N>
std::optional<E> lookupRaw(const std::array<std::string_view, N>& raws, std::string_view raw) {
    for (std::size_t i = 0; i < N; ++i) {
        if (raws[i] == raw) return static_cast<E>(i);
    }
    return std::nullopt;
}

// The address of a switch by its field name, or null.
template <class Options>
auto* switchNamed(Options& o, std::string_view name) {
    using Ptr = decltype(&o.aggressive);
    // Listed in the same order as CleanOptions::optionKeys, because the loop pairs optionKeys[i]
    // with fields[i]. Reordering either list makes get and set reach the wrong switch.
    const std::array<Ptr, 13> fields{
        &o.aggressive, &o.spaces, &o.newlines, &o.bidi,    &o.controls, &o.pua,      &o.punct,
        &o.confusables, &o.nfc,   &o.nfkc,     &o.gutters, &o.trailing, &o.collapse,
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (CleanOptions::optionKeys[i] == name) return fields[i];
    }
    // A typed null keeps the deduced return type the same on both paths. Callers treat it as an
    // unknown name.
    return static_cast<Ptr>(nullptr);
}

// Two absent values are equal and one absent is unequal. Two present strings are compared
// canonically, not bytewise.
bool optionalEqual(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || canonicallyEqual(*a, *b);
}

// ---- JSON, written once for both object flavours.

template <class Json, class E>
void enumToJson(Json& j, E value) {
    j = std::string(rawValue(value));
}

template <class Json, class E>
void enumFromJson(const Json& j, E& value, const char* what) {
    const auto raw = j.template get<std::string>();
    const auto parsed = fromRawValue<E>(raw);
    if (!parsed) {
        // A value that is a string but not a raw value throws other_error 501, naming the string
        // and the type. A JSON value that is not a string has already thrown inside get.
        throw nlohmann::json::other_error::create(
            501, std::string("\"") + raw + "\" is not a raw value of " + what, &j);
    }
    value = *parsed;
}

template <class Json>
void optionsToJson(Json& j, const CleanOptions& o) {
    j = Json::object();
    // Writes every option key, nfc included, as a boolean. The JSON keys are therefore exactly the
    // optionKeys strings.
    for (auto key : CleanOptions::optionKeys) j[std::string(key)] = o.get(key);
}

template <class Json>
void optionsFromJson(const Json& j, CleanOptions& o) {
    CleanOptions read;
    for (auto key : CleanOptions::optionKeys) {
        // Each key is required, and at() throws when one is missing. Keys outside optionKeys are
        // ignored.
        read.set(key, j.at(std::string(key)).template get<bool>());
    }
    o = read;
}

template <class Json>
void findingToJson(Json& j, const Finding& f) {
    j = Json::object();
    j["index"] = f.index;
    j["line"] = f.line;
    j["col"] = f.col;
    j["cp"] = f.cp;
    j["name"] = f.name;
    j["kind"] = std::string(rawValue(f.kind));
    j["flag"] = std::string(rawValue(f.flag));
    j["action"] = std::string(rawValue(f.action));
    // The key is left out when there is no replacement, and findingFromJson accepts either a
    // missing key or null for that case.
    if (f.replacement) j["replacement"] = *f.replacement;
}

template <class Json>
void findingFromJson(const Json& j, Finding& f) {
    Finding read;
    // Every field except replacement is required. at() throws on a missing key and get throws on a
    // wrong type, before f is touched.
    read.index = j.at("index").template get<std::int64_t>();
    read.line = j.at("line").template get<std::int64_t>();
    read.col = j.at("col").template get<std::int64_t>();
    read.cp = j.at("cp").template get<std::uint32_t>();
    read.name = j.at("name").template get<std::string>();
    enumFromJson(j.at("kind"), read.kind, "Kind");
    enumFromJson(j.at("flag"), read.flag, "Flag");
    enumFromJson(j.at("action"), read.action, "Action");
    if (auto it = j.find("replacement"); it != j.end() && !it->is_null()) {
        read.replacement = it->template get<std::string>();
    }
    f = std::move(read);
}

template <class Json>
void summaryToJson(Json& j, const CleanSummary& s) {
    j = Json::object();
    j["removed"] = s.removed;
    j["replaced"] = s.replaced;
    j["keptLoadBearing"] = s.keptLoadBearing;
    j["foundNotTargeted"] = s.foundNotTargeted;
}

template <class Json>
void summaryFromJson(const Json& j, CleanSummary& s) {
    CleanSummary read;
    read.removed = j.at("removed").template get<std::int64_t>();
    read.replaced = j.at("replaced").template get<std::int64_t>();
    read.keptLoadBearing = j.at("keptLoadBearing").template get<std::int64_t>();
    read.foundNotTargeted = j.at("foundNotTargeted").template get<std::int64_t>();
    s = read;
}

template <class Json>
void resultToJson(Json& j, const CleanResult& r) {
    j = Json::object();
    j["text"] = r.text;
    Json findings = Json::array();
    for (const auto& f : r.findings) {
        Json item;
        findingToJson(item, f);
        findings.push_back(std::move(item));
    }
    j["findings"] = std::move(findings);
    Json summary;
    summaryToJson(summary, r.summary);
    j["summary"] = std::move(summary);
}

template <class Json>
void resultFromJson(const Json& j, CleanResult& r) {
    CleanResult read;
    read.text = j.at("text").template get<std::string>();
    const auto& findings = j.at("findings");
    // Checked explicitly because iterating an object would quietly walk its values as if they were
    // findings. This check throws type_error 302 instead.
    if (!findings.is_array()) {
        throw nlohmann::json::type_error::create(302, "\"findings\" must be an array", &findings);
    }
    for (const auto& item : findings) {
        Finding f;
        findingFromJson(item, f);
        read.findings.push_back(f);
    }
    summaryFromJson(j.at("summary"), read.summary);
    r = std::move(read);
}

// Mixes value into seed with the 64-bit golden-ratio constant and shifts. The result depends on
// call order, so each hash below combines its fields in a fixed sequence.
inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Hashes the NFC form, so two strings that canonicallyEqual accepts always get the same hash. This
// keeps the hash consistent with operator==.
std::size_t hashText(std::string_view s) {
    return std::hash<std::string>{}(nfc(std::string(s)));
}

}  // namespace

// Indexes the raw-string table by the enum's underlying value.
std::string_view rawValue(Flag flag) { return flagRaw[static_cast<std::size_t>(flag)]; }
std::string_view rawValue(Kind kind) { return kindRaw[static_cast<std::size_t>(kind)]; }
std::string_view rawValue(Action action) { return actionRaw[static_cast<std::size_t>(action)]; }

std::optional<Flag> flagFromRawValue(std::string_view raw) { return lookupRaw<Flag>(flagRaw, raw); }
std::optional<Kind> kindFromRawValue(std::string_view raw) { return lookupRaw<Kind>(kindRaw, raw); }
std::optional<Action> actionFromRawValue(std::string_view raw) {
    return lookupRaw<Action>(actionRaw, raw);
}

// Returns the contained flags in allFlags order, not in insertion order, and an empty set gives an
// empty vector.
std::vector<Flag> FlagSet::members() const {
    std::vector<Flag> out;
    for (Flag f : allFlags) {
        if (contains(f)) out.push_back(f);
    }
    return out;
}

// Turns every switch on through set, then switches nfc back off. nfkc stays on.
CleanOptions CleanOptions::max() {
    CleanOptions o;
    for (auto key : optionKeys) o.set(key, true);
    o.nfc = false;
    return o;
}

// An unknown name reads as false.
bool CleanOptions::get(std::string_view name) const {
    const bool* field = switchNamed(*this, name);
    return field != nullptr && *field;
}

// An unknown name is ignored, and nothing changes.
void CleanOptions::set(std::string_view name, bool value) {
    if (bool* field = switchNamed(*this, name)) *field = value;
}

// Byte-equal strings return true at once. Only strings that differ pay for normalising both sides.
bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return nfc(std::string(a)) == nfc(std::string(b));
}

// Positions, code point and enums must match exactly. name and replacement only need to be
// canonically equal.
bool Finding::operator==(const Finding& o) const {
    return index == o.index && line == o.line && col == o.col && cp == o.cp &&
           canonicallyEqual(name, o.name) && kind == o.kind && flag == o.flag && action == o.action &&
           optionalEqual(replacement, o.replacement);
}

// findings must have the same length and match element by element in order, using Finding's
// operator==.
bool CleanResult::operator==(const CleanResult& o) const {
    return canonicallyEqual(text, o.text) && findings == o.findings && summary == o.summary;
}

bool Classification::operator==(const Classification& o) const {
    return kind == o.kind && flag == o.flag && canonicallyEqual(replacement, o.replacement);
}

bool ScanHit::operator==(const ScanHit& o) const {
    return index == o.index && line == o.line && col == o.col && cp == o.cp && kind == o.kind &&
           flag == o.flag && canonicallyEqual(replacement, o.replacement);
}

// Counts one bucket per finding by its action, so the four counts add up to findings.size(). An
// empty span gives all zeros.
CleanSummary summarize(std::span<const Finding> findings) {
    CleanSummary s;
    for (const auto& f : findings) {
        switch (f.action) {
            case Action::removed: ++s.removed; break;
            case Action::replaced: ++s.replaced; break;
            case Action::keptLoadBearing: ++s.keptLoadBearing; break;
            case Action::foundNotTargeted: ++s.foundNotTargeted; break;
        }
    }
    return s;
}

// ---- JSON entry points

void to_json(nlohmann::json& j, Flag v) { enumToJson(j, v); }
// These overloads sit in the types' namespace so nlohmann finds them by argument-dependent lookup.
// Each reader passes its type's name for the error message.
void from_json(const nlohmann::json& j, Flag& v) { enumFromJson(j, v, "Flag"); }
void to_json(nlohmann::json& j, Kind v) { enumToJson(j, v); }
void from_json(const nlohmann::json& j, Kind& v) { enumFromJson(j, v, "Kind"); }
void to_json(nlohmann::json& j, Action v) { enumToJson(j, v); }
void from_json(const nlohmann::json& j, Action& v) { enumFromJson(j, v, "Action"); }
void to_json(nlohmann::json& j, const CleanOptions& v) { optionsToJson(j, v); }
void from_json(const nlohmann::json& j, CleanOptions& v) { optionsFromJson(j, v); }
void to_json(nlohmann::json& j, const Finding& v) { findingToJson(j, v); }
void from_json(const nlohmann::json& j, Finding& v) { findingFromJson(j, v); }
void to_json(nlohmann::json& j, const CleanSummary& v) { summaryToJson(j, v); }
void from_json(const nlohmann::json& j, CleanSummary& v) { summaryFromJson(j, v); }
void to_json(nlohmann::json& j, const CleanResult& v) { resultToJson(j, v); }
void from_json(const nlohmann::json& j, CleanResult& v) { resultFromJson(j, v); }

// ordered_json keeps insertion order, so the keys come out in the order the writer templates set
// them.
void to_json(nlohmann::ordered_json& j, Flag v) { enumToJson(j, v); }
void from_json(const nlohmann::ordered_json& j, Flag& v) { enumFromJson(j, v, "Flag"); }
void to_json(nlohmann::ordered_json& j, Kind v) { enumToJson(j, v); }
void from_json(const nlohmann::ordered_json& j, Kind& v) { enumFromJson(j, v, "Kind"); }
void to_json(nlohmann::ordered_json& j, Action v) { enumToJson(j, v); }
void from_json(const nlohmann::ordered_json& j, Action& v) { enumFromJson(j, v, "Action"); }
void to_json(nlohmann::ordered_json& j, const CleanOptions& v) { optionsToJson(j, v); }
void from_json(const nlohmann::ordered_json& j, CleanOptions& v) { optionsFromJson(j, v); }
void to_json(nlohmann::ordered_json& j, const Finding& v) { findingToJson(j, v); }
void from_json(const nlohmann::ordered_json& j, Finding& v) { findingFromJson(j, v); }
void to_json(nlohmann::ordered_json& j, const CleanSummary& v) { summaryToJson(j, v); }
void from_json(const nlohmann::ordered_json& j, CleanSummary& v) { summaryFromJson(j, v); }
void to_json(nlohmann::ordered_json& j, const CleanResult& v) { resultToJson(j, v); }
void from_json(const nlohmann::ordered_json& j, CleanResult& v) { resultFromJson(j, v); }

}  // namespace ParvelleEngine

namespace PE = ParvelleEngine;

// Walks optionKeys in order and mixes 1 or 0 for each switch. Two option sets with the same
// switches therefore hash alike.
std::size_t std::hash<PE::CleanOptions>::operator()(const PE::CleanOptions& v) const noexcept {
    std::size_t seed = 0;
    for (auto key : PE::CleanOptions::optionKeys) PE::hashCombine(seed, v.get(key) ? 1 : 0);
    return seed;
}

// Text fields go through hashText to agree with canonical equality. Enums are hashed through their
// raw strings.
std::size_t std::hash<PE::Finding>::operator()(const PE::Finding& v) const noexcept {
    std::size_t seed = 0;
    PE::hashCombine(seed, std::hash<std::int64_t>{}(v.index));
    PE::hashCombine(seed, std::hash<std::int64_t>{}(v.line));
    PE::hashCombine(seed, std::hash<std::int64_t>{}(v.col));
    PE::hashCombine(seed, std::hash<std::uint32_t>{}(v.cp));
    PE::hashCombine(seed, PE::hashText(v.name));
    PE::hashCombine(seed, std::hash<std::string_view>{}(PE::rawValue(v.kind)));
    PE::hashCombine(seed, std::hash<std::string_view>{}(PE::rawValue(v.flag)));
    PE::hashCombine(seed, std::hash<std::string_view>{}(PE::rawValue(v.action)));
    // An absent replacement mixes in a fixed constant, so the step is taken whether or not a
    // replacement exists.
    PE::hashCombine(seed, v.replacement ? PE::hashText(*v.replacement) : 0x5bd1e995);
    return seed;
}

std::size_t std::hash<PE::CleanSummary>::operator()(const PE::CleanSummary& v) const noexcept {
    std::size_t seed = 0;
    PE::hashCombine(seed, std::hash<std::int64_t>{}(v.removed));
    PE::hashCombine(seed, std::hash<std::int64_t>{}(v.replaced));
    PE::hashCombine(seed, std::hash<std::int64_t>{}(v.keptLoadBearing));
    PE::hashCombine(seed, std::hash<std::int64_t>{}(v.foundNotTargeted));
    return seed;
}

// Findings are mixed in order, so the same findings in another order usually hash differently,
// just as operator== treats them as different.
std::size_t std::hash<PE::CleanResult>::operator()(const PE::CleanResult& v) const noexcept {
    std::size_t seed = 0;
    PE::hashCombine(seed, PE::hashText(v.text));
    for (const auto& f : v.findings) PE::hashCombine(seed, std::hash<PE::Finding>{}(f));
    PE::hashCombine(seed, std::hash<PE::CleanSummary>{}(v.summary));
    return seed;
}

// Uses only the bit pattern, so two sets with the same members hash the same.
std::size_t std::hash<PE::FlagSet>::operator()(const PE::FlagSet& v) const noexcept {
    return std::hash<std::uint16_t>{}(v.bits());
}
