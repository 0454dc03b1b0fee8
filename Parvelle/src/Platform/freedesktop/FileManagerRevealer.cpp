#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

#include "Parvelle/Platform/FileRevealing.h"

namespace Parvelle {

FileManagerRevealer::FileManagerRevealer(QObject* parent)
    : QObject(parent), openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

FileManagerRevealer::FileManagerRevealer(const QDBusConnection& bus, OpenUrl openUrl, QObject* parent)
    : QObject(parent), bus_(bus), openUrl_(std::move(openUrl)) {}

void FileManagerRevealer::reveal(const QString& path) {
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    if (!bus_->isConnected()) {
        openFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        if (watcher->isError()) {
            openFolder(path);
            return;
        }
        emit revealed(path, true);
    });
}

void FileManagerRevealer::openFolder(const QString& path) {
    if (openUrl_) openUrl_(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    emit revealed(path, false);
}

}  // namespace Parvelle
