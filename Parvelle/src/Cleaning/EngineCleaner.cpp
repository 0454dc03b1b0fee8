/*
 * Adapts the native cleaning engine to the app's cleaner interface. Options are copied field by
 * field into the engine's form, and the engine's text and findings come back. Each finding's
 * engine enumerations are converted to the app's through their raw strings. map converts a single
 * finding directly, while mapAll converts a whole list using per-call caches for enumeration
 * values, names and replacement strings. find and clean both pass their engine results through
 * mapAll, and clean hands the original text, the engine's output and those findings to
 * CleanResult::fromOriginal. live is the factory entry that yields this cleaner.
 */
#include "Parvelle/Cleaning/EngineCleaner.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "common/Memory.h"
#include "engine/Engine.h"

namespace Parvelle {

namespace {

// Looks the engine's raw string up as the app enumeration E. A raw value with no app counterpart
// is printed to stderr with the given label and ends the process, so the two enumerations must
// stay in step.
template <typename E>
E mapRaw(std::string_view raw, const char* what) {
    if (const auto value = fromRaw<E>(raw)) return *value;
    std::fprintf(stderr, "unmappable engine %s: %.*s\n", what, static_cast<int>(raw.size()), raw.data());
    std::abort();
}

// The app's value of each engine value met so far, converted by raw string
// the first time (the engine's enumerations are small, one byte each).
template <typename E, typename EngineE>
class RawCache {
public:
    E operator()(EngineE value, const char* what) {
        // Indexes by the engine value's numeric cast. An empty slot means this value has not been
        // converted yet during this cache's lifetime.
        auto& slot = m_values[static_cast<std::size_t>(value)];
        if (!slot) slot = mapRaw<E>(ParvelleEngine::rawValue(value), what);
        return *slot;
    }

private:
    std::array<std::optional<E>, 256> m_values;
};

}  // namespace

// Every flag is copied one to one, so a switch added to one options type has to be added here too.
ParvelleEngine::CleanOptions EngineCleaner::engineOptions(const CleanOptions& o) {
    ParvelleEngine::CleanOptions e;
    e.aggressive = o.aggressive;
    e.spaces = o.spaces;
    e.newlines = o.newlines;
    e.bidi = o.bidi;
    e.controls = o.controls;
    e.pua = o.pua;
    e.punct = o.punct;
    e.confusables = o.confusables;
    e.nfc = o.nfc;
    e.nfkc = o.nfkc;
    e.gutters = o.gutters;
    e.trailing = o.trailing;
    e.collapse = o.collapse;
    return e;
}

Finding EngineCleaner::map(const ParvelleEngine::Finding& f) {
    Finding out;
    out.kind = mapRaw<Kind>(ParvelleEngine::rawValue(f.kind), "kind");
    out.flag = mapRaw<Flag>(ParvelleEngine::rawValue(f.flag), "flag");
    out.action = mapRaw<CleanAction>(ParvelleEngine::rawValue(f.action), "action");
    out.index = f.index;
    out.line = f.line;
    out.col = f.col;
    out.cp = f.cp;
    out.name = f.name;
    out.replacement = f.replacement;
    return out;
}

// The caches live only for one call, so conversions are shared across the findings of one list but
// not between calls.
std::vector<Finding> EngineCleaner::mapAll(const ParvelleEngine::FindingList& findings) {
    RawCache<Kind, ParvelleEngine::Kind> kinds;
    RawCache<Flag, ParvelleEngine::Flag> flags;
    RawCache<CleanAction, ParvelleEngine::Action> actions;
    // A large text repeats a few names and replacements: intern each once.
    std::unordered_map<std::uint32_t, InternedText> names;
    std::unordered_map<std::string_view, OptionalInternedText> replacements;
    std::vector<Finding> out;
    out.reserve(findings.size());
    Common::adviseHugePages(out);
    for (const auto& f : findings) {
        Finding& m = out.emplace_back();
        m.kind = kinds(f.kind, "kind");
        m.flag = flags(f.flag, "flag");
        m.action = actions(f.action, "action");
        m.index = f.index;
        m.line = f.line;
        m.col = f.col;
        m.cp = f.cp;
        auto name = names.find(f.cp);
        // The cache keeps the last name seen for each code point. A different name for the same
        // code point replaces the entry, so every finding gets its own name.
        if (name == names.end() || name->second != f.name) name = names.insert_or_assign(f.cp, InternedText(f.name)).first;
        m.name = name->second;
        if (f.replacement) {
            auto replacement = replacements.find(*f.replacement);
            if (replacement == replacements.end()) {
                // The map key is taken from the interned copy, not from the engine finding's
                // replacement.
                const OptionalInternedText interned(*f.replacement);
                replacement = replacements.emplace(*interned, interned).first;
            }
            m.replacement = replacement->second;
        }
    }
    return out;
}

std::vector<Finding> EngineCleaner::find(const std::string& text) const { return mapAll(ParvelleEngine::find(text)); }

CleanResult EngineCleaner::clean(const std::string& text, const CleanOptions& options) const {
    ParvelleEngine::CleanResult r = ParvelleEngine::clean(text, engineOptions(options));
    return CleanResult::fromOriginal(text, std::move(r.text), mapAll(r.findings));
}

namespace TextCleanerFactory {
std::shared_ptr<TextCleaning> live() { return std::make_shared<EngineCleaner>(); }
}  // namespace TextCleanerFactory

}  // namespace Parvelle
