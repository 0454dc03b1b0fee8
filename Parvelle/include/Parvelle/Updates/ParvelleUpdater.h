#pragma once
// The app's updater: drives the update client by its policy and mirrors the
// two values the views show (whether a check may start now, and when the last
// one ran) as properties with change signals. A fixture updater has no client:
// it never starts, and its automatic-check switch is a flag of its own.

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "Parvelle/Updates/UpdaterPolicy.h"

class QSettings;

namespace Parvelle {

class AppcastUpdater;
struct Appcast;

class ParvelleUpdater : public QObject {
    Q_OBJECT
public:
    // Told after every loaded feed whether a check the user asked for came
    // before it (since the previous loaded feed).
    using LoadHook = std::function<void(bool userInitiated)>;

    // Over an update client; nothing is configured or started until start().
    ParvelleUpdater(UpdaterPolicy policy, std::unique_ptr<AppcastUpdater> controller, LoadHook didLoadAppcast = {},
                    QObject* parent = nullptr);
    // Without a client, with the values given.
    ParvelleUpdater(UpdaterPolicy policy, bool canCheckForUpdates, std::optional<QDateTime> lastCheckedAt,
                    QString installedVersion, LoadHook didLoadAppcast = {}, QObject* parent = nullptr);
    ~ParvelleUpdater() override;

    // The release updater: a client on the build's feed, keeping its entries in settings (none: in memory).
    static std::unique_ptr<ParvelleUpdater> release(QSettings* settings, LoadHook didLoadAppcast = {});
    // This copy's version (the application version), "?" when it has none.
    static QString bundleVersion();

    const UpdaterPolicy& policy() const { return m_policy; }
    QString installedVersion() const { return m_installedVersion; }
    bool canCheckForUpdates() const { return m_canCheck; }
    const std::optional<QDateTime>& lastCheckedAt() const { return m_lastCheckedAt; }
    bool isRunning() const { return m_isRunning; }
    AppcastUpdater* controller() const { return m_controller.get(); }

    // The client's own stored setting (the fixture's flag without one).
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    // Applies the policy's download, profile and interval settings and starts
    // the client; false, doing nothing, without a feed or a client. The
    // automatic-check setting is the user's and is left as it is.
    bool start();
    // Reads the two mirrored values from the client again.
    void refresh();
    // A check the user asked for.
    void checkNow();

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void lastCheckedAtChanged();
    void isRunningChanged(bool running);
    void automaticallyChecksForUpdatesChanged(bool on);

private:
    void setCanCheck(bool canCheck);
    void setLastCheckedAt(const std::optional<QDateTime>& date);
    void feedLoaded();

    UpdaterPolicy m_policy;
    QString m_installedVersion;
    std::unique_ptr<AppcastUpdater> m_controller;
    LoadHook m_didLoadAppcast;
    bool m_canCheck = false;
    std::optional<QDateTime> m_lastCheckedAt;
    bool m_isRunning = false;
    bool m_fixtureAutomaticallyChecks = false;
    bool m_isUserInitiatedCheckPending = false;
};

}  // namespace Parvelle
