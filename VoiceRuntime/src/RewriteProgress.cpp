/*
 * Names the two rewrite passes by their raw strings and turns a rewrite's counters into one
 * overall progress fraction.
 */
#include "VoiceRuntime/RewriteProgress.h"

#include <algorithm>

namespace VoiceRuntime {

std::string_view rawValue(RewritePass pass) { return pass == RewritePass::whole ? "whole" : "blocks"; }

std::optional<RewritePass> rewritePassFromRaw(std::string_view raw) {
    if (raw == "whole") {
        return RewritePass::whole;
    }
    if (raw == "blocks") {
        return RewritePass::blocks;
    }
    return std::nullopt;
}

double RewriteProgress::withinSeed() const {
    if (expectedWords < 1) {
        return 0.0;
    }
    return std::min(static_cast<double>(wordsSoFar) / static_cast<double>(expectedWords), 0.95);
}

double RewriteProgress::fraction() const {
    if (seedCount < 1) {
        return pass == RewritePass::blocks ? seedShare : 0.0;
    }
    const double base = (withinSeed() + static_cast<double>(seedIndex)) / static_cast<double>(seedCount);
    if (pass == RewritePass::blocks) {
        return seedShare + (1.0 - seedShare) * base;
    }
    return blockPassMayFollow ? seedShare * base : base;
}

}  // namespace VoiceRuntime
