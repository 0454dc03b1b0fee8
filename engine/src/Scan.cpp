#include "engine/Scan.h"

#include "ScanInternal.h"
#include "engine/Classifier.h"
#include "engine/UnicodeData.h"

namespace ParvelleEngine {

namespace Detail {

Action actionFor(const Verdict& v, const FlagSet& enabled) {
    if (enabled.contains(v.flag)) return v.replacement.empty() ? Action::removed : Action::replaced;
    if ((v.kind == Kind::glue && v.flag == Flag::aggressive) ||
        (v.kind == Kind::bidiMark && v.flag == Flag::bidi)) {
        return Action::keptLoadBearing;
    }
    return Action::foundNotTargeted;
}

Finding toFinding(const RawHit& hit, const FlagSet& enabled) {
    Finding f;
    f.index = hit.index;
    f.line = hit.line;
    f.col = hit.col;
    f.cp = static_cast<std::uint32_t>(hit.cp);
    f.name = nameOf(hit.cp);
    f.kind = hit.verdict.kind;
    f.flag = hit.verdict.flag;
    f.action = actionFor(hit.verdict, enabled);
    if (!hit.verdict.replacement.empty()) f.replacement = std::string(hit.verdict.replacement);
    return f;
}

std::size_t possibleFindings(std::u32string_view cps) {
    std::size_t n = 0;
    for (char32_t cp : cps) n += cannotBeFinding(cp) ? 0 : 1;
    return n;
}

std::vector<Finding> findings(std::u32string_view cps, const FlagSet& enabled, std::size_t bound) {
    // A text dense with findings makes a large list; growing it step by step
    // would copy it and touch about twice the memory. So the list is reserved
    // up front: for every character that could be a finding when there are
    // few of those, else for the exact count (one more walk).
    std::vector<Finding> out;
    if (bound == 0) return out;
    if (bound > 4096) {
        bound = 0;
        scanEach(cps, [&](const RawHit&) { ++bound; });
    }
    out.reserve(bound);
    scanEach(cps, [&](const RawHit& hit) { out.push_back(toFinding(hit, enabled)); });
    return out;
}

}  // namespace Detail

const FlagSet& defaultEnabledFlags() {
    static const FlagSet flags{Flag::default_};
    return flags;
}

std::vector<ScanHit> scan(std::u32string_view cps) {
    std::vector<ScanHit> hits;
    Detail::scanEach(cps, [&](const Detail::RawHit& h) {
        hits.push_back(ScanHit{h.index, h.line, h.col, static_cast<std::uint32_t>(h.cp), h.verdict.kind,
                               h.verdict.flag, std::string(h.verdict.replacement)});
    });
    return hits;
}

Action actionFor(const ScanHit& hit, const FlagSet& enabled) {
    return Detail::actionFor(Detail::Verdict{hit.kind, hit.flag, hit.replacement}, enabled);
}

Finding toFinding(const ScanHit& hit, const FlagSet& enabled) {
    return Detail::toFinding(
        Detail::RawHit{hit.index, hit.line, hit.col, static_cast<char32_t>(hit.cp),
                       Detail::Verdict{hit.kind, hit.flag, hit.replacement}},
        enabled);
}

std::vector<Finding> find(std::string_view text) {
    const auto cps = toCodePoints(text);
    return Detail::findings(cps, defaultEnabledFlags(), Detail::possibleFindings(cps));
}

}  // namespace ParvelleEngine
