#pragma once
// The accumulator of one streamed chat: turns the lines of the body into
// token events and, at the end, into the whole reply.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoiceRuntime/OllamaTypes.h"

namespace VoiceRuntime {

class ChatStream {
public:
    explicit ChatStream(std::string model);

    // Reads one line of a streamed chat body; calls `yield` with a token event
    // when the line carries text. Lines that are empty or not a JSON object
    // are ignored. Never throws on input.
    void absorb(std::string_view line, const std::function<void(OllamaChatEvent)>& yield);
    // Forgets everything received; the model name stays.
    void reset();
    OllamaChatReply reply(bool thinkKeyRejected) const;

    const std::vector<std::string>& pieces() const { return pieces_; }
    const std::string& model() const { return model_; }
    const std::optional<std::string>& doneReason() const { return doneReason_; }
    std::int64_t evalCount() const { return evalCount_; }
    std::int64_t promptEvalCount() const { return promptEvalCount_; }
    const std::optional<OllamaError>& failure() const { return failure_; }

private:
    std::vector<std::string> pieces_;
    std::string model_;
    std::optional<std::string> doneReason_;
    std::int64_t evalCount_ = 0;
    std::int64_t promptEvalCount_ = 0;
    std::optional<OllamaError> failure_;
};

// Reads one line of a model download body: nothing for lines to skip, an
// error for an "error" line, else a progress report.
struct PullLine {
    std::optional<OllamaPullProgress> progress;
    std::optional<OllamaError> failure;
};
PullLine readPullLine(std::string_view line);

}  // namespace VoiceRuntime
