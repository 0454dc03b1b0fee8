#pragma once
// The HTTP exchanges of the model server client, behind an interface so that
// the client's logic runs over any HTTP implementation.

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include <QByteArray>
#include <QUrl>
#include <QCoroTask>

#include "VoiceRuntime/Cancellation.h"

namespace VoiceRuntime {

struct OllamaRequest {
    QByteArray method;  // "GET" or "POST"
    QUrl url;
    QByteArray body;    // JSON for POST, empty for GET
    // Long downloads are bounded only by the idle limit, never by the total one.
    bool unlimitedTotalTime = false;
};

struct OllamaResponse {
    int status = 0;
    QByteArray body;
};

class OllamaTransport {
public:
    virtual ~OllamaTransport() = default;

    // Sends the request and reads the whole body, whatever the status.
    // Throws OllamaError::unreachable when no HTTP answer arrives.
    virtual QCoro::Task<OllamaResponse> send(OllamaRequest request, CancellationToken cancel) = 0;

    // Sends the request. With status 200 it reads the body and calls onLine
    // for each line (without its LF), in order, before returning; with any
    // other status it returns at once without reading the body. Throws
    // OllamaError::unreachable when no answer arrives or the body breaks off.
    virtual QCoro::Task<int> sendStreaming(OllamaRequest request,
                                           std::function<void(std::string_view line)> onLine,
                                           CancellationToken cancel) = 0;
};

struct OllamaTimeouts {
    // Longest silence of the server within one exchange.
    std::chrono::milliseconds idle{60'000};
    // Longest whole exchange (not applied to requests marked unlimited).
    std::chrono::milliseconds total{600'000};
};

// The transport over Qt Network's TCP sockets (from the network module, which
// the first exchange loads), one plain HTTP/1.1 connection per exchange: no
// cookies, no cache, no replayed requests, and no proxy for a loopback server.
// Without the module every exchange is unreachable.
class QtOllamaTransport final : public OllamaTransport {
public:
    QtOllamaTransport(const QUrl& baseURL, OllamaTimeouts timeouts);
    ~QtOllamaTransport() override;

    QCoro::Task<OllamaResponse> send(OllamaRequest request, CancellationToken cancel) override;
    QCoro::Task<int> sendStreaming(OllamaRequest request, std::function<void(std::string_view line)> onLine,
                                   CancellationToken cancel) override;

    const OllamaTimeouts& timeouts() const { return timeouts_; }

private:
    OllamaTimeouts timeouts_;
};

}  // namespace VoiceRuntime
