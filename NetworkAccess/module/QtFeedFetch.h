#pragma once
#include <QPointer>

#include "NetworkAccess/FeedFetch.h"

class QNetworkReply;
class QObject;

namespace NetworkAccess {

class QtFeedFetch final : public FeedFetch {
public:
    QtFeedFetch(const FeedRequest& request, std::function<void(FeedResponse)> done);
    ~QtFeedFetch() override;
    QtFeedFetch(const QtFeedFetch&) = delete;
    QtFeedFetch& operator=(const QtFeedFetch&) = delete;

private:
    void finish();

    // Holds the access manager and the connections; deleted later, so that
    // the fetch may be destroyed from its own callback.
    QObject* context_;
    QPointer<QNetworkReply> reply_;
    qint64 maxBytes_;
    bool tooLarge_ = false;
    std::function<void(FeedResponse)> done_;
};

}  // namespace NetworkAccess
