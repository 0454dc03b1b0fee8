#pragma once
// Values and errors of the local model server's wire format.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace VoiceRuntime {

// One entry of a model list ("/api/tags", "/api/ps").
struct OllamaModel {
    std::string name;
    std::optional<std::string> model;
    std::int64_t size = 0;
    std::string digest;
    std::optional<std::string> parameterSize;
    std::optional<std::string> quantizationLevel;
    std::optional<std::string> family;

    bool operator==(const OllamaModel&) const = default;
};

// One progress report of a model download: the server reports each layer
// (blob) of the model on its own, named by its digest.
struct OllamaPullProgress {
    std::string status;
    std::int64_t completed = 0;
    std::int64_t total = 0;
    // The layer the counts are of; empty on lines about no layer.
    std::string digest;

    // completed / total, not clamped; 0 when total is below 1.
    double fraction() const;

    bool operator==(const OllamaPullProgress&) const = default;
};

// The outcome of one chat.
struct OllamaChatReply {
    std::string content;
    std::string model;
    std::optional<std::string> doneReason;
    std::int64_t evalCount = 0;
    std::int64_t promptEvalCount = 0;
    // The server refused the request carrying "think"; the reply comes from
    // the resend without it.
    bool thinkKeyRejected = false;

    bool operator==(const OllamaChatReply&) const = default;
};

// One event of a streamed chat: a piece of the reply, or the whole reply
// (always the last event of a stream that succeeded).
struct OllamaChatEvent {
    enum class Kind { token, done };

    Kind kind = Kind::token;
    std::string text;       // token
    OllamaChatReply reply;  // done

    static OllamaChatEvent token(std::string text) { return {Kind::token, std::move(text), {}}; }
    static OllamaChatEvent done(OllamaChatReply reply) { return {Kind::done, {}, std::move(reply)}; }

    bool operator==(const OllamaChatEvent&) const = default;
};

// The failures of the model server client.
class OllamaError : public std::exception {
public:
    enum class Kind {
        http,               // the server answered with another status than expected
        malformedResponse,  // not the expected JSON, or an error reported inside a stream
        unreachable,        // no HTTP answer: refused, timed out, cancelled, not HTTP
    };

    static OllamaError http(int status, std::string body);
    static OllamaError malformedResponse(std::string text);
    static OllamaError unreachable();

    Kind kind() const { return kind_; }
    // The status of an http error, else 0.
    int status() const { return status_; }
    // The body of an http error (empty where it was not read) or the text of
    // a malformed response; empty for unreachable.
    const std::string& text() const { return text_; }

    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const OllamaError& other) const {
        return kind_ == other.kind_ && status_ == other.status_ && text_ == other.text_;
    }

private:
    OllamaError(Kind kind, int status, std::string text);

    Kind kind_;
    int status_ = 0;
    std::string text_;
    std::string description_;
};

}  // namespace VoiceRuntime
