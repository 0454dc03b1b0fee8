// The move on temporary folders: a marked install folder is copied into
// ~/Applications through a staging copy, an existing copy goes to the trash
// with its .trashinfo, the new copy's tree equals the source, the autostart
// entry follows, and the moved executable is started and runs. Each step's
// failure leaves the running copy as it was; folders that are not copies of
// the app are never replaced.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <map>

#include "Parvelle/Install/InstallLocation.h"
#include "Parvelle/Install/RelocationMove.h"
#include "Parvelle/Platform/FileOperations.h"
#include "Parvelle/Platform/LoginItem.h"
#include "Parvelle/Platform/ProcessLauncher.h"
#include "Parvelle/Platform/Trash.h"
#include "Parvelle/Platform/fake/FakeInstallPlatform.h"
#include "QtTestSupport.h"

using namespace Parvelle;

namespace {

void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions extra = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (extra) file.setPermissions(file.permissions() | extra);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry under a folder: kind, permissions, and contents or link target.
std::map<std::string, std::string> treeOf(const QString& root) {
    std::map<std::string, std::string> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString entry = QString::number(static_cast<int>(info.permissions()), 16) + u' ';
        if (info.isSymLink())
            entry += QStringLiteral("link ") +
                     QString::fromStdString(std::filesystem::read_symlink(QFile::encodeName(path).toStdString()).string());
        else if (info.isDir()) entry += QStringLiteral("dir");
        else entry += QStringLiteral("file ") + QString::fromUtf8(readFile(path));
        tree[QDir(root).relativeFilePath(path).toStdString()] = entry.toStdString();
    }
    return tree;
}

// A home with an install folder of the app in Downloads.
struct Fixture {
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home"));
    QString probe = root.filePath(QStringLiteral("ran"));

    QString makeInstall(const QString& folder) {
        writeFile(folder + u'/' + InstallLocation::markerFileName, "Parvelle install folder\n");
        // The "app": writes the path it was started as, then ends.
        writeFile(folder + QStringLiteral("/bin/parvelle"),
                  "#!/bin/sh\nprintf '%s' \"$0\" > '" + probe.toUtf8() + "'\n", QFile::ExeOwner | QFile::ExeUser);
        writeFile(folder + QStringLiteral("/share/applications/parvelle.desktop"), "[Desktop Entry]\n");
        writeFile(folder + QStringLiteral("/share/doc/notes.txt"), "notes", QFile::ReadOther);
        QDir().mkpath(folder + QStringLiteral("/share/empty"));
        QFile::link(QStringLiteral("bin/parvelle"), folder + QStringLiteral("/parvelle-link"));
        return folder;
    }
};

}  // namespace

TEST(RelocationMove, MovesAMarkedFolderTrashesTheOldCopyAndStartsTheNewOne) {
    ParvelleTest::app();
    Fixture f;
    ASSERT_TRUE(f.root.isValid());
    // A name no shell would take unquoted: the executable is started without one.
    const QString name = QStringLiteral("Par velle \"q\" $HOME `id` ;'a' %s\\n");
    const QString source = f.makeInstall(f.home + QStringLiteral("/Downloads/") + name);
    const QString destination = *InstallLocation::destination(source, f.home);
    ASSERT_EQ(destination, f.home + QStringLiteral("/Applications/") + name);
    // An older copy of the app at the destination, and a staging copy left by an earlier attempt.
    writeFile(destination + u'/' + InstallLocation::markerFileName, "old\n");
    writeFile(destination + QStringLiteral("/bin/parvelle"), "old binary");
    writeFile(InstallLocation::stagingPath(destination) + QStringLiteral("/stale"), "stale");
    const auto sourceTree = treeOf(source);

    LocalFileOperations files;
    const QString trashDir = f.home + QStringLiteral("/.local/share/Trash");
    FreedesktopTrash trash(trashDir, [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    SystemProcessLauncher launcher;
    XdgAutostartLoginItem autostart(f.home + QStringLiteral("/.config/autostart"), source + QStringLiteral("/bin/parvelle"));
    ASSERT_TRUE(autostart.setEnabled(true));
    int released = 0, reclaimed = 0;
    bool quit = false;
    QString failure;

    RelocationMover::Dependencies deps;
    deps.files = &files;
    deps.trash = &trash;
    deps.loginItem = &autostart;
    deps.relaunch.launcher = &launcher;
    deps.relaunch.releaseInstance = [&] { ++released; };
    deps.relaunch.reclaimInstance = [&] { ++reclaimed; };
    deps.relaunch.newCopyAnswers = [&] { return QFile::exists(f.probe); };
    deps.quit = [&] { quit = true; };
    RelocationMover mover(deps);
    QObject::connect(&mover, &RelocationMover::failed, [&](const QString& error) { failure = error; });
    mover.start(source, destination);

    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return quit || !failure.isEmpty(); }, 20000));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(reclaimed, 0);
    // The relaunched executable ran, from the new copy, under its exact path.
    EXPECT_EQ(QString::fromUtf8(readFile(f.probe)), InstallLocation::executable(destination));

    // The copy's tree equals the source's; the source is untouched; no staging copy is left.
    EXPECT_EQ(treeOf(destination), sourceTree);
    EXPECT_EQ(treeOf(source), sourceTree);
    EXPECT_FALSE(QFileInfo::exists(InstallLocation::stagingPath(destination)));

    // The old copy is in the trash, with the .trashinfo that can restore it.
    EXPECT_EQ(readFile(trashDir + QStringLiteral("/files/") + name + QStringLiteral("/bin/parvelle")), "old binary");
    const QByteArray info = readFile(trashDir + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
    EXPECT_EQ(info, "[Trash Info]\nPath=" + QUrl::toPercentEncoding(destination, "/") +
                        "\nDeletionDate=2024-03-05T14:07:09\n");
    EXPECT_EQ(QUrl::fromPercentEncoding(QUrl::toPercentEncoding(destination, "/")), destination);

    // The autostart entry now starts the new copy.
    EXPECT_EQ(autostart.executable(), InstallLocation::executable(destination));
    EXPECT_TRUE(readFile(autostart.filePath())
                    .contains("Exec=" + XdgAutostartLoginItem::execValue(InstallLocation::executable(destination)).toUtf8() + "\n"));
}

TEST(RelocationMove, RefusesWhatIsNotACopyOfTheAppAndTouchesNothing) {
    Fixture f;
    const QString source = f.makeInstall(f.home + QStringLiteral("/Downloads/Parvelle"));
    const QString unmarked = f.home + QStringLiteral("/Downloads/Unmarked");
    writeFile(unmarked + QStringLiteral("/bin/parvelle"), "x");
    const QString foreign = f.home + QStringLiteral("/Applications/Parvelle");
    writeFile(foreign + QStringLiteral("/precious.txt"), "the user's own");
    // ~/Apps is the same folder as Downloads through a link: its Parvelle is the running copy.
    QFile::link(f.home + QStringLiteral("/Downloads"), f.home + QStringLiteral("/Apps"));

    struct Case {
        QString from;
        QString to;
        const char* why;
    };
    const Case cases[] = {
        {unmarked, f.home + QStringLiteral("/Applications/Unmarked"), "a source without the marker"},
        {source, foreign, "a destination that holds something else"},
        {source, f.home + QStringLiteral("/Apps/Parvelle"), "the running copy itself"},
        {source, source + QStringLiteral("/share/Parvelle"), "a destination inside the source"},
        {source, f.home + QStringLiteral("/Applications/.."), "a \"..\" name"},
        {source, f.home + QStringLiteral("/Applications/."), "a \".\" name"},
        {source, QStringLiteral("/"), "an empty name"},
    };
    const auto sourceTree = treeOf(f.home);
    for (const Case& c : cases) {
        FakeFileOperations files;
        FakeTrash trash;
        const auto error = RelocationMove::perform(c.from, c.to, files, trash);
        EXPECT_TRUE(error.has_value()) << c.why;
        EXPECT_TRUE(trash.trashed.isEmpty()) << c.why;
        EXPECT_TRUE(files.removed.isEmpty()) << c.why;
        EXPECT_EQ(treeOf(f.home), sourceTree) << c.why;
    }
}

TEST(RelocationMove, TheRunningCopyInsideTheDestinationOrItsStagingIsRefusedAndEveryFileStays) {
    // A release unpacked inside the old install folder, and one unpacked inside
    // the staging folder: a move would trash, or delete, the copy that runs.
    struct Case {
        const char* where;
        QString running;      // relative to home
        QString destination;  // relative to home
    };
    const Case cases[] = {
        {"inside the destination", QStringLiteral("Applications/Parvelle/Parvelle"), QStringLiteral("Applications/Parvelle")},
        {"inside the staging folder", QStringLiteral("Applications/Parvelle.incoming/Parvelle"),
         QStringLiteral("Applications/Parvelle")},
        {"deep inside the staging folder", QStringLiteral("Applications/Parvelle.incoming/a/b/Parvelle"),
         QStringLiteral("Applications/Parvelle")},
    };
    for (const Case& c : cases) {
        Fixture f;
        const QString source = f.makeInstall(f.home + u'/' + c.running);
        const QString destination = f.home + u'/' + c.destination;
        ASSERT_EQ(*InstallLocation::destination(source, f.home), destination) << c.where;
        // The older copy around it carries the marker and a file of the user's.
        writeFile(destination + u'/' + InstallLocation::markerFileName, "old\n");
        writeFile(InstallLocation::stagingPath(destination) + u'/' + InstallLocation::markerFileName, "old\n");
        writeFile(InstallLocation::stagingPath(destination) + QStringLiteral("/notes.txt"), "the user's own");
        const auto before = treeOf(f.home);
        ASSERT_FALSE(before.empty());

        LocalFileOperations files;
        FreedesktopTrash trash(f.home + QStringLiteral("/.local/share/Trash"));
        const auto error = RelocationMove::perform(source, destination, files, trash);
        EXPECT_TRUE(error.has_value()) << c.where;
        EXPECT_TRUE(RelocationMove::conflict(source, destination).has_value()) << c.where;
        // Both folders keep every file; nothing went to the trash.
        EXPECT_EQ(treeOf(f.home), before) << c.where;
        EXPECT_FALSE(QFileInfo::exists(f.home + QStringLiteral("/.local/share/Trash"))) << c.where;
    }
    // Apart, there is no conflict; one inside the other either way there is.
    EXPECT_FALSE(RelocationMove::conflict(QStringLiteral("/home/me/Downloads/Parvelle"),
                                          QStringLiteral("/home/me/Applications/Parvelle")));
    EXPECT_FALSE(RelocationMove::conflict(QStringLiteral("/home/me/Applications/Parvelle.incomingX/P"),
                                          QStringLiteral("/home/me/Applications/Parvelle")));
    EXPECT_TRUE(RelocationMove::conflict(QStringLiteral("/home/me/Applications/Parvelle"),
                                         QStringLiteral("/home/me/Applications/Parvelle/sub")));
}

TEST(RelocationMove, AStaleStagingFolderIsDeletedOnlyWhenItIsWhollyACopyOfTheApp) {
    struct Case {
        const char* what;
        std::function<void(const QString& staging)> leave;
        bool trashed;
    };
    const Case cases[] = {
        {"a partial copy of the app",
         [](const QString& staging) {
             writeFile(staging + u'/' + InstallLocation::markerFileName, "");
             writeFile(staging + QStringLiteral("/bin/parvelle"), "half");
             QDir().mkpath(staging + QStringLiteral("/share/doc"));
         },
         false},
        {"a folder of the user's", [](const QString& staging) { writeFile(staging + QStringLiteral("/letter.txt"), "dear"); },
         true},
        {"a copy of the app holding a file of the user's",
         [](const QString& staging) {
             writeFile(staging + u'/' + InstallLocation::markerFileName, "");
             writeFile(staging + QStringLiteral("/bin/parvelle"), "half");
             writeFile(staging + QStringLiteral("/share/letter.txt"), "dear");
         },
         true},
        {"a copy of the app where a folder stands for a file",
         [](const QString& staging) {
             writeFile(staging + u'/' + InstallLocation::markerFileName, "");
             writeFile(staging + QStringLiteral("/bin/parvelle/kept.txt"), "dear");
         },
         true},
        {"a file of the user's", [](const QString& staging) {
             writeFile(staging, "a file, not a folder");
         },
         true},
    };
    for (const Case& c : cases) {
        Fixture f;
        const QString source = f.makeInstall(f.home + QStringLiteral("/Downloads/Parvelle"));
        const QString destination = *InstallLocation::destination(source, f.home);
        const QString staging = InstallLocation::stagingPath(destination);
        c.leave(staging);
        const auto left = QFileInfo(staging).isDir() ? treeOf(staging) : std::map<std::string, std::string>{};
        const auto sourceTree = treeOf(source);
        LocalFileOperations files;
        const QString trashDir = f.home + QStringLiteral("/.local/share/Trash");
        FreedesktopTrash trash(trashDir);

        EXPECT_EQ(RelocationMove::perform(source, destination, files, trash), std::nullopt) << c.what;
        EXPECT_EQ(treeOf(destination), sourceTree) << c.what;
        EXPECT_FALSE(QFileInfo::exists(staging)) << c.what;
        const QString inTrash = trashDir + QStringLiteral("/files/Parvelle.incoming");
        EXPECT_EQ(QFileInfo::exists(inTrash), c.trashed) << c.what;
        if (c.trashed && !left.empty()) {
            EXPECT_EQ(treeOf(inTrash), left) << c.what;
        }
    }
}

TEST(RelocationMove, EachFailingStepLeavesTheRunningCopyAndCleansUpItsStaging) {
    struct Case {
        const char* step;
        bool existingCopy;
        std::function<void(FakeFileOperations&, FakeTrash&)> arrange;
        bool stagingLeft;
        bool destinationIsOld;  // else: absent
    };
    const Case cases[] = {
        {"stale staging removal", true, [](FakeFileOperations& files, FakeTrash&) { files.failRemove = true; }, true, true},
        {"copy half-way", true, [](FakeFileOperations& files, FakeTrash&) { files.failCopyHalfway = true; }, false, true},
        // The staging copy stays; the next attempt removes it.
        {"trash", true, [](FakeFileOperations&, FakeTrash& trash) { trash.refuse = true; }, true, true},
        // The old copy is already in the trash; the staging copy is removed.
        {"final move", true, [](FakeFileOperations& files, FakeTrash&) { files.failMove = true; }, false, false},
        {"final move with no old copy", false, [](FakeFileOperations& files, FakeTrash&) { files.failMove = true; },
         false, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        const QString source = f.makeInstall(f.home + QStringLiteral("/Downloads/Parvelle"));
        const QString destination = *InstallLocation::destination(source, f.home);
        const QString staging = InstallLocation::stagingPath(destination);
        if (c.existingCopy) writeFile(destination + u'/' + InstallLocation::markerFileName, "old");
        // A staging copy of the app left by an earlier attempt: removed, so its removal can fail.
        if (std::string_view(c.step) == "stale staging removal") {
            writeFile(staging + u'/' + InstallLocation::markerFileName, "");
            writeFile(staging + QStringLiteral("/bin/parvelle"), "");
        }
        const auto sourceTree = treeOf(source);
        FakeFileOperations files;
        FakeTrash trash;
        c.arrange(files, trash);

        EXPECT_TRUE(RelocationMove::perform(source, destination, files, trash).has_value()) << c.step;
        EXPECT_EQ(treeOf(source), sourceTree) << c.step;
        EXPECT_EQ(QFileInfo::exists(staging), c.stagingLeft) << c.step;
        EXPECT_EQ(readFile(destination + u'/' + InstallLocation::markerFileName), c.destinationIsOld ? "old" : "")
            << c.step;
    }
}

TEST(RelocationMove, WithNoCopyAtTheDestinationNothingGoesToTheTrash) {
    Fixture f;
    const QString source = f.makeInstall(f.home + QStringLiteral("/Downloads/Parvelle"));
    const QString destination = *InstallLocation::destination(source, f.home);
    FakeFileOperations files;
    FakeTrash trash;
    EXPECT_EQ(RelocationMove::perform(source, destination, files, trash), std::nullopt);
    EXPECT_TRUE(trash.trashed.isEmpty());
    EXPECT_EQ(treeOf(destination), treeOf(source));
}

// The claim as the running copy and the global shortcut are let go of before
// the new copy starts (it takes both as it starts), and taken back whenever it
// does not come up.
TEST(Relaunch, HandsOverTheRunningCopyOnlyToANewCopyThatComesUp) {
    ParvelleTest::app();
    struct Case {
        const char* what;
        bool refuseStart;
        bool processRuns;
        bool answers;
        bool expectRunning;
    };
    const Case cases[] = {
        {"comes up", false, true, true, true},
        {"cannot start", true, true, false, false},
        {"ends before it answers", false, false, false, false},
        {"never answers", false, true, false, false},
    };
    for (const Case& c : cases) {
        FakeProcessLauncher launcher;
        launcher.refuse = c.refuseStart;
        launcher.processRuns = c.processRuns;
        std::vector<QString> events;
        // What happened, and whether the new copy had been started by then.
        const auto happened = [&](const char* event) {
            events.push_back(QString::fromLatin1(event) + (launcher.starts.empty() ? "" : " after the start"));
        };
        Relaunch::Dependencies deps;
        deps.launcher = &launcher;
        deps.releaseInstance = [&] { happened("release instance"); };
        deps.reclaimInstance = [&] { happened("reclaim instance"); };
        deps.releaseShortcuts = [&] { happened("release shortcuts"); };
        deps.reclaimShortcuts = [&] { happened("reclaim shortcuts"); };
        deps.newCopyAnswers = [&] { return c.answers; };
        deps.pollMilliseconds = 5;
        deps.timeoutMilliseconds = 200;
        Relaunch relaunch(deps);
        QObject::connect(&relaunch, &Relaunch::running, [&] { events.push_back(QStringLiteral("running")); });
        QObject::connect(&relaunch, &Relaunch::failed, [&](const QString&) { events.push_back(QStringLiteral("failed")); });
        relaunch.start(QStringLiteral("/home/me/Applications/Parvelle/bin/parvelle"));
        ASSERT_TRUE(ParvelleTest::waitUntil([&] { return events.size() >= 3; }, 5000)) << c.what;
        // A start that was refused started nothing.
        const QString after = c.refuseStart ? QString() : QStringLiteral(" after the start");
        const std::vector<QString> expected =
            c.expectRunning
                ? std::vector<QString>{QStringLiteral("release instance"), QStringLiteral("release shortcuts"),
                                       QStringLiteral("running")}
                : std::vector<QString>{QStringLiteral("release instance"), QStringLiteral("release shortcuts"),
                                       QStringLiteral("reclaim instance") + after,
                                       QStringLiteral("reclaim shortcuts") + after, QStringLiteral("failed")};
        ParvelleTest::waitUntil([] { return false; }, 20);
        EXPECT_EQ(events, expected) << c.what;
        if (!c.refuseStart) {
            ASSERT_EQ(launcher.starts.size(), 1u) << c.what;
            // No shell: the program is the executable itself, run in its folder, and
            // told only that an earlier copy started it.
            EXPECT_EQ(launcher.starts[0].program, QStringLiteral("/home/me/Applications/Parvelle/bin/parvelle"));
            EXPECT_EQ(launcher.starts[0].arguments, QStringList{Relaunch::argument});
            EXPECT_EQ(launcher.starts[0].workingDirectory, QStringLiteral("/home/me/Applications/Parvelle/bin"));
        }
    }
}
