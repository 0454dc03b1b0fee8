#pragma once
// The value types of a rewrite that the coordinator and the Voice window read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VoiceRuntime {

// Which pass produced a candidate or a progress report.
enum class RewritePass { whole, blocks };

std::string_view rawValue(RewritePass pass);
// Only an exact match of "whole" or "blocks" builds a pass.
std::optional<RewritePass> rewritePassFromRaw(std::string_view raw);

// One report while a reply streams in.
struct RewriteProgress {
    // The share of the bar the whole pass uses when a block pass may follow.
    static constexpr double seedShare = 0.75;

    std::int64_t seedIndex = 0;  // whole pass: seed index; block pass: block index
    std::int64_t seedCount = 0;  // number of seeds, or of blocks
    std::int64_t seed = 0;
    std::int64_t wordsSoFar = 0;
    std::int64_t expectedWords = 0;
    std::string partial;
    RewritePass pass = RewritePass::whole;
    bool blockPassMayFollow = false;

    // The share of the current seed or block: at most 0.95 before its reply
    // is complete; 0 when nothing is expected.
    double withinSeed() const;
    // The whole bar: the whole pass fills 0 to 1, or 0 to 0.75 when a block
    // pass may follow; the block pass fills 0.75 to 1.
    double fraction() const;

    bool operator==(const RewriteProgress&) const = default;
};

}  // namespace VoiceRuntime
