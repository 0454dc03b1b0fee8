#pragma once
// One HTTP(S) GET of a small document (the update feed), bounded in size and
// time: no cookie is sent or kept, nothing is cached, redirects go no less
// safe than the request. The implementation over Qt Network lives in the
// network module (NetworkModule.h).

#include <functional>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace NetworkAccess {

struct FeedRequest {
    QUrl url;
    QByteArray userAgent;
    QByteArray accept;
    int transferTimeoutMs = 30000;
    int maxRedirects = 5;
    // A body (or an announced length) past this ends the transfer at once.
    qint64 maxBytes = 0;
};

struct FeedResponse {
    // 0 when no HTTP answer came.
    int status = 0;
    // At most maxBytes + 1 bytes of the body.
    QByteArray body;
    // No HTTP answer: refused, timed out, a TLS failure; errorText says which.
    bool unreachable = false;
    QString errorText;
    // The transfer was cut because the body is larger than maxBytes.
    bool tooLarge = false;
};

class FeedFetch {
public:
    // Destroying a fetch that has not finished aborts it; its callback does not run.
    virtual ~FeedFetch() = default;
};

}  // namespace NetworkAccess
