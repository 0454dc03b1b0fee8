#include "VoiceRuntime/OllamaTransport.h"

#include <array>
#include <coroutine>

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include "LineSplitter.h"
#include "VoiceRuntime/OllamaTypes.h"

namespace VoiceRuntime {
namespace {

// A jar that never keeps or hands out a cookie.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// Owns a reply: aborts it if it is still running and deletes it later (never
// inside one of its own signals). The manager may have deleted it already.
class ReplyHandle {
public:
    explicit ReplyHandle(QNetworkReply* reply) : reply_(reply) {}
    ReplyHandle(const ReplyHandle&) = delete;
    ReplyHandle& operator=(const ReplyHandle&) = delete;
    ~ReplyHandle() {
        if (reply_) {
            if (!reply_->isFinished()) {
                reply_->abort();
            }
            reply_->deleteLater();
        }
    }
    QNetworkReply* get() const { return reply_.data(); }
    QNetworkReply* operator->() const { return reply_.data(); }
    explicit operator bool() const { return !reply_.isNull(); }

private:
    QPointer<QNetworkReply> reply_;
};

// Suspends until the reply has news: headers, body bytes, or its end.
struct ReplyNews {
    ReplyNews(QNetworkReply* r, bool data) : reply(r), wantData(data) {}
    QNetworkReply* reply;
    bool wantData;
    std::array<QMetaObject::Connection, 4> connections;
    std::coroutine_handle<> waiting;

    bool await_ready() const {
        return reply->isFinished() || (wantData && reply->bytesAvailable() > 0);
    }
    void await_suspend(std::coroutine_handle<> handle) {
        waiting = handle;
        auto wake = [this] {
            for (auto& c : connections) {
                QObject::disconnect(c);
            }
            std::exchange(waiting, {}).resume();
        };
        connections[0] = QObject::connect(reply, &QNetworkReply::finished, reply, wake);
        connections[1] = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, wake);
        connections[2] = QObject::connect(reply, &QNetworkReply::destroyed, reply, wake);
        if (wantData) {
            connections[3] = QObject::connect(reply, &QNetworkReply::readyRead, reply, wake);
        }
    }
    void await_resume() const noexcept {}
};

std::optional<int> statusOf(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return std::nullopt;
    }
    return status.toInt();
}

// Qt reports HTTP statuses of 400 and above as errors of the reply, while the
// server did answer. Those keep their status; transport failures (refused,
// reset, timed out, cancelled, not HTTP) do not.
bool serverAnswered(QNetworkReply* reply) {
    if (!statusOf(reply)) {
        return false;
    }
    const auto error = reply->error();
    if (error == QNetworkReply::NoError) {
        return true;
    }
    const bool contentError = error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError;
    const bool serverError = error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError;
    const bool badRequest = error == QNetworkReply::ProtocolInvalidOperationError;
    return contentError || serverError || badRequest;
}

}  // namespace

QtOllamaTransport::QtOllamaTransport(const QUrl& baseURL, OllamaTimeouts timeouts)
    : manager_(std::make_unique<QNetworkAccessManager>()), timeouts_(timeouts) {
    manager_->setCookieJar(new NoCookieJar(manager_.get()));
    manager_->setCache(nullptr);
    if (isLoopbackHost(baseURL.host())) {
        manager_->setProxy(QNetworkProxy::NoProxy);
    }
    manager_->setAutoDeleteReplies(false);
}

QtOllamaTransport::~QtOllamaTransport() = default;

namespace {

QNetworkReply* start(QNetworkAccessManager& manager, const OllamaRequest& request, const OllamaTimeouts& timeouts) {
    QNetworkRequest http(request.url);
    http.setRawHeader("Accept", "application/json");
    if (request.method == "POST") {
        http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The idle limit: the exchange is aborted after this long without progress.
    http.setTransferTimeout(static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, timeouts.idle.count())));

    QNetworkReply* reply = request.method == "POST" ? manager.post(http, request.body)
                                                     : manager.sendCustomRequest(http, request.method);
    if (!request.unlimitedTotalTime) {
        auto* total = new QTimer(reply);
        total->setSingleShot(true);
        QObject::connect(total, &QTimer::timeout, reply, [reply] { reply->abort(); });
        total->start(timeouts.total);
    }
    return reply;
}

}  // namespace

QCoro::Task<OllamaResponse> QtOllamaTransport::send(OllamaRequest request, CancellationToken cancel) {
    if (cancel.isCancelled()) {
        throw OllamaError::unreachable();
    }
    ReplyHandle reply(start(*manager_, request, timeouts_));
    QPointer<QNetworkReply> watched(reply.get());
    auto registration = cancel.onCancel([watched] {
        if (watched) {
            watched->abort();
        }
    });
    while (reply && !reply->isFinished()) {
        co_await ReplyNews(reply.get(), false);
    }
    if (!reply || !serverAnswered(reply.get())) {
        throw OllamaError::unreachable();
    }
    co_return OllamaResponse{*statusOf(reply.get()), reply->readAll()};
}

QCoro::Task<int> QtOllamaTransport::sendStreaming(OllamaRequest request,
                                                  std::function<void(std::string_view line)> onLine,
                                                  CancellationToken cancel) {
    if (cancel.isCancelled()) {
        throw OllamaError::unreachable();
    }
    ReplyHandle reply(start(*manager_, request, timeouts_));
    QPointer<QNetworkReply> watched(reply.get());
    auto registration = cancel.onCancel([watched] {
        if (watched) {
            watched->abort();
        }
    });
    LineSplitter lines;
    auto deliver = [&](std::string_view line) {
        onLine(line);
        return !cancel.isCancelled();
    };
    for (;;) {
        if (!reply) {
            throw OllamaError::unreachable();
        }
        const auto status = statusOf(reply.get());
        if (status && *status != 200) {
            // The body of an unexpected answer is not read.
            co_return *status;
        }
        if (status && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->readAll();
            if (!lines.feed(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())), deliver)) {
                throw OllamaError::unreachable();
            }
            continue;
        }
        if (reply->isFinished()) {
            break;
        }
        co_await ReplyNews(reply.get(), true);
    }
    if (cancel.isCancelled() || !serverAnswered(reply.get())) {
        throw OllamaError::unreachable();
    }
    lines.finish(deliver);
    if (cancel.isCancelled()) {
        throw OllamaError::unreachable();
    }
    co_return 200;
}

}  // namespace VoiceRuntime
