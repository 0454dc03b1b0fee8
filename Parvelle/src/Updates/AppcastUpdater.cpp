/*
 * Schedules and runs update checks against one feed. startUpdater and every setting change call
 * schedule, which works out the delay from the last check and arms a polling timer. wake calls
 * check once that delay has passed, and check starts one asynchronous fetch. finished turns the
 * response into an UpdateCheckResult, stamps the check time and schedules the next check. The last
 * check date and the automatic switch live in QSettings when one is given, otherwise in members.
 */
#include "Parvelle/Updates/AppcastUpdater.h"

#include <QSettings>
#include <algorithm>

#include "NetworkAccess/NetworkModule.h"

namespace Parvelle {

namespace {
constexpr int kTransferTimeout = 30000;
constexpr int kMaxRedirects = 5;
}  // namespace

AppcastUpdater::AppcastUpdater(std::optional<QUrl> feed, QString installedVersion, QSettings* settings,
                               QObject* parent)
    : QObject(parent), m_feed(std::move(feed)), m_installedVersion(std::move(installedVersion)), m_settings(settings) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AppcastUpdater::wake);
}

AppcastUpdater::~AppcastUpdater() = default;

QDateTime AppcastUpdater::now() const { return m_now ? m_now() : QDateTime::currentDateTimeUtc(); }

std::optional<QDateTime> AppcastUpdater::lastUpdateCheckDate() const {
    if (!m_settings) return m_memoryLastCheck;
    // The date is stored as ISO text with milliseconds. A missing or unreadable value counts as
    // never checked, so the first check waits only the floor delay.
    const QDateTime stored = QDateTime::fromString(m_settings->value(lastCheckKey).toString(), Qt::ISODateWithMs);
    if (!stored.isValid()) return std::nullopt;
    return stored;
}

bool AppcastUpdater::automaticallyChecksForUpdates() const {
    return m_settings ? m_settings->value(automaticKey, true).toBool() : m_memoryAutomatic;
}

void AppcastUpdater::setAutomaticallyChecksForUpdates(bool on) {
    if (m_settings) m_settings->setValue(automaticKey, on);
    else m_memoryAutomatic = on;
    schedule();
}

void AppcastUpdater::setUpdateCheckInterval(double seconds) {
    // Intervals below one second are raised to one second.
    m_interval = std::max(seconds, 1.0);
    schedule();
}

void AppcastUpdater::startUpdater() {
    // A second call does nothing, and so does a call when there is no feed.
    if (m_started || !m_feed) return;
    m_started = true;
    emit canCheckForUpdatesChanged(canCheckForUpdates());
    schedule();
}

// Example with a 3600 s interval: a check 1000 s ago gives due = -1,000,000 + 3,600,000 =
// 2,600,000 ms. A check 2 h ago gives a negative value that clamps to 0, and no check at all also
// gives 0. The floor then applies in every case.
qint64 AppcastUpdater::nextCheckDelay(const std::optional<QDateTime>& lastCheck, const QDateTime& now,
                                      double interval, int floorMilliseconds) {
    qint64 delay = 0;
    if (lastCheck && lastCheck->isValid()) {
        const double due = static_cast<double>(now.msecsTo(*lastCheck)) + interval * 1000.0;
        // A last check in the future (the clock went back) counts from now.
        delay = static_cast<qint64>(std::clamp(due, 0.0, interval * 1000.0));
    }
    return std::max<qint64>(delay, floorMilliseconds);
}

void AppcastUpdater::schedule() {
    // Stopping first keeps a timer armed for an old due time from firing.
    m_timer.stop();
    if (!m_started || !automaticallyChecksForUpdates()) return;
    const QDateTime current = now();
    m_delay = nextCheckDelay(lastUpdateCheckDate(), current, m_interval, m_floor);
    // Both a wall-clock due time and a monotonic elapsed timer are kept, and wake compares the
    // two.
    m_dueAt = current.addMSecs(m_delay);
    m_sinceSchedule.start();
    wake();
}

void AppcastUpdater::wake() {
    if (!m_started || !automaticallyChecksForUpdates()) return;
    // A timer's time stands still while the computer sleeps; the wall clock
    // does not. Look at it now and then, and check once the due time has come
    // by either (a wall clock set back does not hold the check off).
    const qint64 left = std::min(now().msecsTo(m_dueAt), m_delay - m_sinceSchedule.elapsed());
    if (left <= 0) {
        check(false);
        return;
    }
    // The timer waits at most m_poll, so the wall clock gets looked at again.
    m_timer.start(static_cast<int>(std::min<qint64>(left, m_poll)));
}

void AppcastUpdater::checkForUpdates() {
    if (!canCheckForUpdates()) return;
    check(true);
}

void AppcastUpdater::check(bool userInitiated) {
    // While m_fetch is set a fetch is in flight, and any further check is refused until finished
    // clears it.
    if (!m_started || !m_feed || m_fetch) return;
    m_timer.stop();
    NetworkAccess::FeedRequest request;
    request.url = *m_feed;
    request.userAgent = "Parvelle";
    request.accept = "application/rss+xml, application/xml;q=0.9, text/xml;q=0.8";
    request.transferTimeoutMs = kTransferTimeout;
    request.maxRedirects = kMaxRedirects;
    // Past the limit the transfer is cut at once: a huge feed is never held.
    request.maxBytes = Appcast::maxBytes;
    m_fetch = NetworkAccess::fetchFeed(request, [this, userInitiated](NetworkAccess::FeedResponse response) {
        finished(std::move(response), userInitiated);
    });
    // A null handle means no fetch started. finished is called directly, so listeners still hear
    // of the failure and the next check is still scheduled.
    if (!m_fetch) {
        // Without the network module nothing is reached, and the check says so.
        NetworkAccess::FeedResponse none;
        none.unreachable = true;
        none.errorText = QStringLiteral("The network module could not be loaded (%1).").arg(NetworkAccess::modulePath());
        finished(std::move(none), userInitiated);
        return;
    }
    emit canCheckForUpdatesChanged(false);
}

void AppcastUpdater::finished(NetworkAccess::FeedResponse response, bool userInitiated) {
    m_fetch.reset();

    UpdateCheckResult result;
    result.installedVersion = m_installedVersion;
    // tooLarge takes precedence over unreachable, which takes precedence over the HTTP status.
    // Only a body that came with status 200 is parsed.
    if (response.tooLarge) {
        result.feedError = AppcastError::tooLarge;
    } else if (response.unreachable) {
        result.failure = UpdateCheckResult::Failure::unreachable;
        result.detail = response.errorText;
    } else if (response.status != 200) {
        result.failure = UpdateCheckResult::Failure::httpStatus;
        result.httpStatus = response.status;
    } else {
        const Appcast::Parsed parsed = Appcast::parse(response.body);
        if (parsed.appcast) {
            // This is emitted only for a feed that parsed, and before the feed is judged.
            emit didFinishLoadingAppcast(*parsed.appcast);
            result = UpdateCheckResult::judge(*parsed.appcast, m_installedVersion);
        } else {
            result.feedError = parsed.error;
        }
    }

    // Every finished check is stamped, whether it failed or not, so a failing feed is retried
    // after the interval and not at once.
    if (m_settings) m_settings->setValue(lastCheckKey, now().toString(Qt::ISODateWithMs));
    else m_memoryLastCheck = now();
    m_lastResult = result;
    emit canCheckForUpdatesChanged(canCheckForUpdates());
    emit checkFinished(result, userInitiated);
    // A check the user asked for always reaches the driver; an automatic check reaches it only
    // when an update is available.
    const bool show = userInitiated || result.outcome == UpdateCheckResult::Outcome::updateAvailable;
    if (show && m_driver) m_driver(result);
    // The next check is timed from the stamp just written.
    schedule();
}

}  // namespace Parvelle
