/*
 * Starts a new copy of the app as a detached process and polls until it answers, exits or runs out
 * of time. Before launching, it gives up the single-instance hold and the shortcuts through
 * optional callbacks, so the new copy can take them. Success emits running. Every failure goes
 * through fail(), which takes both back and emits failed with a reason.
 */
#include "Parvelle/Install/Relaunch.h"

#include <QFileInfo>

#include "Parvelle/Platform/ProcessLauncher.h"

namespace Parvelle {

const QString Relaunch::argument = QStringLiteral("--relaunched");

Relaunch::Relaunch(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies)) {
    m_timer.setInterval(m_dependencies.pollMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &Relaunch::poll);
}

void Relaunch::start(const QString& executable) {
    // An active timer means a relaunch is already in progress, so a second start is ignored.
    if (m_timer.isActive()) return;
    if (m_dependencies.releaseInstance) m_dependencies.releaseInstance();
    if (m_dependencies.releaseShortcuts) m_dependencies.releaseShortcuts();
    QString error;
    // Passes the relaunch flag and uses the executable's own folder as the working directory. An
    // empty result means the process never started.
    m_pid = m_dependencies.launcher->startDetached(executable, {argument}, QFileInfo(executable).absolutePath(), &error);
    if (!m_pid) {
        fail(QStringLiteral("%1 could not be started: %2").arg(executable, error));
        return;
    }
    m_elapsed.start();
    m_timer.start();
    // Polling once at once means a copy that already answers does not wait a whole interval.
    poll();
}

void Relaunch::poll() {
    // A missing callback counts as not answering, so without it only exit or the timeout ends the
    // wait.
    auto answers = [this] { return m_dependencies.newCopyAnswers && m_dependencies.newCopyAnswers(); };
    if (answers()) {
        m_timer.stop();
        emit running();
        return;
    }
    // Asked again after the process is seen gone: it may have answered just before it ended.
    if (!m_dependencies.launcher->isRunning(*m_pid)) {
        if (answers()) {
            m_timer.stop();
            emit running();
            return;
        }
        fail(QStringLiteral("the new copy ended before it was up"));
        return;
    }
    // The timeout is checked only while the process still runs and has not answered. With a 100 ms
    // interval and a 5000 ms limit, that is about fifty polls.
    if (m_elapsed.elapsed() > m_dependencies.timeoutMilliseconds)
        fail(QStringLiteral("the new copy did not come up in time"));
}

// Stopping the timer first ensures no further poll runs after the failure is reported.
void Relaunch::fail(const QString& error) {
    m_timer.stop();
    if (m_dependencies.reclaimInstance) m_dependencies.reclaimInstance();
    if (m_dependencies.reclaimShortcuts) m_dependencies.reclaimShortcuts();
    emit failed(error);
}

}  // namespace Parvelle
