/*
 * Turns model pull progress into a ratio and builds each OllamaError's readable description once,
 * from its kind, status and text. The factories set status 0 for the two kinds that have no HTTP
 * status.
 */
#include "VoiceRuntime/OllamaTypes.h"

#include <charconv>

namespace VoiceRuntime {

// Not clamped: 150 of 100 gives 1.5. A total of 0 or below gives 0.
double OllamaPullProgress::fraction() const {
    if (total < 1) {
        return 0.0;
    }
    return static_cast<double>(completed) / static_cast<double>(total);
}

OllamaError::OllamaError(Kind kind, int status, std::string text)
    : kind_(kind), status_(status), text_(std::move(text)) {
    switch (kind_) {
    case Kind::http: {
        char digits[16] = {};
        // 16 bytes hold any int in decimal; status 404 with body x gives "...HTTP status 404: x".
        auto end = std::to_chars(digits, digits + sizeof digits, status_).ptr;
        description_ = "model server answered with HTTP status " + std::string(digits, end);
        if (!text_.empty()) {
            description_ += ": " + text_;
        }
        break;
    }
    case Kind::malformedResponse:
        description_ = "malformed answer from the model server: " + text_;
        break;
    case Kind::unreachable:
        description_ = "the model server could not be reached";
        break;
    }
}

OllamaError OllamaError::http(int status, std::string body) { return {Kind::http, status, std::move(body)}; }

OllamaError OllamaError::malformedResponse(std::string text) {
    return {Kind::malformedResponse, 0, std::move(text)};
}

OllamaError OllamaError::unreachable() { return {Kind::unreachable, 0, {}}; }

}  // namespace VoiceRuntime
