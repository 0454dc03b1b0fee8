#pragma once
// A stand-in for the desktop's file manager on a test bus: it answers
// org.freedesktop.FileManager1.ShowItems and keeps the URIs it was shown.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

namespace ParvelleTest {

class FakeFileManager : public QDBusVirtualObject {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.FileManager1");

    QStringList shown;

    bool registerOn(QDBusConnection& bus) {
        return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this) &&
               bus.registerService(service);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != service || message.member() != QStringLiteral("ShowItems")) return false;
        if (!message.arguments().isEmpty()) shown << message.arguments().at(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

}  // namespace ParvelleTest
