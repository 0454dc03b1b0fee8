#include "VoiceRuntime/PullProgressTotal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VoiceRuntime {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) { return a > kMax - b ? kMax : a + b; }

}  // namespace

OllamaPullProgress PullProgressTotal::add(const OllamaPullProgress& report) {
    // A line with counts but no digest counts as one layer of its own.
    if (!report.digest.empty() || report.completed > 0 || report.total > 0) {
        Layer& layer = layers_[report.digest];
        layer.total = std::max<std::int64_t>(0, report.total);
        layer.completed = std::clamp<std::int64_t>(report.completed, 0, layer.total > 0 ? layer.total : kMax);
    }
    OllamaPullProgress whole;
    whole.status = report.status;
    for (const auto& [digest, layer] : layers_) {
        whole.completed = saturatingAdd(whole.completed, layer.completed);
        whole.total = saturatingAdd(whole.total, layer.total);
    }
    if (whole.total < 1) return whole;
    const double fraction = static_cast<double>(whole.completed) / static_cast<double>(whole.total);
    if (fraction < shown_) {
        // A layer that is new has added to the total: the bytes already shown
        // stay shown, as a share of the new total.
        const double held = std::ceil(shown_ * static_cast<double>(whole.total));
        whole.completed = held >= static_cast<double>(whole.total) ? whole.total : static_cast<std::int64_t>(held);
    }
    shown_ = std::max(shown_, std::min(1.0, static_cast<double>(whole.completed) / static_cast<double>(whole.total)));
    return whole;
}

}  // namespace VoiceRuntime
