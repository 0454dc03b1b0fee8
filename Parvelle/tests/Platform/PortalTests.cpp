// The appearance watcher against a stand-in desktop portal on a private bus.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include "Parvelle/Design/Theme.h"
#include "PrivateBus.h"

using namespace Parvelle;
using ParvelleTest::PrivateBus;

namespace {

// Exported under the portal's Settings interface name, so its public slots answer as that
// interface's methods once the object is registered on the portal path.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
public slots:
    // Every group and key not matched reads as uint 0. The two matches are what the test checks:
    // color-scheme 1 is expected to come out as ColorScheme::dark, and enable-animations false as
    // reduceMotion true.
    QDBusVariant Read(const QString& group, const QString& key) {
        QVariant value = QVariant::fromValue(uint(0));
        if (group == "org.freedesktop.appearance" && key == "color-scheme") value = QVariant::fromValue(uint(1));
        if (group == "org.gnome.desktop.interface" && key == "enable-animations") value = QVariant(false);
        // Read wraps the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }
};


}  // namespace

TEST(PortalWatcherTest, ReadsAndFollowsThePortal) {
    PrivateBus bus;
    if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";

    QDBusConnection portal = bus.connect("portal");
    ASSERT_TRUE(portal.isConnected());
    FakePortalSettings settings;
    // The object and the service name are both in place before the watcher starts, so its first
    // reads find an answer on the bus.
    ASSERT_TRUE(portal.registerObject("/org/freedesktop/portal/desktop", &settings, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portal.registerService("org.freedesktop.portal.Desktop"));

    QDBusConnection client = bus.connect("client");
    SystemAppearance appearance;
    // The spies exist before the watcher is built and started, so an emission that comes as soon
    // as start() runs is still recorded.
    QSignalSpy scheme(&appearance, &SystemAppearance::colorSchemeChanged);
    QSignalSpy motion(&appearance, &SystemAppearance::reduceMotionChanged);
    PortalAppearanceWatcher watcher(appearance, client);
    ASSERT_TRUE(watcher.start());

    // QSignalSpy::wait only counts an emission that happens while it waits. If the signal came
    // earlier, wait times out and returns false, so the recorded count of one is accepted as well.
    ASSERT_TRUE(scheme.wait(5000) || scheme.count() == 1);
    EXPECT_EQ(appearance.colorScheme(), ColorScheme::dark);
    // The motion signal may already have been recorded while the test waited for the scheme; it
    // waits only when nothing is recorded yet.
    if (motion.count() == 0) motion.wait(5000);
    EXPECT_TRUE(appearance.reduceMotion());

    // The portal announces a switch back to light.
    QDBusMessage changed = QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                                      "org.freedesktop.portal.Settings", "SettingChanged");
    // The arguments are group, key and value, with the value wrapped in a variant. Here 0 is the
    // value expected to read as ColorScheme::light.
    changed << QString("org.freedesktop.appearance") << QString("color-scheme")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(0))));
    ASSERT_TRUE(portal.send(changed));
    ASSERT_TRUE(scheme.wait(5000));
    EXPECT_EQ(appearance.colorScheme(), ColorScheme::light);
}

// No service is registered on this bus, yet start() still succeeds. Nothing is emitted within 500
// ms, and the appearance keeps light and no reduced motion.
TEST(PortalWatcherTest, NoPortalLeavesTheDefaults) {
    PrivateBus bus;
    if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection client = bus.connect("client");
    SystemAppearance appearance;
    PortalAppearanceWatcher watcher(appearance, client);
    ASSERT_TRUE(watcher.start());
    QSignalSpy scheme(&appearance, &SystemAppearance::colorSchemeChanged);
    EXPECT_FALSE(scheme.wait(500));
    EXPECT_EQ(appearance.colorScheme(), ColorScheme::light);
    EXPECT_FALSE(appearance.reduceMotion());
}

#include "PortalTests.moc"
