#pragma once
// A private D-Bus daemon for the length of a test, so stand-in desktop
// services can be registered without touching the user's session bus.

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace ParvelleTest {

class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty()) return;
        process.start(daemon, {"--session", "--nofork", "--print-address=1"});
        if (!process.waitForReadyRead(5000)) return;
        address = QString::fromUtf8(process.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : connections) QDBusConnection::disconnectFromBus(name);
        process.kill();
        process.waitForFinished(2000);
    }
    // A named connection to this bus, dropped with it.
    QDBusConnection connect(const QString& name) {
        connections << name;
        return QDBusConnection::connectToBus(address, name);
    }

    QProcess process;
    QString address;
    QStringList connections;
};

}  // namespace ParvelleTest
