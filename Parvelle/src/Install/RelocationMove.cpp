/*
 * Moves an install folder to its destination, replacing the destination only after a full copy
 * exists beside it. conflict rejects moves where the source, the destination or its staging folder
 * lies inside another of them. perform validates the paths, clears any leftover staging folder,
 * copies the source into staging, trashes the old destination and renames staging into place; it
 * returns an error text, or nothing on success. RelocationMover runs perform on a worker thread,
 * then, back on its own thread, updates the login item and hands the new executable to Relaunch,
 * quitting once the new copy runs.
 */
#include "Parvelle/Install/RelocationMove.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <set>

#include "Parvelle/Install/InstallBundle.h"
#include "Parvelle/Install/InstallLocation.h"
#include "Parvelle/Platform/FileOperations.h"
#include "Parvelle/Platform/LoginItem.h"
#include "Parvelle/Platform/Trash.h"

namespace Parvelle {

std::optional<QString> RelocationMove::conflict(const QString& from, const QString& to) {
    // For example, moving "/opt/App" to "/opt/App/sub" fails here. The next check stops a move to
    // "/opt", which would swallow the running copy.
    if (InstallBundle::isWithin(to, from)) return QStringLiteral("%1 is the running copy or lies inside it").arg(to);
    if (InstallBundle::isWithin(from, to))
        return QStringLiteral("the running copy lies inside %1; it was left as it is").arg(to);
    const QString staging = InstallLocation::stagingPath(to);
    if (InstallBundle::isWithin(from, staging))
        return QStringLiteral("the running copy lies inside %1; it was left as it is").arg(staging);
    return std::nullopt;
}

namespace {

// Whether a staging folder left behind is wholly a copy of the app: it carries
// the marker, and each of its entries is one a copy of the source holds too.
bool isStaleCopy(const QString& staging, const QString& source, const FileOperations& files) {
    // A folder without the marker is never treated as a leftover, so perform sends it to the trash
    // rather than deleting it.
    if (!InstallBundle::hasMarker(staging, files)) return false;
    const auto left = files.entries(staging);
    const auto copied = files.entries(source);
    // If either listing fails, the folder is not called stale and goes to the trash.
    if (!left || !copied) return false;
    std::set<std::pair<QString, FileOperations::Entry::Kind>> known;
    // Entries match on both path and kind. A single extra entry, or a folder where the source has
    // a file, makes the staging folder not stale.
    for (const FileOperations::Entry& entry : *copied) known.emplace(entry.path, entry.kind);
    return std::all_of(left->begin(), left->end(), [&](const FileOperations::Entry& entry) {
        return known.contains({entry.path, entry.kind});
    });
}

}  // namespace

std::optional<QString> RelocationMove::perform(const QString& from, const QString& to, FileOperations& files,
                                               Trash& trash) {
    const QString name = InstallLocation::bundleName(to);
    // Rejects the same degenerate names that InstallLocation::destination does.
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("%1 is no place to move to").arg(to);
    if (auto reason = conflict(from, to)) return reason;
    if (!InstallBundle::hasMarker(from, files))
        return QStringLiteral("%1 is not an install folder of Parvelle").arg(from);
    // An existing destination is replaced only when it carries the install marker.
    if (files.exists(to) && !InstallBundle::hasMarker(to, files))
        return QStringLiteral("%1 holds something that is not Parvelle; it was left as it is").arg(to);

    QString error;
    const QString staging = InstallLocation::stagingPath(to);
    if (files.exists(staging)) {
        // Only the app's own leftovers are deleted; anything else can be got back from the trash.
        const bool cleared = isStaleCopy(staging, from, files) ? files.removeAll(staging, &error)
                                                               : trash.moveToTrash(staging, &error);
        if (!cleared) return error;
    }
    // The destination's parent folder is created before copying, so that the staging sibling has
    // somewhere to go.
    if (!files.makeFolder(QFileInfo(to).absolutePath(), &error)) return error;
    // A partial copy is removed; any error while removing it is dropped so the copy error is what
    // gets reported.
    if (!files.copyTree(from, staging, &error)) {
        QString ignored;
        files.removeAll(staging, &ignored);
        return error;
    }
    // The staging copy stays when the trash refuses; the next attempt removes it.
    if (files.exists(to) && !trash.moveToTrash(to, &error)) return error;
    // If the rename fails, the staging copy is removed. The source is never touched, so the
    // running copy remains usable.
    if (!files.move(staging, to, &error)) {
        QString ignored;
        files.removeAll(staging, &ignored);
        return error;
    }
    return std::nullopt;
}

RelocationMover::RelocationMover(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies)), m_relaunch(m_dependencies.relaunch) {
    // Once the new copy answers, this process quits. A relaunch failure clears the busy flag so
    // the user can try again.
    connect(&m_relaunch, &Relaunch::running, this, [this] {
        if (m_dependencies.quit) m_dependencies.quit();
    });
    connect(&m_relaunch, &Relaunch::failed, this, [this](const QString& error) {
        m_busy = false;
        emit failed(error);
    });
}

void RelocationMover::start(const QString& from, const QString& to) {
    if (m_busy) return;
    // The flag clears only on failure; on success, the process is expected to quit.
    m_busy = true;
    // The copy runs on a worker; only the paths and the stateless file services cross.
    FileOperations* files = m_dependencies.files;
    Trash* trash = m_dependencies.trash;
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcher<std::optional<QString>>::finished, this, [this, watcher, to] {
        // deleteLater only queues the deletion, so the result is still read safely on the next
        // line.
        watcher->deleteLater();
        moved(to, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([files, trash, from, to] {
        return RelocationMove::perform(from, to, *files, *trash);
    }));
}

void RelocationMover::moved(const QString& to, const std::optional<QString>& error) {
    if (error) {
        m_busy = false;
        emit failed(*error);
        return;
    }
    const QString executable = InstallLocation::executable(to);
    if (m_dependencies.loginItem) {
        QString loginError;
        // A login item that cannot be updated produces only a warning; the relaunch goes ahead
        // regardless.
        if (!m_dependencies.loginItem->relocate(executable, &loginError))
            qWarning("Parvelle: the autostart entry still names the old copy: %s", qPrintable(loginError));
    }
    m_relaunch.start(executable);
}

}  // namespace Parvelle
