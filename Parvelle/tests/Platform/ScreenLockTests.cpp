// The screen-lock check against stand-ins for logind and the screensaver on a
// private bus: either one saying "locked" is enough, and a service that never
// answers never holds the check up.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include "Parvelle/Platform/SystemState.h"
#include "PrivateBus.h"
#include "QtTestSupport.h"

using namespace Parvelle;
using ParvelleTest::PrivateBus;

namespace {

const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");

// logind: this process's session, and its LockedHint.
class StandInLogin : public QDBusVirtualObject {
public:
    bool lockedHint = false;
    int hintQuestions = 0;

    bool registerOn(QDBusConnection& bus) {
        return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this,
                                         QDBusConnection::SubPath) &&
               bus.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QStringLiteral("GetSessionByPID")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kSessionPath))));
            return true;
        }
        if (message.path() == kSessionPath && message.member() == QStringLiteral("Get")) {
            ++hintQuestions;
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(lockedHint))));
            return true;
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }
};

// org.freedesktop.ScreenSaver; a silent one takes every question and never answers.
class StandInScreenSaver : public QDBusVirtualObject {
public:
    bool active = false;
    bool silent = false;
    int questions = 0;

    bool registerOn(QDBusConnection& bus) {
        return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this) &&
               bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("GetActive")) return false;
        ++questions;
        if (!silent) connection.send(message.createReply(active));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

// Both stand-ins on a private bus, and the bus the check asks them on.
struct StandIns {
    PrivateBus bus;
    QDBusConnection services{QString()};
    QDBusConnection client{QString()};
    StandInLogin login;
    StandInScreenSaver saver;

    // False when no bus could be started.
    bool start() {
        ParvelleTest::app();
        if (bus.address.isEmpty()) return false;
        services = bus.connect(QStringLiteral("services"));
        client = bus.connect(QStringLiteral("client"));
        return login.registerOn(services) && saver.registerOn(services);
    }
};

}  // namespace

TEST(ScreenLock, LockedWhenEitherServiceSaysSo) {
    StandIns stand;
    if (!stand.start()) GTEST_SKIP() << "dbus-daemon is not available";
    StandInLogin& login = stand.login;
    StandInScreenSaver& saver = stand.saver;
    ScreenLock lock(stand.client, stand.client);

    const struct {
        bool lockedHint;
        bool saverActive;
        bool locked;
    } cases[] = {
        {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}, {false, false, false},
    };
    for (const auto& c : cases) {
        login.lockedHint = c.lockedHint;
        saver.active = c.saverActive;
        // Two more questions each: the second is asked only once the first was answered.
        const int hintSeen = login.hintQuestions, saverSeen = saver.questions;
        ASSERT_TRUE(ParvelleTest::waitUntil(
            [&] {
                lock.isLocked();
                return login.hintQuestions >= hintSeen + 2 && saver.questions >= saverSeen + 2;
            },
            5000));
        EXPECT_EQ(lock.isLocked(), c.locked) << c.lockedHint << c.saverActive;
    }
}

TEST(ScreenLock, AScreenSaverThatNeverAnswersHoldsNothingUp) {
    StandIns stand;
    if (!stand.start()) GTEST_SKIP() << "dbus-daemon is not available";
    StandInLogin& login = stand.login;
    StandInScreenSaver& saver = stand.saver;
    saver.silent = true;
    const auto timeout = std::chrono::milliseconds(200);
    ScreenLock lock(stand.client, stand.client, timeout);

    // Asked as clean-on-copy asks (every poll), the check answers at once,
    // from what logind said, while the screensaver keeps its questions.
    QElapsedTimer running;
    running.start();
    qint64 longest = 0;
    const auto check = [&] {
        QElapsedTimer call;
        call.start();
        const bool locked = lock.isLocked();
        longest = std::max(longest, call.elapsed());
        return locked;
    };
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return !check() && login.hintQuestions >= 2; }, 5000));
    login.lockedHint = true;
    EXPECT_TRUE(ParvelleTest::waitUntil(check, 5000));
    ParvelleTest::waitUntil([&] { return check() && running.elapsed() > 3 * timeout.count(); }, 5000);
    EXPECT_LT(longest, timeout.count());
    // One question at a time: a new one only once the last has timed out.
    EXPECT_GE(saver.questions, 1);
    EXPECT_LE(saver.questions, running.elapsed() / timeout.count() + 1);

    // Then the screensaver is gone altogether: unlocked once logind says so.
    login.lockedHint = false;
    stand.services.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return !check(); }, 5000));
}

TEST(ScreenLock, WithoutAnyBusTheScreenReadsAsUnlocked) {
    ParvelleTest::app();
    ScreenLock lock(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")));
    EXPECT_FALSE(lock.isLocked());
    EXPECT_FALSE(lock.isLocked());
}
