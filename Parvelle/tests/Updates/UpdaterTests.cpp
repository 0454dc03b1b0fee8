// The update client against a feed served on loopback (found, up to date,
// refused, oversized, unreachable), its schedule, and the app's updater over
// it: the policy table, what start() writes, the mirrors and the feed hook.
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Parvelle/Updates/AppcastUpdater.h"
#include "Parvelle/Updates/ParvelleUpdater.h"
#include "Parvelle/Updates/UpdaterPolicy.h"
#include "QtTestSupport.h"
#include "Updates/LoopbackFeedServer.h"

using namespace Parvelle;
using Outcome = UpdateCheckResult::Outcome;

namespace {

struct Client {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    ParvelleTest::LoopbackFeedServer server;
    std::vector<UpdateCheckResult> shown;
    std::unique_ptr<AppcastUpdater> updater;

    explicit Client(const QString& installed = QStringLiteral("1.0.0")) {
        ParvelleTest::app();
        updater = std::make_unique<AppcastUpdater>(server.url(), installed, &settings);
        updater->setUserDriver([this](const UpdateCheckResult& result) { shown.push_back(result); });
        updater->setScheduleFloor(0);
    }
    // Starts (with automatic checks off, so only asked checks run) and runs one check.
    UpdateCheckResult checkOnce() {
        updater->setAutomaticallyChecksForUpdates(false);
        updater->startUpdater();
        QSignalSpy finished(updater.get(), &AppcastUpdater::checkFinished);
        updater->checkForUpdates();
        EXPECT_TRUE(finished.wait(15000));
        return updater->lastResult().value_or(UpdateCheckResult{});
    }
};

}  // namespace

TEST(UpdaterPolicy, ReleaseAndOffPolicies) {
    const UpdaterPolicy& release = UpdaterPolicy::release();
    EXPECT_TRUE(release.automaticallyChecksForUpdates);
    EXPECT_FALSE(release.automaticallyDownloadsUpdates);
    EXPECT_FALSE(release.sendsSystemProfile);
    EXPECT_EQ(release.checkInterval, 86400);
    EXPECT_TRUE(release.performsBackgroundNetworkActivity());
    // The feed is a build setting, empty unless the build names one.
    EXPECT_EQ(release.feedURL, UpdaterPolicy::feed());
    EXPECT_EQ(release.isStartable(), UpdaterPolicy::feed().has_value());

    const UpdaterPolicy& off = UpdaterPolicy::m3();
    EXPECT_FALSE(off.isStartable());
    EXPECT_FALSE(off.performsBackgroundNetworkActivity());

    const UpdaterPolicy downloadsOnly{false, true, false, std::nullopt, 60};
    EXPECT_TRUE(downloadsOnly.performsBackgroundNetworkActivity());

    UpdaterPolicy a{true, false, false, QUrl(QStringLiteral("https://e.org/a.xml")), 86400};
    UpdaterPolicy b = a;
    EXPECT_EQ(a, b);
    b.checkInterval = 86400.5;
    EXPECT_NE(a, b);
    b = a;
    b.feedURL = std::nullopt;
    EXPECT_NE(a, b);
    a.feedURL = std::nullopt;
    EXPECT_EQ(a, b);
}

TEST(AppcastUpdater, ChecksTheFeedOnLoopbackAndShowsWhatItFound) {
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        Outcome outcome;
        std::optional<AppcastError> feedError;
        std::optional<UpdateCheckResult::Failure> failure;
    };
    const Case cases[] = {
        {"newer version", 200, ParvelleTest::feedOf({"0.9", "1.1.0"}), Outcome::updateAvailable, {}, {}},
        {"up to date", 200, ParvelleTest::feedOf({"0.9", "1.0"}), Outcome::upToDate, {}, {}},
        {"not found", 404, "<html>gone</html>", Outcome::failed, {}, UpdateCheckResult::Failure::httpStatus},
        {"not XML", 200, "<<<>>>", Outcome::failed, AppcastError::notXml, {}},
        {"garbage version", 200, ParvelleTest::feedOf({"1.0", "soon"}), Outcome::failed, AppcastError::badVersion, {}},
    };
    for (const Case& c : cases) {
        Client client;
        client.server.status = c.status;
        client.server.body = c.body;
        QSignalSpy loaded(client.updater.get(), &AppcastUpdater::didFinishLoadingAppcast);
        const UpdateCheckResult result = client.checkOnce();
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(result.feedError, c.feedError) << c.what;
        EXPECT_EQ(result.failure, c.failure) << c.what;
        // A feed that was read counts as loaded; a refused one does not.
        EXPECT_EQ(loaded.count(), c.outcome == Outcome::failed ? 0 : 1) << c.what;
        // A check the user asked for is always shown; the time of the check is kept.
        ASSERT_EQ(client.shown.size(), 1u) << c.what;
        EXPECT_TRUE(client.updater->lastUpdateCheckDate().has_value()) << c.what;
        EXPECT_TRUE(client.updater->canCheckForUpdates()) << c.what;
        if (c.outcome == Outcome::updateAvailable) {
            EXPECT_EQ(result.newest->link, QUrl(QStringLiteral("https://parvelle.example/download/1.1.0")));
        }
    }
}

TEST(AppcastUpdater, CutsAnOversizedFeedShortAndSendsNoIdentity) {
    for (bool omitLength : {false, true}) {
        Client client;
        client.server.omitLength = omitLength;
        client.server.body = QByteArray(8 * Appcast::maxBytes, 'x');
        const UpdateCheckResult result = client.checkOnce();
        EXPECT_EQ(result.feedError, AppcastError::tooLarge) << omitLength;
        ASSERT_EQ(client.server.requests.size(), 1);
        const QByteArray request = client.server.requests.front().toLower();
        EXPECT_TRUE(request.startsWith("get /releases/appcast.xml http/1.1"));
        EXPECT_TRUE(request.contains("user-agent: parvelle\r\n"));
        EXPECT_FALSE(request.contains("cookie"));
    }
}

TEST(AppcastUpdater, AnUnreachableServerIsAFailedCheck) {
    ParvelleTest::app();
    QUrl closed;
    {
        ParvelleTest::LoopbackFeedServer gone;
        closed = gone.url();
    }
    AppcastUpdater updater(closed, QStringLiteral("1.0"));
    updater.setAutomaticallyChecksForUpdates(false);
    updater.startUpdater();
    QSignalSpy finished(&updater, &AppcastUpdater::checkFinished);
    updater.checkForUpdates();
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_EQ(updater.lastResult()->failure, UpdateCheckResult::Failure::unreachable);
}

TEST(AppcastUpdater, ChecksNothingUntilStartedAndNothingWithoutAFeed) {
    Client client;
    EXPECT_FALSE(client.updater->canCheckForUpdates());
    client.updater->checkForUpdates();
    ParvelleTest::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(client.server.requests.isEmpty());

    AppcastUpdater noFeed(std::nullopt, QStringLiteral("1.0"));
    noFeed.startUpdater();
    EXPECT_FALSE(noFeed.isStarted());
    EXPECT_FALSE(noFeed.canCheckForUpdates());
}

TEST(AppcastUpdater, SchedulesTheNextCheckAnIntervalAfterTheLast) {
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    struct Case {
        std::optional<QDateTime> last;
        int floor;
        qint64 delay;
    };
    const Case cases[] = {
        {std::nullopt, 0, 0},                       // never checked: at once
        {std::nullopt, 10000, 10000},               // ... but not before the floor
        {now.addSecs(-3600), 0, 82800 * 1000LL},    // an hour ago: the rest of the day
        {now.addDays(-3), 0, 0},                    // overdue
        {now.addSecs(3600), 0, 86400 * 1000LL},     // the clock went back: a full interval
        {now.addSecs(-86399), 5000, 5000},          // due in a second, held to the floor
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppcastUpdater::nextCheckDelay(c.last, now, 86400, c.floor), c.delay);
}

// A laptop that sleeps: the process's timers stand still while the wall
// clock moves on. The daily check comes once the wall clock says a day has
// passed since the last one, however little time the process itself saw.
TEST(AppcastUpdater, TheDailyCheckFollowsTheWallClockThroughSleep) {
    Client client;
    client.server.body = ParvelleTest::feedOf({"1.0"});
    const QDateTime lastCheck(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    QDateTime wall = lastCheck.addSecs(60);
    client.updater->setClock([&] { return wall; });
    client.settings.setValue(AppcastUpdater::lastCheckKey, lastCheck.toString(Qt::ISODateWithMs));
    client.updater->setWallClockPoll(20);
    QSignalSpy finished(client.updater.get(), &AppcastUpdater::checkFinished);
    client.updater->startUpdater();  // automatic checks are on by default

    const auto requestsAfterWaking = [&](const QDateTime& woken, qsizetype expected) {
        wall = woken;
        // A check that is due comes within a few polls; ten polls bring no other.
        ParvelleTest::waitUntil([&] { return client.server.requests.size() == expected; }, 5000);
        ParvelleTest::waitUntil([] { return false; }, 200);
        return client.server.requests.size();
    };
    // Asleep for most of a day: not due yet.
    EXPECT_EQ(requestsAfterWaking(lastCheck.addSecs(86400 - 1), 0), 0);
    // A day after the last check: one scheduled check, and no other.
    EXPECT_EQ(requestsAfterWaking(lastCheck.addSecs(86400), 1), 1);
    ASSERT_TRUE(finished.count() == 1 || finished.wait(15000));
    EXPECT_FALSE(finished.first().at(1).toBool());  // not asked for
    // Asleep for three days: one check on waking, the next a day after it.
    EXPECT_EQ(requestsAfterWaking(lastCheck.addDays(4), 2), 2);
    EXPECT_EQ(requestsAfterWaking(lastCheck.addDays(5).addSecs(-1), 2), 2);
    EXPECT_EQ(requestsAfterWaking(lastCheck.addDays(5), 3), 3);
}

TEST(AppcastUpdater, AScheduledCheckShowsOnlyANewVersion) {
    for (bool newer : {false, true}) {
        Client client;
        client.server.body = ParvelleTest::feedOf({newer ? "2.0" : "1.0"});
        QSignalSpy finished(client.updater.get(), &AppcastUpdater::checkFinished);
        client.updater->setUpdateCheckInterval(3600);
        client.updater->startUpdater();  // automatic checks are on by default; never checked: due now
        ASSERT_TRUE(finished.wait(15000));
        EXPECT_FALSE(finished.first().at(1).toBool());  // not asked for
        EXPECT_EQ(client.shown.size(), newer ? 1u : 0u);
        // Turning automatic checks off stops the schedule; the choice is kept in the settings.
        client.updater->setAutomaticallyChecksForUpdates(false);
        EXPECT_FALSE(client.settings.value(AppcastUpdater::automaticKey).toBool());
    }
}

TEST(ParvelleUpdater, StartAppliesThePolicyButLeavesTheUsersAutomaticChoice) {
    Client client;
    client.settings.setValue(AppcastUpdater::automaticKey, false);  // the user turned checks off last time
    AppcastUpdater* raw = client.updater.get();
    UpdaterPolicy policy = UpdaterPolicy::release();
    policy.feedURL = client.server.url();
    policy.automaticallyDownloadsUpdates = true;
    policy.checkInterval = 7200;
    ParvelleUpdater updater(policy, std::move(client.updater));
    QSignalSpy running(&updater, &ParvelleUpdater::isRunningChanged);
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_TRUE(updater.start());
    EXPECT_TRUE(updater.isRunning());
    EXPECT_EQ(running.count(), 1);
    EXPECT_EQ(raw->updateCheckInterval(), 7200);
    EXPECT_TRUE(raw->automaticallyDownloadsUpdates());
    EXPECT_FALSE(raw->sendsSystemProfile());
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_TRUE(updater.canCheckForUpdates());

    // No feed in the policy, or no client: start does nothing.
    ParvelleUpdater noFeed(UpdaterPolicy::m3(), std::make_unique<AppcastUpdater>(client.server.url(), QStringLiteral("1")));
    EXPECT_FALSE(noFeed.start());
    EXPECT_FALSE(noFeed.isRunning());
    EXPECT_FALSE(noFeed.controller()->isStarted());
}

TEST(ParvelleUpdater, TellsTheHookOnceWhetherTheUserAskedForTheLoadedFeed) {
    Client client;
    client.server.body = ParvelleTest::feedOf({"1.0"});
    client.updater->setAutomaticallyChecksForUpdates(false);
    AppcastUpdater* raw = client.updater.get();
    UpdaterPolicy policy = UpdaterPolicy::release();
    policy.feedURL = client.server.url();
    std::vector<bool> hook;
    ParvelleUpdater updater(policy, std::move(client.updater), [&](bool asked) { hook.push_back(asked); });
    ASSERT_TRUE(updater.start());
    QSignalSpy lastChecked(&updater, &ParvelleUpdater::lastCheckedAtChanged);
    QSignalSpy canCheck(&updater, &ParvelleUpdater::canCheckForUpdatesChanged);

    updater.checkNow();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return hook.size() == 1 && updater.canCheckForUpdates(); }, 15000));
    EXPECT_EQ(hook, std::vector<bool>{true});
    EXPECT_TRUE(updater.lastCheckedAt().has_value());
    EXPECT_GE(lastChecked.count(), 1);
    EXPECT_GE(canCheck.count(), 2);  // off while the check ran, on again after

    // The next load that nobody asked for (a scheduled one) is reported as such.
    QSignalSpy finished(raw, &AppcastUpdater::checkFinished);
    raw->setUpdateCheckInterval(1);
    raw->setAutomaticallyChecksForUpdates(true);
    ASSERT_TRUE(finished.wait(15000));
    ParvelleTest::waitUntil([&] { return hook.size() == 2; }, 2000);
    EXPECT_EQ(hook, (std::vector<bool>{true, false}));

    // A refresh that reads the same values tells nobody.
    raw->setAutomaticallyChecksForUpdates(false);
    ParvelleTest::waitUntil([&] { return updater.canCheckForUpdates(); }, 5000);
    lastChecked.clear();
    canCheck.clear();
    updater.refresh();
    EXPECT_EQ(lastChecked.count(), 0);
    EXPECT_EQ(canCheck.count(), 0);
}

TEST(ParvelleUpdater, AFixtureUpdaterNeverStartsAndKeepsItsOwnSwitch) {
    ParvelleTest::app();
    const QDateTime checked(QDate(2024, 2, 3), QTime(4, 5), Qt::UTC);
    ParvelleUpdater fixture(UpdaterPolicy::release(), false, checked, QStringLiteral("1.2.3"));
    QSignalSpy automatic(&fixture, &ParvelleUpdater::automaticallyChecksForUpdatesChanged);
    QSignalSpy lastChecked(&fixture, &ParvelleUpdater::lastCheckedAtChanged);
    EXPECT_FALSE(fixture.start());
    EXPECT_FALSE(fixture.isRunning());
    EXPECT_EQ(fixture.installedVersion(), QStringLiteral("1.2.3"));
    EXPECT_TRUE(fixture.automaticallyChecksForUpdates());
    fixture.setAutomaticallyChecksForUpdates(false);
    fixture.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(fixture.automaticallyChecksForUpdates());
    EXPECT_EQ(automatic.count(), 1);
    fixture.checkNow();
    fixture.refresh();
    EXPECT_EQ(fixture.lastCheckedAt(), checked);
    EXPECT_FALSE(fixture.canCheckForUpdates());
    EXPECT_EQ(lastChecked.count(), 0);
}

TEST(ParvelleUpdater, AnAppWithoutAVersionShowsAQuestionMark) {
    ParvelleTest::app();
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(ParvelleUpdater::bundleVersion(), QStringLiteral("?"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.0"));
    EXPECT_EQ(ParvelleUpdater::bundleVersion(), QStringLiteral("1.4.0"));
    QCoreApplication::setApplicationVersion(saved);
}
