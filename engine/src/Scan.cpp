/*
 * Turns the hits that scanEach walks into results: scan() copies each into a ScanHit, while
 * Detail::findings() appends each directly to a FindingList. Detail::actionFor gives each hit its
 * action from the enabled flags. The public ScanHit overloads rebuild the Detail structures and
 * reuse the Detail functions.
 */
#include "engine/Scan.h"

#include "ScanInternal.h"
#include "engine/Classifier.h"
#include "engine/UnicodeData.h"

namespace ParvelleEngine {

namespace Detail {

Action actionFor(const Verdict& v, const FlagSet& enabled) {
    // With the hit's flag enabled, an empty replacement means the code point is removed; any other
    // replacement means it is replaced.
    if (enabled.contains(v.flag)) return v.replacement.empty() ? Action::removed : Action::replaced;
    // Reached only when the flag is off: glue under the aggressive flag and bidi marks under the
    // bidi flag are reported as kept because they are load-bearing.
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
    // Without a replacement, f.replacement keeps its default value.
    if (!hit.verdict.replacement.empty()) f.replacement = std::string(hit.verdict.replacement);
    return f;
}

FindingList findings(std::u32string_view cps, const FlagSet& enabled) {
    FindingList out;
    scanEach(cps, [&](const RawHit& hit) {
        out.appendFound(hit.index, hit.line, hit.col, hit.cp, hit.verdict.kind, hit.verdict.flag,
                        actionFor(hit.verdict, enabled));
    });
    return out;
}

}  // namespace Detail

const FlagSet& defaultEnabledFlags() {
    // Built on the first call; every caller gets the same set.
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

// Decodes the text to code points and uses the default flags.
FindingList find(std::string_view text) { return Detail::findings(toCodePoints(text), defaultEnabledFlags()); }

}  // namespace ParvelleEngine
