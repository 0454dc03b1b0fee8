// When the move is offered: only a marked install folder outside the settled
// places, never one that already is the destination through a link or lies
// inside the destination or its staging folder, and never
// again once the user declined (the model saves the decline).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Install/InstallLocation.h"
#include "Parvelle/Install/RelocationCoordinator.h"
#include "Parvelle/Install/RelocationView.h"
#include "Parvelle/Platform/fake/FakeInstallPlatform.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"
#include "QtTestSupport.h"

using namespace Parvelle;

namespace {

// A temporary home with fake file operations, trash and launcher. The environments it builds point
// at these members, so a Home must outlive every coordinator made from it.
struct Home {
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home"));
    FakeFileOperations files;
    FakeTrash trash;
    FakeProcessLauncher launcher;

    // An install folder; returns its executable.
    QString install(const QString& folder, bool marked = true) {
        // mkpath also creates the home folder and any parents, so each case builds its whole path
        // in the one shared temporary root.
        QDir().mkpath(folder + QStringLiteral("/bin"));
        // Opening a QFile for writing creates an empty file that closes when the temporary goes
        // away; existence is all that is needed here.
        QFile(folder + QStringLiteral("/bin/parvelle")).open(QIODevice::WriteOnly);
        // The marker is written only for marked installs; an unmarked folder has the executable
        // but is never offered the move.
        if (marked) QFile(folder + u'/' + InstallLocation::markerFileName).open(QIODevice::WriteOnly);
        return folder + QStringLiteral("/bin/parvelle");
    }

    // Only the executable varies per case. Home, files, trash and launcher come from the fixture,
    // so every coordinator in a test shares the same fakes.
    RelocationCoordinator::Environment environment(const QString& executable) {
        RelocationCoordinator::Environment env;
        env.executablePath = executable;
        env.homeDirectory = home;
        env.files = &files;
        env.trash = &trash;
        env.relaunch.launcher = &launcher;
        return env;
    }
};

}  // namespace

TEST(RelocationCoordinator, OffersTheMoveOnlyToAMarkedFolderOutsideTheSettledPlaces) {
    ParvelleTest::app();
    Home h;
    QDir().mkpath(h.home + QStringLiteral("/Applications"));
    // ~/Apps/Parvelle is ~/Applications/Parvelle through a link.
    QFile::link(h.home + QStringLiteral("/Applications"), h.home + QStringLiteral("/Apps"));
    struct Case {
        QString folder;
        bool marked;
        bool due;
    };
    // The cases share one Home, so folders from earlier cases remain. For example, case three's
    // ~/Applications/Parvelle already holds the marker when case six installs inside it.
    // ~/Applications/Nested/Parvelle is still due, because the destination is always
    // ~/Applications/Parvelle and that folder lies outside it.
    const Case cases[] = {
        {h.home + QStringLiteral("/Downloads/Parvelle"), true, true},
        {h.home + QStringLiteral("/Downloads/Unmarked"), false, false},
        {h.home + QStringLiteral("/Applications/Parvelle"), true, false},
        {h.home + QStringLiteral("/Apps/Parvelle"), true, false},
        {h.home + QStringLiteral("/Applications/Nested/Parvelle"), true, true},
        // Inside the destination, or inside its staging folder: the move would take the running copy along.
        {h.home + QStringLiteral("/Applications/Parvelle/Parvelle"), true, false},
        {h.home + QStringLiteral("/Applications/Parvelle.incoming/Parvelle"), true, false},
    };
    for (const Case& c : cases) {
        const QString executable = h.install(c.folder, c.marked);
        RelocationCoordinator coordinator(h.environment(executable));
        // plan() answers without showing anything; offerIfDue below repeats the decision and
        // builds the window only when it offers.
        const auto plan = coordinator.plan();
        EXPECT_EQ(plan.has_value(), c.due) << c.folder.toStdString();
        if (plan) {
            EXPECT_EQ(plan->bundle, c.folder);
            EXPECT_EQ(plan->destination, h.home + QStringLiteral("/Applications/Parvelle"));
        }
        // An empty decline callback is passed; the return value says whether an offer was made.
        EXPECT_EQ(coordinator.offerIfDue({}), c.due);
        EXPECT_EQ(coordinator.window().window() != nullptr, c.due);
    }
}

TEST(RelocationCoordinator, TheModelOffersOnceAndRemembersADecline) {
    ParvelleTest::app();
    Home h;
    const QString executable = h.install(h.home + QStringLiteral("/Downloads/Parvelle"));
    QSettings settings(h.root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    PreferencesStore store(&settings, h.root.filePath(QStringLiteral("preferences.json")));
    FakePasteboard board;
    AccessibilityService accessibility(false);

    // Each call builds a fresh model over the same settings file, preferences file and
    // environment. Building a second model therefore acts as a relaunch that reads what the first
    // one saved.
    auto build = [&] {
        AppModel::Services services;
        services.preferencesStore = &store;
        services.cleaner = TextCleanerFactory::live();
        services.accessibility = &accessibility;
        services.pasteboard = &board;
        services.relocation = h.environment(executable);
        return std::make_unique<AppModel>(std::move(services));
    };
    {
        // The model lives only in this block, so it is destroyed before the next build reads the
        // saved preferences.
        auto model = build();
        QSignalSpy declined(model.get(), &AppModel::relocationDeclined);
        // Nothing is built until the offer is made.
        EXPECT_EQ(model->relocation()->window().window(), nullptr);
        ASSERT_TRUE(model->offerRelocationIfNeeded());
        RelocationView* window = model->relocation()->window().window();
        ASSERT_NE(window, nullptr);
        // "Not now" emits relocationDeclined once, records the decline in the preferences and
        // drops the window.
        window->notNowButton()->click();
        EXPECT_EQ(declined.count(), 1);
        EXPECT_TRUE(model->preferences().hasDeclinedRelocation);
        EXPECT_EQ(model->relocation()->window().window(), nullptr);
    }
    // The next launch offers nothing.
    auto next = build();
    EXPECT_TRUE(next->preferences().hasDeclinedRelocation);
    EXPECT_FALSE(next->offerRelocationIfNeeded());
    EXPECT_EQ(next->relocation()->window().window(), nullptr);

    // A model without a relocation environment never offers.
    AppModel::Services bare;
    bare.preferencesStore = &store;
    bare.cleaner = TextCleanerFactory::live();
    bare.accessibility = &accessibility;
    bare.pasteboard = &board;
    AppModel without(std::move(bare));
    EXPECT_EQ(without.relocation(), nullptr);
    EXPECT_FALSE(without.offerRelocationIfNeeded());
}
