#pragma once
// The client of the local Ollama server: reachability probe, model lists,
// model download and unload, and the chat, whole or streamed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QUrl>
#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "VoiceRuntime/Cancellation.h"
#include "VoiceRuntime/OllamaTransport.h"
#include "VoiceRuntime/OllamaTypes.h"

namespace VoiceRuntime {

// The arguments of one chat.
struct ChatRequest {
    std::string model;
    std::string system;
    std::string user;
    std::int64_t seed = 0;
    // A string-keyed object of numbers; "seed" is set from `seed`.
    nlohmann::json options = nlohmann::json::object();
    std::string keepAlive;
};

// What the rewrite session needs of a model client.
class OllamaChatting {
public:
    virtual ~OllamaChatting() = default;

    // One chat, answered whole. Throws OllamaError; a cancelled token makes the
    // request fail as unreachable.
    virtual QCoro::Task<OllamaChatReply> chat(ChatRequest request, CancellationToken cancel = {}) = 0;

    // The chat as a sequence of events: token events, then one done event.
    // The sequence ends with an OllamaError when the chat fails. Destroying the
    // generator, or cancelling the token, stops the request. This default
    // awaits chat() on first demand and hands out its content as one token
    // (when not empty) followed by done.
    virtual QCoro::AsyncGenerator<OllamaChatEvent> chatStream(ChatRequest request, CancellationToken cancel = {});
};

class OllamaClient final : public OllamaChatting {
public:
    using PullProgressHandler = std::function<void(const OllamaPullProgress&)>;

    // http://127.0.0.1:11434
    static QUrl defaultBaseURL();

    // A client over Qt Network. `timeoutSeconds` bounds each exchange as a
    // whole (the model download excepted) and caps the 60-second idle limit.
    explicit OllamaClient(QUrl baseURL = defaultBaseURL(), double timeoutSeconds = 600.0);
    OllamaClient(QUrl baseURL, std::shared_ptr<OllamaTransport> transport);

    const QUrl& baseURL() const { return baseURL_; }
    const std::shared_ptr<OllamaTransport>& transport() const { return transport_; }

    // True when any HTTP answer below 500 arrives for "/". Never throws.
    QCoro::Task<bool> isReachable(CancellationToken cancel = {});
    // The installed models.
    QCoro::Task<std::vector<OllamaModel>> tags(CancellationToken cancel = {});
    // The models loaded in memory.
    QCoro::Task<std::vector<OllamaModel>> ps(CancellationToken cancel = {});
    // Downloads a model, reporting each progress line. Bounded only by the
    // idle limit: a large download may take far longer than any total limit.
    QCoro::Task<> pull(std::string model, PullProgressHandler progress, CancellationToken cancel = {});
    // Asks the server to drop the model from memory.
    QCoro::Task<> unload(std::string model, CancellationToken cancel = {});

    QCoro::Task<OllamaChatReply> chat(ChatRequest request, CancellationToken cancel = {}) override;
    QCoro::AsyncGenerator<OllamaChatEvent> chatStream(ChatRequest request, CancellationToken cancel = {}) override;

    // The model list of a "/api/tags" or "/api/ps" answer.
    static std::vector<OllamaModel> models(const nlohmann::json& object);
    // The body of a chat request.
    static nlohmann::json chatBody(const ChatRequest& request, bool stream);
    // `path` resolved against the base address.
    QUrl urlFor(std::string_view path) const;

private:
    QUrl baseURL_;
    std::shared_ptr<OllamaTransport> transport_;
};

}  // namespace VoiceRuntime
