#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <unistd.h>

#include "Parvelle/Platform/SystemState.h"

namespace Parvelle {

namespace {
constexpr int kTimeoutMs = 250;

std::optional<bool> logindLockedHint() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    manager.setTimeout(kTimeoutMs);
    QDBusReply<QDBusObjectPath> session =
        manager.call(QStringLiteral("GetSessionByPID"), static_cast<quint32>(::getpid()));
    if (!session.isValid()) return std::nullopt;
    QDBusInterface properties(QStringLiteral("org.freedesktop.login1"), session.value().path(),
                              QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    properties.setTimeout(kTimeoutMs);
    QDBusReply<QVariant> hint = properties.call(QStringLiteral("Get"), QStringLiteral("org.freedesktop.login1.Session"),
                                                QStringLiteral("LockedHint"));
    if (!hint.isValid() || hint.value().typeId() != QMetaType::Bool) return std::nullopt;
    return hint.value().toBool();
}

std::optional<bool> screenSaverActive() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                         QStringLiteral("org.freedesktop.ScreenSaver"), bus);
    saver.setTimeout(kTimeoutMs);
    QDBusReply<bool> active = saver.call(QStringLiteral("GetActive"));
    if (!active.isValid()) return std::nullopt;
    return active.value();
}
}  // namespace

bool ScreenLock::isLocked() const {
    if (auto locked = logindLockedHint()) return *locked;
    return screenSaverActive().value_or(false);
}

}  // namespace Parvelle
