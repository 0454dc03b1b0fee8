#pragma once
// The update client: fetches the appcast over HTTP(S) on a schedule and on
// request, compares the newest version in it with this copy's, and hands the
// outcome to its user interface. It never downloads or runs anything: the
// most it does is show the download page's address. The request carries no
// cookie, id or profile.
//
// It keeps the user's automatic-check choice and the time of the last check
// in its own settings entries (in memory when it has no settings). Until it
// is started it checks nothing and cannot be asked to. Scheduled checks follow
// the wall clock, so a computer that sleeps still checks once a day.

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "NetworkAccess/FeedFetch.h"
#include "Parvelle/Updates/Appcast.h"

class QSettings;

namespace Parvelle {

class AppcastUpdater : public QObject {
    Q_OBJECT
public:
    static inline const QString automaticKey = QStringLiteral("updates/automaticallyChecks");
    static inline const QString lastCheckKey = QStringLiteral("updates/lastCheck");

    // settings: where the choice and the last check are kept; none keeps them in memory.
    AppcastUpdater(std::optional<QUrl> feed, QString installedVersion, QSettings* settings = nullptr,
                   QObject* parent = nullptr);
    ~AppcastUpdater() override;

    std::optional<QUrl> feed() const { return m_feed; }
    QString installedVersion() const { return m_installedVersion; }

    // Started and no check running.
    bool canCheckForUpdates() const { return m_started && !m_fetch; }
    std::optional<QDateTime> lastUpdateCheckDate() const;
    // On until the user turns it off.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const { return m_automaticDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on) { m_automaticDownloads = on; }
    bool sendsSystemProfile() const { return m_sendsProfile; }
    void setSendsSystemProfile(bool on) { m_sendsProfile = on; }
    double updateCheckInterval() const { return m_interval; }
    void setUpdateCheckInterval(double seconds);
    // The earliest a scheduled check may run after the start (default 10 s, so
    // that a launch is not slowed by it).
    void setScheduleFloor(int milliseconds) { m_floor = milliseconds; }
    // How often the schedule looks at the wall clock while a check is not yet
    // due (default 10 min): time the computer slept counts, so a check is
    // late by at most this much after a wake-up.
    void setWallClockPoll(int milliseconds) { m_poll = std::max(milliseconds, 1); }

    // Begins the scheduled checks (without a feed: nothing to check, and stays stopped).
    void startUpdater();
    bool isStarted() const { return m_started; }
    // A check the user asked for; its result is always shown.
    void checkForUpdates();
    // Shows a result: every check the user asked for, and a scheduled check that found a new version.
    void setUserDriver(std::function<void(const UpdateCheckResult&)> driver) { m_driver = std::move(driver); }
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    const std::optional<UpdateCheckResult>& lastResult() const { return m_lastResult; }
    // Milliseconds until the next scheduled check: due an interval after the
    // last one, at once when never checked or overdue, never below the floor.
    static qint64 nextCheckDelay(const std::optional<QDateTime>& lastCheck, const QDateTime& now, double interval,
                                 int floorMilliseconds);

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    // A feed was loaded and read.
    void didFinishLoadingAppcast(const Parvelle::Appcast& appcast);
    void checkFinished(const Parvelle::UpdateCheckResult& result, bool userInitiated);

private:
    void check(bool userInitiated);
    void finished(NetworkAccess::FeedResponse response, bool userInitiated);
    // Works out when the next scheduled check is due and waits for it.
    void schedule();
    // Checks when the due time has come by the wall clock, else waits again.
    void wake();
    QDateTime now() const;

    std::optional<QUrl> m_feed;
    QString m_installedVersion;
    QSettings* m_settings;
    bool m_memoryAutomatic = true;
    std::optional<QDateTime> m_memoryLastCheck;
    bool m_automaticDownloads = false;
    bool m_sendsProfile = false;
    double m_interval = 86400;
    int m_floor = 10000;
    int m_poll = 10 * 60 * 1000;
    // The next scheduled check: due at this wall-clock time, or once this much
    // time has passed since it was scheduled, whichever comes first.
    QDateTime m_dueAt;
    qint64 m_delay = 0;
    QElapsedTimer m_sinceSchedule;
    bool m_started = false;
    std::function<void(const UpdateCheckResult&)> m_driver;
    std::function<QDateTime()> m_now;
    std::optional<UpdateCheckResult> m_lastResult;
    // The check under way (the network module is loaded with the first one).
    std::unique_ptr<NetworkAccess::FeedFetch> m_fetch;
    QTimer m_timer;
};

}  // namespace Parvelle
