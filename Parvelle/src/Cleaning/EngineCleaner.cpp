#include "Parvelle/Cleaning/EngineCleaner.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"

namespace Parvelle {

namespace {

template <typename E>
E mapRaw(std::string_view raw, const char* what) {
    if (const auto value = fromRaw<E>(raw)) return *value;
    std::fprintf(stderr, "unmappable engine %s: %.*s\n", what, static_cast<int>(raw.size()), raw.data());
    std::abort();
}

}  // namespace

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

std::vector<Finding> EngineCleaner::find(const std::string& text) const {
    std::vector<Finding> out;
    for (const auto& finding : ParvelleEngine::find(text)) out.push_back(map(finding));
    return out;
}

CleanResult EngineCleaner::clean(const std::string& text, const CleanOptions& options) const {
    ParvelleEngine::CleanResult r = ParvelleEngine::clean(text, engineOptions(options));
    std::vector<Finding> findings;
    findings.reserve(r.findings.size());
    for (const auto& finding : r.findings) findings.push_back(map(finding));
    return CleanResult::fromOriginal(text, std::move(r.text), std::move(findings));
}

namespace TextCleanerFactory {
std::shared_ptr<TextCleaning> live() { return std::make_shared<EngineCleaner>(); }
}  // namespace TextCleanerFactory

}  // namespace Parvelle
