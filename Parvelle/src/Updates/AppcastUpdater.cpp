#include "Parvelle/Updates/AppcastUpdater.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <algorithm>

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

AppcastUpdater::~AppcastUpdater() {
    if (m_reply) m_reply->abort();
}

QDateTime AppcastUpdater::now() const { return m_now ? m_now() : QDateTime::currentDateTimeUtc(); }

std::optional<QDateTime> AppcastUpdater::lastUpdateCheckDate() const {
    if (!m_settings) return m_memoryLastCheck;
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
    m_interval = std::max(seconds, 1.0);
    schedule();
}

void AppcastUpdater::startUpdater() {
    if (m_started || !m_feed) return;
    m_started = true;
    emit canCheckForUpdatesChanged(canCheckForUpdates());
    schedule();
}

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
    m_timer.stop();
    if (!m_started || !automaticallyChecksForUpdates()) return;
    const QDateTime current = now();
    m_delay = nextCheckDelay(lastUpdateCheckDate(), current, m_interval, m_floor);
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
    m_timer.start(static_cast<int>(std::min<qint64>(left, m_poll)));
}

void AppcastUpdater::checkForUpdates() {
    if (!canCheckForUpdates()) return;
    check(true);
}

void AppcastUpdater::check(bool userInitiated) {
    if (!m_started || !m_feed || m_reply) return;
    m_timer.stop();
    if (!m_network) m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(*m_feed);
    request.setTransferTimeout(kTransferTimeout);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Parvelle"));
    request.setRawHeader("Accept", "application/rss+xml, application/xml;q=0.9, text/xml;q=0.8");
    m_tooLarge = false;
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    // Past the limit the transfer is cut at once: a huge feed is never held.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (received > Appcast::maxBytes || total > Appcast::maxBytes) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, userInitiated] { finished(userInitiated); });
    emit canCheckForUpdatesChanged(false);
}

void AppcastUpdater::finished(bool userInitiated) {
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();

    UpdateCheckResult result;
    result.installedVersion = m_installedVersion;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_tooLarge) {
        result.feedError = AppcastError::tooLarge;
    } else if (reply->error() != QNetworkReply::NoError && status == 0) {
        result.failure = UpdateCheckResult::Failure::unreachable;
        result.detail = reply->errorString();
    } else if (status != 200) {
        result.failure = UpdateCheckResult::Failure::httpStatus;
        result.httpStatus = status;
    } else {
        const QByteArray bytes = reply->read(Appcast::maxBytes + 1);
        const Appcast::Parsed parsed = Appcast::parse(bytes);
        if (parsed.appcast) {
            emit didFinishLoadingAppcast(*parsed.appcast);
            result = UpdateCheckResult::judge(*parsed.appcast, m_installedVersion);
        } else {
            result.feedError = parsed.error;
        }
    }

    if (m_settings) m_settings->setValue(lastCheckKey, now().toString(Qt::ISODateWithMs));
    else m_memoryLastCheck = now();
    m_lastResult = result;
    emit canCheckForUpdatesChanged(canCheckForUpdates());
    emit checkFinished(result, userInitiated);
    const bool show = userInitiated || result.outcome == UpdateCheckResult::Outcome::updateAvailable;
    if (show && m_driver) m_driver(result);
    schedule();
}

}  // namespace Parvelle
