/*
 * Stands between the interface and an optional AppcastUpdater. When started it applies an
 * UpdaterPolicy to the controller. It keeps copies of the controller's can-check value and last
 * check date and emits a change signal only when a copy actually changes. The second constructor
 * has no controller: its values stay as given, except the automatic switch, which it keeps in a
 * member.
 */
#include "Parvelle/Updates/ParvelleUpdater.h"

#include <QCoreApplication>
#include <QPointer>

#include "Parvelle/Updates/AppcastUpdater.h"

namespace Parvelle {

ParvelleUpdater::ParvelleUpdater(UpdaterPolicy policy, std::unique_ptr<AppcastUpdater> controller,
                                 LoadHook didLoadAppcast, QObject* parent)
    : QObject(parent),
      m_policy(std::move(policy)),
      m_installedVersion(controller ? controller->installedVersion() : bundleVersion()),
      m_controller(std::move(controller)),
      m_didLoadAppcast(std::move(didLoadAppcast)),
      m_fixtureAutomaticallyChecks(m_policy.automaticallyChecksForUpdates) {
    if (!m_controller) return;
    m_canCheck = m_controller->canCheckForUpdates();
    // The copies start from the controller's current values, before any signal has arrived.
    m_lastCheckedAt = m_controller->lastUpdateCheckDate();
    // A change of the client's can-check value reaches the mirrors one turn of the main loop later.
    connect(m_controller.get(), &AppcastUpdater::canCheckForUpdatesChanged, this, &ParvelleUpdater::refresh,
            Qt::QueuedConnection);
    // This connection is direct, so feedLoaded runs while the controller is still finishing the
    // check.
    connect(m_controller.get(), &AppcastUpdater::didFinishLoadingAppcast, this, &ParvelleUpdater::feedLoaded);
}

ParvelleUpdater::ParvelleUpdater(UpdaterPolicy policy, bool canCheckForUpdates, std::optional<QDateTime> lastCheckedAt,
                                 QString installedVersion, LoadHook didLoadAppcast, QObject* parent)
    : QObject(parent),
      m_policy(std::move(policy)),
      m_installedVersion(std::move(installedVersion)),
      m_didLoadAppcast(std::move(didLoadAppcast)),
      m_canCheck(canCheckForUpdates),
      m_lastCheckedAt(std::move(lastCheckedAt)),
      m_fixtureAutomaticallyChecks(m_policy.automaticallyChecksForUpdates) {}

ParvelleUpdater::~ParvelleUpdater() = default;

std::unique_ptr<ParvelleUpdater> ParvelleUpdater::release(QSettings* settings, LoadHook didLoadAppcast) {
    // The client gets the build's feed URL and the application's version.
    auto client = std::make_unique<AppcastUpdater>(UpdaterPolicy::feed(), bundleVersion(), settings);
    return std::make_unique<ParvelleUpdater>(UpdaterPolicy::release(), std::move(client), std::move(didLoadAppcast));
}

QString ParvelleUpdater::bundleVersion() {
    const QString version = QCoreApplication::applicationVersion();
    // "?" does not parse as a version, so a build without a version reports
    // installedVersionUnknown on every check.
    return version.isEmpty() ? QStringLiteral("?") : version;
}

bool ParvelleUpdater::automaticallyChecksForUpdates() const {
    return m_controller ? m_controller->automaticallyChecksForUpdates() : m_fixtureAutomaticallyChecks;
}

void ParvelleUpdater::setAutomaticallyChecksForUpdates(bool on) {
    // Setting the current value again emits nothing.
    if (on == automaticallyChecksForUpdates()) return;
    if (m_controller) m_controller->setAutomaticallyChecksForUpdates(on);
    else m_fixtureAutomaticallyChecks = on;
    emit automaticallyChecksForUpdatesChanged(on);
}

bool ParvelleUpdater::start() {
    // Without a controller, or with a policy that is not startable, nothing runs and false is
    // returned.
    if (!m_policy.isStartable() || !m_controller) return false;
    // On a first start these setters only store their values, because the controller is not
    // started yet. startUpdater then schedules the first check with the policy's interval.
    m_controller->setAutomaticallyDownloadsUpdates(m_policy.automaticallyDownloadsUpdates);
    m_controller->setSendsSystemProfile(m_policy.sendsSystemProfile);
    m_controller->setUpdateCheckInterval(m_policy.checkInterval);
    m_controller->startUpdater();
    if (!m_isRunning) {
        m_isRunning = true;
        emit isRunningChanged(true);
    }
    // Refreshes at once, because the queued signal from startUpdater arrives one turn of the loop
    // later.
    refresh();
    return true;
}

void ParvelleUpdater::refresh() {
    if (!m_controller) return;
    setCanCheck(m_controller->canCheckForUpdates());
    setLastCheckedAt(m_controller->lastUpdateCheckDate());
}

void ParvelleUpdater::checkNow() {
    // The flag is set before the check, so the feed load the check causes is reported as
    // user-initiated.
    m_isUserInitiatedCheckPending = true;
    if (!m_controller) return;
    m_controller->checkForUpdates();
    refresh();
}

void ParvelleUpdater::feedLoaded() {
    // The flag is read and cleared, so only the next load after checkNow carries it.
    const bool userInitiated = m_isUserInitiatedCheckPending;
    m_isUserInitiatedCheckPending = false;
    if (m_didLoadAppcast) m_didLoadAppcast(userInitiated);
}

void ParvelleUpdater::setCanCheck(bool canCheck) {
    if (canCheck == m_canCheck) return;
    m_canCheck = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}

void ParvelleUpdater::setLastCheckedAt(const std::optional<QDateTime>& date) {
    if (date == m_lastCheckedAt) return;
    m_lastCheckedAt = date;
    emit lastCheckedAtChanged();
}

}  // namespace Parvelle
