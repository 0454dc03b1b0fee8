#include "engine/Scan.h"

#include "ClassifierInternal.h"
#include "TableAccess.h"
#include "engine/Classifier.h"
#include "engine/UnicodeData.h"

namespace ParvelleEngine {

const FlagSet& defaultEnabledFlags() {
    static const FlagSet flags{Flag::default_};
    return flags;
}

std::vector<ScanHit> scan(std::u32string_view cps) {
    std::vector<ScanHit> hits;
    Detail::Walk walk(cps);
    std::optional<char32_t> prevKept;
    std::int64_t line = 1;
    std::int64_t col = 1;
    const std::size_t n = cps.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t cp = cps[i];
        if (!Detail::cannotBeFinding(cp)) {
            if (const auto v = walk.classify(i, prevKept)) {
                hits.push_back(ScanHit{static_cast<std::int64_t>(i), line, col, static_cast<std::uint32_t>(cp),
                                       v->kind, v->flag, std::string(v->replacement)});
            }
            if (!TableAccess::inGlue(cp)) prevKept = cp;
        } else {
            // Glue characters are always findings, so this one is kept.
            prevKept = cp;
        }
        if (cp == U'\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return hits;
}

Action actionFor(const ScanHit& hit, const FlagSet& enabled) {
    if (enabled.contains(hit.flag)) {
        return hit.replacement.empty() ? Action::removed : Action::replaced;
    }
    if ((hit.kind == Kind::glue && hit.flag == Flag::aggressive) ||
        (hit.kind == Kind::bidiMark && hit.flag == Flag::bidi)) {
        return Action::keptLoadBearing;
    }
    return Action::foundNotTargeted;
}

Finding toFinding(const ScanHit& hit, const FlagSet& enabled) {
    Finding f;
    f.index = hit.index;
    f.line = hit.line;
    f.col = hit.col;
    f.cp = hit.cp;
    f.name = nameOf(static_cast<char32_t>(hit.cp));
    f.kind = hit.kind;
    f.flag = hit.flag;
    f.action = actionFor(hit, enabled);
    if (!hit.replacement.empty()) f.replacement = hit.replacement;
    return f;
}

std::vector<Finding> find(std::string_view text) {
    const auto cps = toCodePoints(text);
    const auto hits = scan(cps);
    std::vector<Finding> findings;
    findings.reserve(hits.size());
    for (const auto& hit : hits) findings.push_back(toFinding(hit, defaultEnabledFlags()));
    return findings;
}

}  // namespace ParvelleEngine
