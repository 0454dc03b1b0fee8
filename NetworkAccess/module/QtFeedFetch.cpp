// FeedFetch over Qt Network's access manager.
#include "QtFeedFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace NetworkAccess {

// Every connection below uses context_ as its receiver, and the access manager is its child, so
// one object carries the whole fetch and can be cut off or deleted as a unit.
QtFeedFetch::QtFeedFetch(const FeedRequest& request, std::function<void(FeedResponse)> done)
    : context_(new QObject), maxBytes_(request.maxBytes), done_(std::move(done)) {
    auto* network = new QNetworkAccessManager(context_);
    QNetworkRequest get(request.url);
    get.setTransferTimeout(request.transferTimeoutMs);
    // Redirects are followed up to maxRedirects times, but never from https to plain http.
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    get.setMaximumRedirectsAllowed(request.maxRedirects);
    // Manual cookie control on load and save: the manager's cookie jar is neither sent with the
    // request nor filled from the reply.
    get.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    get.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    get.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    get.setRawHeader("User-Agent", request.userAgent);
    get.setRawHeader("Accept", request.accept);
    reply_ = network->get(get);
    QNetworkReply* reply = reply_;
    // Past the limit the transfer is cut at once: a huge feed is never held.
    QObject::connect(reply, &QNetworkReply::downloadProgress, context_, [this, reply](qint64 received, qint64 total) {
        // A total of -1 means no length was announced, so only received can trip the check then;
        // with maxBytes 1000, a Content-Length of 5000 trips it on the first progress signal, and
        // the abort then emits finished, which runs finish().
        if (received > maxBytes_ || total > maxBytes_) {
            tooLarge_ = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, context_, [this] { finish(); });
}

QtFeedFetch::~QtFeedFetch() {
    context_->disconnect();
    if (reply_) {
        // The reply's links to context_ are cut before the abort, so the finished signal that
        // abort emits never reaches finish() and done never runs; reply_ is null here once finish
        // ran or the reply is gone.
        QObject::disconnect(reply_, nullptr, context_, nullptr);
        reply_->abort();
    }
    context_->deleteLater();
}

void QtFeedFetch::finish() {
    QNetworkReply* reply = reply_;
    // Clearing reply_ first means a destructor run from the callback neither disconnects nor
    // aborts this already finished reply.
    reply_ = nullptr;
    FeedResponse response;
    // With no HTTP answer the attribute is invalid and toInt gives 0.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.tooLarge = tooLarge_;
    // Only an error with no status counts as unreachable; a 404 keeps its status and unreachable
    // stays false.
    response.unreachable = reply->error() != QNetworkReply::NoError && response.status == 0;
    if (response.unreachable) response.errorText = reply->errorString();
    // The body is read only for a 200 that was not cut, capped at maxBytes + 1 bytes: with
    // maxBytes 1000 at most 1001 are taken.
    if (!tooLarge_ && response.status == 200) response.body = reply->read(maxBytes_ + 1);
    reply->deleteLater();
    // The callback may destroy this fetch.
    auto done = std::move(done_);
    if (done) done(std::move(response));
}

}  // namespace NetworkAccess
