#include "VoiceRuntime/OllamaTransport.h"

#include <coroutine>
#include <memory>

#include <QTimer>

#include "NetworkAccess/NetworkModule.h"

#include "HttpStream.h"
#include "LineSplitter.h"
#include "VoiceRuntime/OllamaTypes.h"

// Each exchange runs on a connection of its own ("Connection: close"): one
// request is sent exactly once (the HTTP layer never replays it on another
// connection), nothing is cached, no cookie is kept or sent, and the body's
// framing is checked to its last byte, so a stream that breaks off is never
// taken for a complete one. The connection itself comes from the network
// module, loaded with the first exchange.

namespace VoiceRuntime {
namespace {

// Resumes the waiting coroutine once; a wake-up with nobody waiting is dropped
// (the exchange looks at the socket's state before it waits again).
struct Wake {
    std::coroutine_handle<> handle;
    void operator()() {
        if (auto h = std::exchange(handle, {})) {
            h.resume();
        }
    }
};

struct Suspend {
    Wake* wake;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { wake->handle = h; }
    void await_resume() const noexcept {}
};

// Owns the connection of one exchange and the timers that watch it; the
// timers' handlers refer to the exchange, so they are silenced first.
class Connection {
public:
    explicit Connection(std::unique_ptr<NetworkAccess::TcpStream> stream)
        : stream_(std::move(stream)), timers_(new QObject) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        for (QTimer* timer : timers_->findChildren<QTimer*>()) {
            timer->stop();
            timer->disconnect();
        }
        timers_->deleteLater();
        stream_.reset();
    }
    NetworkAccess::TcpStream* stream() const { return stream_.get(); }
    QObject* timers() const { return timers_; }

private:
    std::unique_ptr<NetworkAccess::TcpStream> stream_;
    QObject* timers_;
};

// wantBody(status) decides, once the head is read, whether the body is read;
// onBody gets its decoded pieces and returns false to give up.
QCoro::Task<int> exchange(OllamaRequest request, OllamaTimeouts timeouts, CancellationToken cancel,
                          std::function<bool(int)> wantBody, std::function<bool(std::string_view)> onBody) {
    if (cancel.isCancelled()) {
        throw OllamaError::unreachable();
    }
    const QUrl& url = request.url;
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        throw OllamaError::unreachable();
    }
    auto made = NetworkAccess::newTcpStream();
    if (!made) {
        throw OllamaError::unreachable();
    }
    Connection connection(std::move(made));
    NetworkAccess::TcpStream* socket = connection.stream();
    using State = NetworkAccess::TcpStream::State;

    Wake wake;
    bool stopped = false;
    // Aborting emits the socket's signals at once; take the waiting handle out
    // first, and touch nothing of this frame after resuming it (the exchange
    // may finish and free it).
    auto stop = [&] {
        stopped = true;
        const auto waiting = std::exchange(wake.handle, {});
        socket->abort();
        if (waiting) {
            waiting.resume();
        }
    };
    // Precise timers: a coarse one may fire up to 5 % before its limit.
    auto* idle = new QTimer(connection.timers());
    idle->setTimerType(Qt::PreciseTimer);
    idle->setSingleShot(true);
    idle->setInterval(std::max<std::chrono::milliseconds>(timeouts.idle, std::chrono::milliseconds(1)));
    QObject::connect(idle, &QTimer::timeout, connection.timers(), stop);
    if (!request.unlimitedTotalTime) {
        auto* total = new QTimer(connection.timers());
        total->setTimerType(Qt::PreciseTimer);
        total->setSingleShot(true);
        QObject::connect(total, &QTimer::timeout, connection.timers(), stop);
        total->start(std::max<std::chrono::milliseconds>(timeouts.total, std::chrono::milliseconds(1)));
    }
    auto registration = cancel.onCancel(stop);

    socket->setHandlers([&] { wake(); }, [idle] { idle->start(); });

    idle->start();
    const quint16 port = static_cast<quint16>(url.port(80));
    socket->connectToHost(url.host(), port);
    while (socket->state() != State::connected) {
        if (stopped || socket->state() == State::unconnected) {
            throw OllamaError::unreachable();
        }
        co_await Suspend{&wake};
    }

    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':')) {
        host = '[' + host + ']';  // an IPv6 literal
    }
    host += ':' + QByteArray::number(port);
    const bool hasBody = request.method == "POST";
    socket->write(HttpResponseParser::requestHead(request.method, target, host, request.body.size(), hasBody));
    if (hasBody) {
        socket->write(request.body);
    }
    idle->start();

    HttpResponseParser parser;
    bool statusChecked = false;
    bool readBody = false;
    bool gaveUp = false;
    auto checkStatus = [&] {
        if (!statusChecked && parser.status()) {
            statusChecked = true;
            readBody = wantBody(*parser.status());
        }
    };
    const std::function<void(std::string_view)> deliver = [&](std::string_view piece) {
        checkStatus();
        if (readBody && !gaveUp && !onBody(piece)) {
            gaveUp = true;
        }
    };
    for (;;) {
        if (stopped) {
            throw OllamaError::unreachable();
        }
        if (socket->bytesAvailable() > 0) {
            idle->start();
            const QByteArray data = socket->readAll();
            const auto state = parser.feed(std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
                                           deliver);
            checkStatus();
            if (gaveUp || stopped || state == HttpResponseParser::State::failed) {
                throw OllamaError::unreachable();
            }
            if (statusChecked && !readBody) {
                co_return *parser.status();
            }
            if (state == HttpResponseParser::State::done) {
                co_return *parser.status();
            }
            continue;
        }
        if (socket->state() != State::connected) {
            const auto state = parser.endOfStream();
            checkStatus();
            if (state != HttpResponseParser::State::done) {
                throw OllamaError::unreachable();
            }
            co_return *parser.status();
        }
        co_await Suspend{&wake};
    }
}

}  // namespace

QtOllamaTransport::QtOllamaTransport(const QUrl& baseURL, OllamaTimeouts timeouts) : timeouts_(timeouts) {
    (void)baseURL;
}

QtOllamaTransport::~QtOllamaTransport() = default;

QCoro::Task<OllamaResponse> QtOllamaTransport::send(OllamaRequest request, CancellationToken cancel) {
    // An answer read whole is at most this long: the server's answers of this
    // kind (model lists, a reply) are a tiny fraction of it.
    constexpr qsizetype maxBodyBytes = 64 * 1024 * 1024;
    QByteArray body;
    std::function<bool(int)> wantBody = [](int) { return true; };
    std::function<bool(std::string_view)> onBody = [&body](std::string_view piece) {
        if (static_cast<qsizetype>(piece.size()) > maxBodyBytes - body.size()) {
            return false;
        }
        body.append(piece.data(), static_cast<qsizetype>(piece.size()));
        return true;
    };
    auto running = exchange(std::move(request), timeouts_, std::move(cancel), std::move(wantBody), std::move(onBody));
    const int status = co_await running;
    co_return OllamaResponse{status, body};
}

QCoro::Task<int> QtOllamaTransport::sendStreaming(OllamaRequest request,
                                                  std::function<void(std::string_view line)> onLine,
                                                  CancellationToken cancel) {
    LineSplitter lines;
    auto deliver = [&](std::string_view line) {
        onLine(line);
        return !cancel.isCancelled();
    };
    std::function<bool(int)> wantBody = [](int status) { return status == 200; };
    std::function<bool(std::string_view)> onBody = [&](std::string_view piece) { return lines.feed(piece, deliver); };
    auto running = exchange(std::move(request), timeouts_, cancel, std::move(wantBody), std::move(onBody));
    const int status = co_await running;
    if (status == 200) {
        lines.finish(deliver);
        if (cancel.isCancelled()) {
            throw OllamaError::unreachable();
        }
    }
    co_return status;
}

}  // namespace VoiceRuntime
