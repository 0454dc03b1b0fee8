/*
 * Talks to the model server's HTTP API through an OllamaTransport: probing, listing models,
 * pulling with streamed progress, unloading, and chatting either whole or streamed. A streamed
 * chat runs as two coroutines linked by a shared EventChannel. produceChat sends the request and
 * pushes events, readChat hands them to the reader, and a StreamGuard owned by the reader cancels
 * the request when the reader ends. A chat first sends think false, and on a 400 answer it resends
 * once without that key and flags the reply. Failures surface as OllamaError exceptions.
 */
#include "VoiceRuntime/OllamaClient.h"

#include <algorithm>
#include <exception>

#include <QObject>

#include "EventChannel.h"
#include "VoiceRuntime/ChatStream.h"
#include "WireJson.h"

namespace VoiceRuntime {
namespace {

std::string_view bytesOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

OllamaRequest getRequest(QUrl url) { return {"GET", std::move(url), {}, false}; }

OllamaRequest postRequest(QUrl url, const nlohmann::json& body) {
    const std::string encoded = body.dump();
    return {"POST", std::move(url), QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size())), false};
}

// A status other than 200 throws with the body text, and a body that is not a JSON object throws
// malformedResponse. Otherwise the entries are read by models().
QCoro::Task<std::vector<OllamaModel>> listModels(std::shared_ptr<OllamaTransport> transport, QUrl url,
                                                 CancellationToken cancel) {
    auto sending = transport->send(getRequest(std::move(url)), cancel);
    const OllamaResponse response = co_await sending;
    const std::string_view body = bytesOf(response.body);
    if (response.status != 200) {
        throw OllamaError::http(response.status, Wire::utf8OrEmpty(body));
    }
    // Parsing without exceptions returns a discarded value on bad input instead of throwing.
    const auto object = nlohmann::json::parse(body, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        throw OllamaError::malformedResponse(Wire::utf8OrEmpty(body));
    }
    co_return OllamaClient::models(object);
}

// Each line reaches stream.absorb, which pushes every token into the channel as it arrives. The
// channel always ends through finish(), whether the request succeeds or throws.
QCoro::Task<> produceChat(std::shared_ptr<OllamaTransport> transport, QUrl url, nlohmann::json body,
                          std::string model, std::shared_ptr<EventChannel> channel, CancellationToken stop) {
    try {
        ChatStream stream(std::move(model));
        const std::function<void(OllamaChatEvent)> yield = [&channel](OllamaChatEvent event) {
            channel->push(std::move(event));
        };
        const auto onLine = [&](std::string_view line) { stream.absorb(line, yield); };
        const std::function<void(std::string_view)> handler = onLine;
        auto first = transport->sendStreaming(postRequest(url, body), handler, stop);
        int status = co_await first;
        bool thinkKeyRejected = false;
        // A 400 is taken to mean the server rejected the think key. The pieces of the first
        // attempt are dropped, so the final reply holds only the second answer.
        if (status == 400) {
            body.erase("think");
            stream.reset();
            thinkKeyRejected = true;
            auto resend = transport->sendStreaming(postRequest(url, body), handler, stop);
            status = co_await resend;
        }
        // Any other status after the possible retry throws with an empty body, since streamed
        // bytes went to the handler.
        if (status != 200) {
            throw OllamaError::http(status, {});
        }
        // An error line inside a 200 stream fails the chat.
        if (stream.failure()) {
            throw *stream.failure();
        }
        // The done event is queued before finish(), so the reader drains it before it sees the
        // end. An overflow still turns this into a failure.
        channel->push(OllamaChatEvent::done(stream.reply(thinkKeyRejected)));
        channel->finish(nullptr);
    } catch (...) {
        // Every exception ends the channel with it, and the reader rethrows it once the queue is
        // empty.
        channel->finish(std::current_exception());
    }
}

// Stops the request when the reader goes away, whether it finished, broke off
// or dropped the sequence unread.
struct StreamGuard {
    std::shared_ptr<EventChannel> channel;
    CancellationToken stop;
    CancellationToken::Registration external;
    ~StreamGuard() {
        if (channel) {
            // Clearing reader means a wake-up already posted finds no handle to resume. After this
            // body, the external registration is removed from the caller's token.
            channel->reader = {};
        }
        stop.cancel();
    }
};

QCoro::AsyncGenerator<OllamaChatEvent> readChat(std::shared_ptr<StreamGuard> guard) {
    // Drains every queued event before it looks at finished, so a done event pushed before
    // finish() is always delivered before the end or the error.
    EventChannel& channel = *guard->channel;
    for (;;) {
        // Returns at once when events are queued or the channel has finished. Otherwise it parks
        // this coroutine as reader until push or finish posts a wake-up.
        co_await channel.wait();
        while (!channel.events.empty()) {
            OllamaChatEvent event = channel.pop();
            co_yield std::move(event);
        }
        if (channel.finished) {
            if (channel.error) {
                std::rethrow_exception(channel.error);
            }
            co_return;
        }
    }
}

// For chat clients without real streaming: one token with the whole content (skipped when empty),
// then done.
QCoro::AsyncGenerator<OllamaChatEvent> chatAsStream(OllamaChatting* client, ChatRequest request,
                                                    CancellationToken cancel) {
    auto chatting = client->chat(std::move(request), cancel);
    OllamaChatReply reply = co_await chatting;
    // Yield named values: a temporary in a co_yield does not reliably outlive
    // the suspension with every compiler.
    if (!reply.content.empty()) {
        OllamaChatEvent token = OllamaChatEvent::token(reply.content);
        co_yield std::move(token);
    }
    OllamaChatEvent done = OllamaChatEvent::done(std::move(reply));
    co_yield std::move(done);
}

}  // namespace

QCoro::AsyncGenerator<OllamaChatEvent> OllamaChatting::chatStream(ChatRequest request, CancellationToken cancel) {
    return chatAsStream(this, std::move(request), std::move(cancel));
}

QUrl OllamaClient::defaultBaseURL() { return QUrl(QStringLiteral("http://127.0.0.1:11434")); }

// Example: 30 seconds gives a total of 30000 ms, and idle is capped at the total, so a 0.5 s
// client waits idle 500 ms at most. Zero or negative values become 1 ms.
OllamaClient::OllamaClient(QUrl baseURL, double timeoutSeconds) : baseURL_(std::move(baseURL)) {
    OllamaTimeouts timeouts;
    // Seconds to whole milliseconds, kept within a sane positive range.
    const double seconds = std::clamp(timeoutSeconds, 0.001, 365.0 * 24 * 3600);
    timeouts.total = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
    timeouts.idle = std::min(timeouts.idle, timeouts.total);
    transport_ = std::make_shared<QtOllamaTransport>(baseURL_, timeouts);
}

OllamaClient::OllamaClient(QUrl baseURL, std::shared_ptr<OllamaTransport> transport)
    : baseURL_(std::move(baseURL)), transport_(std::move(transport)) {}

// A path that does not resolve to a valid URL falls back to the base URL itself.
QUrl OllamaClient::urlFor(std::string_view path) const {
    const QUrl relative(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    const QUrl resolved = baseURL_.resolved(relative);
    return resolved.isValid() ? resolved : baseURL_;
}

QCoro::Task<bool> OllamaClient::isReachable(CancellationToken cancel) {
    auto transport = transport_;
    const QUrl url = urlFor("/");
    try {
        auto sending = transport->send(getRequest(url), cancel);
        const OllamaResponse response = co_await sending;
        // Any answer below 500, even a 404, counts as reachable. A send that throws counts as
        // unreachable.
        co_return response.status < 500;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<std::vector<OllamaModel>> OllamaClient::tags(CancellationToken cancel) {
    return listModels(transport_, urlFor("/api/tags"), std::move(cancel));
}

QCoro::Task<std::vector<OllamaModel>> OllamaClient::ps(CancellationToken cancel) {
    return listModels(transport_, urlFor("/api/ps"), std::move(cancel));
}

QCoro::Task<> OllamaClient::pull(std::string model, PullProgressHandler progress, CancellationToken cancel) {
    auto transport = transport_;
    OllamaRequest request = postRequest(urlFor("/api/pull"), nlohmann::json{{"name", model}, {"stream", true}});
    // Lifts the total time limit for this request, so a long download is not cut off by it.
    request.unlimitedTotalTime = true;
    std::optional<OllamaError> failure;
    const std::function<void(std::string_view)> onLine = [&](std::string_view line) {
        PullLine read = readPullLine(line);
        // An error line is remembered and thrown only after a 200 status. When several arrive, the
        // last one wins.
        if (read.failure) {
            failure = std::move(read.failure);
        } else if (read.progress && progress) {
            progress(*read.progress);
        }
    };
    auto sending = transport->sendStreaming(std::move(request), onLine, cancel);
    const int status = co_await sending;
    if (status != 200) {
        throw OllamaError::http(status, {});
    }
    if (failure) {
        throw *failure;
    }
}

QCoro::Task<> OllamaClient::unload(std::string model, CancellationToken cancel) {
    auto transport = transport_;
    // An empty chat with keep_alive 0 asks the server to release the model from memory.
    const nlohmann::json body{
        {"model", model}, {"messages", nlohmann::json::array()}, {"keep_alive", 0}, {"stream", false}};
    auto sending = transport->send(postRequest(urlFor("/api/chat"), body), cancel);
    const OllamaResponse response = co_await sending;
    if (response.status != 200) {
        throw OllamaError::http(response.status, Wire::utf8OrEmpty(bytesOf(response.body)));
    }
}

nlohmann::json OllamaClient::chatBody(const ChatRequest& request, bool stream) {
    // The caller's options are kept when they form an object. The request's seed always replaces
    // any seed among them.
    nlohmann::json options = request.options.is_object() ? request.options : nlohmann::json::object();
    options["seed"] = request.seed;
    return nlohmann::json{
        {"model", request.model},
        {"stream", stream},
        {"keep_alive", request.keepAlive},
        {"messages",
         nlohmann::json::array({nlohmann::json{{"role", "system"}, {"content", request.system}},
                                nlohmann::json{{"role", "user"}, {"content", request.user}}})},
        {"options", std::move(options)},
        {"think", false},
    };
}

QCoro::Task<OllamaChatReply> OllamaClient::chat(ChatRequest request, CancellationToken cancel) {
    auto transport = transport_;
    const QUrl url = urlFor("/api/chat");
    nlohmann::json body = chatBody(request, false);
    auto first = transport->send(postRequest(url, body), cancel);
    OllamaResponse response = co_await first;
    bool thinkKeyRejected = false;
    // Only one retry is made. A second 400 falls through to the status check below and throws.
    if (response.status == 400) {
        body.erase("think");
        thinkKeyRejected = true;
        auto resend = transport->send(postRequest(url, body), cancel);
        response = co_await resend;
    }
    const std::string_view text = bytesOf(response.body);
    if (response.status != 200) {
        throw OllamaError::http(response.status, Wire::utf8OrEmpty(text));
    }
    const auto object = nlohmann::json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        throw OllamaError::malformedResponse(Wire::utf8OrEmpty(text));
    }
    OllamaChatReply reply;
    // Missing fields fall back: content to empty, model to the requested one and counts to 0.
    reply.content = Wire::stringMember(Wire::objectMember(object, "message"), "content").value_or(std::string());
    reply.model = Wire::stringMember(object, "model").value_or(request.model);
    reply.doneReason = Wire::stringMember(object, "done_reason");
    reply.evalCount = Wire::integerMember(object, "eval_count").value_or(0);
    reply.promptEvalCount = Wire::integerMember(object, "prompt_eval_count").value_or(0);
    reply.thinkKeyRejected = thinkKeyRejected;
    co_return reply;
}

QCoro::AsyncGenerator<OllamaChatEvent> OllamaClient::chatStream(ChatRequest request, CancellationToken cancel) {
    // stop belongs to this stream alone. The caller's token cancels it through the registration,
    // and the guard cancels it when the reader ends.
    CancellationToken stop;
    auto channel = std::make_shared<EventChannel>(stop);
    auto guard = std::make_shared<StreamGuard>();
    guard->channel = channel;
    guard->stop = stop;
    guard->external = cancel.onCancel([stop] { stop.cancel(); });
    // The request starts now, not on the first read.
    auto running = produceChat(transport_, urlFor("/api/chat"), chatBody(request, true), request.model, channel, stop);
    // The generator owns the guard, so destroying it, whether read or not, cancels stop.
    return readChat(std::move(guard));
}

std::vector<OllamaModel> OllamaClient::models(const nlohmann::json& object) {
    std::vector<OllamaModel> result;
    if (!object.is_object()) {
        return result;
    }
    auto list = object.find("models");
    if (list == object.end() || !list->is_array()) {
        return result;
    }
    // A single entry that is not an object empties the whole result. Entries without a string name
    // are skipped, and the detail fields stay unset when details is missing.
    if (!std::all_of(list->begin(), list->end(), [](const nlohmann::json& entry) { return entry.is_object(); })) {
        return result;
    }
    for (const auto& entry : *list) {
        auto name = Wire::stringMember(entry, "name");
        if (!name) {
            continue;
        }
        OllamaModel model;
        model.name = std::move(*name);
        model.model = Wire::stringMember(entry, "model");
        model.size = Wire::integerMember(entry, "size").value_or(0);
        model.digest = Wire::stringMember(entry, "digest").value_or(std::string());
        const auto& details = Wire::objectMember(entry, "details");
        model.parameterSize = Wire::stringMember(details, "parameter_size");
        model.quantizationLevel = Wire::stringMember(details, "quantization_level");
        model.family = Wire::stringMember(details, "family");
        result.push_back(std::move(model));
    }
    return result;
}

}  // namespace VoiceRuntime
