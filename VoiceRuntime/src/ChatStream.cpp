/*
 * Turns the newline-delimited JSON objects of a streamed chat into token events and a final reply,
 * and reads one line of a streamed download into progress or an error. ChatStream gathers content
 * pieces and the latest model, done reason and counts across absorb() calls. reset() drops them
 * before a retried request, and reply() joins them. Empty lines and lines that do not parse are
 * skipped silently.
 */
#include "VoiceRuntime/ChatStream.h"

#include "WireJson.h"

namespace VoiceRuntime {

ChatStream::ChatStream(std::string model) : model_(std::move(model)) {}

void ChatStream::absorb(std::string_view line, const std::function<void(OllamaChatEvent)>& yield) {
    if (line.empty()) {
        return;
    }
    const auto object = Wire::parseObject(line);
    if (!object) {
        return;
    }
    // An error line records the failure and adds nothing. Later lines are still absorbed, and the
    // caller reads failure() once the stream ends.
    if (auto error = Wire::stringMember(*object, "error")) {
        failure_ = OllamaError::malformedResponse(std::move(*error));
        return;
    }
    // An absent or empty model keeps the one given at construction.
    if (auto model = Wire::stringMember(*object, "model"); model && !model->empty()) {
        model_ = std::move(*model);
    }
    if (auto reason = Wire::stringMember(*object, "done_reason")) {
        doneReason_ = std::move(*reason);
    }
    if (auto count = Wire::integerMember(*object, "eval_count")) {
        evalCount_ = *count;
    }
    if (auto count = Wire::integerMember(*object, "prompt_eval_count")) {
        promptEvalCount_ = *count;
    }
    auto content = Wire::stringMember(Wire::objectMember(*object, "message"), "content");
    // Only non-empty content becomes a token, so the pieces joined by reply() are exactly the
    // tokens yielded.
    if (content && !content->empty()) {
        pieces_.push_back(*content);
        yield(OllamaChatEvent::token(std::move(*content)));
    }
}

void ChatStream::reset() {
    // model_ is kept, since a retry asks for the same model.
    pieces_.clear();
    doneReason_.reset();
    evalCount_ = 0;
    promptEvalCount_ = 0;
    failure_.reset();
}

OllamaChatReply ChatStream::reply(bool thinkKeyRejected) const {
    OllamaChatReply reply;
    // The total length is summed first so that the join allocates once.
    std::size_t length = 0;
    for (const auto& piece : pieces_) {
        length += piece.size();
    }
    reply.content.reserve(length);
    for (const auto& piece : pieces_) {
        reply.content += piece;
    }
    reply.model = model_;
    reply.doneReason = doneReason_;
    reply.evalCount = evalCount_;
    reply.promptEvalCount = promptEvalCount_;
    reply.thinkKeyRejected = thinkKeyRejected;
    return reply;
}

// Empty or unparsable lines give neither progress nor failure. Fields that are missing default to
// empty or zero.
PullLine readPullLine(std::string_view line) {
    if (line.empty()) {
        return {};
    }
    const auto object = Wire::parseObject(line);
    if (!object) {
        return {};
    }
    if (auto error = Wire::stringMember(*object, "error")) {
        return {std::nullopt, OllamaError::malformedResponse(std::move(*error))};
    }
    OllamaPullProgress progress;
    progress.status = Wire::stringMember(*object, "status").value_or(std::string());
    progress.completed = Wire::integerMember(*object, "completed").value_or(0);
    progress.total = Wire::integerMember(*object, "total").value_or(0);
    progress.digest = Wire::stringMember(*object, "digest").value_or(std::string());
    return {progress, std::nullopt};
}

}  // namespace VoiceRuntime
