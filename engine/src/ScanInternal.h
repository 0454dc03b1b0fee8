#pragma once
// The scan as a walk that hands each hit to a callback, so that callers can
// build findings without an intermediate list.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ClassifierInternal.h"
#include "TableAccess.h"

namespace ParvelleEngine::Detail {

struct RawHit {
    std::int64_t index;
    std::int64_t line;
    std::int64_t col;
    char32_t cp;
    Verdict verdict;
};

template <class OnHit>
void scanEach(std::u32string_view cps, OnHit&& onHit) {
    Walk walk(cps);
    std::optional<char32_t> prevKept;
    std::int64_t line = 1;
    std::int64_t col = 1;
    const std::size_t n = cps.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t cp = cps[i];
        if (cannotBeFinding(cp)) {
            prevKept = cp;  // never glue: glue characters are always findings
        } else {
            if (const auto v = walk.classify(i, prevKept)) {
                onHit(RawHit{static_cast<std::int64_t>(i), line, col, cp, *v});
            }
            if (!TableAccess::inGlue(cp)) prevKept = cp;
        }
        if (cp == U'\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
}

Action actionFor(const Verdict& v, const FlagSet& enabled);
Finding toFinding(const RawHit& hit, const FlagSet& enabled);
// The findings of the list for these flags.
FindingList findings(std::u32string_view cps, const FlagSet& enabled);

}  // namespace ParvelleEngine::Detail
