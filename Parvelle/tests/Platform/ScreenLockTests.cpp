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

}  // namespace

TEST(ScreenLock, LockedWhenEitherServiceSaysSo) {
    ParvelleTest::app();
    PrivateBus bus;
    if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection services = bus.connect(QStringLiteral("services"));
    StandInLogin login;
    StandInScreenSaver saver;
    ASSERT_TRUE(login.registerOn(services));
    ASSERT_TRUE(saver.registerOn(services));
    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    ScreenLock lock(client, client);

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
    ParvelleTest::app();
    PrivateBus bus;
    if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection services = bus.connect(QStringLiteral("services"));
    StandInLogin login;
    StandInScreenSaver saver;
    saver.silent = true;
    ASSERT_TRUE(login.registerOn(services));
    ASSERT_TRUE(saver.registerOn(services));
    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    const auto timeout = std::chrono::milliseconds(200);
    ScreenLock lock(client, client, timeout);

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
    services.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return !check(); }, 5000));
}

TEST(ScreenLock, WithoutAnyBusTheScreenReadsAsUnlocked) {
    ParvelleTest::app();
    ScreenLock lock(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")));
    EXPECT_FALSE(lock.isLocked());
    EXPECT_FALSE(lock.isLocked());
}
