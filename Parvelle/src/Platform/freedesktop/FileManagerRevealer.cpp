/*
 * Shows a file in the file manager. It asks a D-Bus service's ShowItems to select the path; when
 * the bus is not connected or the call fails, it opens the parent folder through openUrl_ instead.
 * revealed carries the path and whether it was selected (true) or only its folder opened (false).
 * failed runs when the folder could not be opened either.
 */
#include <memory>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include "Parvelle/Platform/FileRevealing.h"

namespace Parvelle {

// By default, folders are opened with xdg-open.
FileManagerRevealer::FileManagerRevealer(QObject* parent) : QObject(parent), openUrl_(&FileManagerRevealer::openWithDesktop) {}

FileManagerRevealer::FileManagerRevealer(const QDBusConnection& bus, OpenUrl openUrl, QObject* parent)
    : QObject(parent), bus_(bus), openUrl_(std::move(openUrl)) {}

void FileManagerRevealer::reveal(const QString& path, Failed failed) {
    // The session bus is looked up on first use unless one was given.
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    if (!bus_->isConnected()) {
        openFolder(path, std::move(failed));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path, failed = std::move(failed)] {
        watcher->deleteLater();
        if (watcher->isError()) {
            openFolder(path, failed);
            return;
        }
        emit revealed(path, true);
    });
}

void FileManagerRevealer::openFolder(const QString& path, Failed failed) {
    if (!openUrl_) {
        if (failed) failed();
        return;
    }
    // openUrl_ may answer after this object is gone; the guard keeps revealed from being emitted
    // on a deleted object.
    QPointer<FileManagerRevealer> self(this);
    openUrl_(QUrl::fromLocalFile(QFileInfo(path).absolutePath()), [self, path, failed = std::move(failed)](bool opened) {
        if (!opened) {
            if (failed) failed();
            return;
        }
        if (self) emit self->revealed(path, false);
    });
}

void FileManagerRevealer::openWithDesktop(const QUrl& url, std::function<void(bool opened)> done) {
    // With no parent, the process is deleted through finish().
    auto* process = new QProcess();
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Answered once: xdg-open could not start, or ended (well or with an error).
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto finish = [process, answer](bool opened) {
        process->deleteLater();
        if (!*answer) return;
        const auto call = std::exchange(*answer, {});
        call(opened);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [finish](int code, QProcess::ExitStatus status) { finish(status == QProcess::NormalExit && code == 0); });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        // Only a failed start answers here; other outcomes answer through finished.
        if (error == QProcess::FailedToStart) finish(false);
    });
    process->start();
}

}  // namespace Parvelle
