// "Show in Files" against a stand-in file manager on a private bus, and the
// folder opened instead when no file manager answers.
#include <gtest/gtest.h>

#include <optional>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FakeFileManager.h"
#include "Parvelle/Platform/FileRevealing.h"
#include "PrivateBus.h"

using namespace Parvelle;
using ParvelleTest::PrivateBus;

TEST(FileManagerRevealer, ShowsTheFileThroughTheFileManager) {
    PrivateBus bus;
    if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection serviceSide = bus.connect("filemanager");
    ParvelleTest::FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.registerOn(serviceSide));

    QList<QUrl> opened;
    FileManagerRevealer revealer(bus.connect("client"), [&](const QUrl& url, auto done) {
        opened << url;
        done(true);
    });
    QSignalSpy done(&revealer, &FileManagerRevealer::revealed);
    revealer.reveal(QStringLiteral("/home/me/Docs/Notes (cleaned) #1.docx"));
    ASSERT_TRUE(done.wait(5000));
    EXPECT_TRUE(done.at(0).at(1).toBool());
    EXPECT_EQ(fileManager.shown, QStringList{"file:///home/me/Docs/Notes%20(cleaned)%20%231.docx"});
    EXPECT_TRUE(opened.isEmpty());
}

TEST(FileManagerRevealer, OpensTheFolderWhenNoFileManagerAnswers) {
    PrivateBus bus;
    if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";
    QList<QUrl> opened;
    FileManagerRevealer revealer(bus.connect("client"), [&](const QUrl& url, auto done) {
        opened << url;
        done(true);
    });
    QSignalSpy done(&revealer, &FileManagerRevealer::revealed);
    revealer.reveal(QStringLiteral("/home/me/Docs/Notes (cleaned).md"));
    ASSERT_TRUE(done.wait(5000));
    EXPECT_FALSE(done.at(0).at(1).toBool());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile("/home/me/Docs")});

    // Without any bus at all the folder opens at once.
    FileManagerRevealer offline(QDBusConnection(QStringLiteral("none")), [&](const QUrl& url, auto done) {
        opened << url;
        done(true);
    });
    offline.reveal(QStringLiteral("/tmp/x (cleaned).txt"));
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.back(), QUrl::fromLocalFile("/tmp"));
}

// When no file manager answers and the folder cannot be opened either (no
// xdg-open, or one that fails), the reveal says it failed; otherwise it never does.
TEST(FileManagerRevealer, SaysWhenNothingCouldShowTheFile) {
    PrivateBus bus;
    if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";
    int failures = 0;
    FileManagerRevealer failing(bus.connect("client"), [](const QUrl&, auto done) { done(false); });
    QSignalSpy revealed(&failing, &FileManagerRevealer::revealed);
    failing.reveal(QStringLiteral("/home/me/Docs/a (cleaned).md"), [&] { ++failures; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 1; }, 5000));
    EXPECT_EQ(revealed.count(), 0);

    // xdg-open itself: one that cannot start, and one that ends with an error.
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    std::optional<bool> opened;
    FileManagerRevealer::openWithDesktop(QUrl::fromLocalFile("/tmp"), [&](bool ok) { opened = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 5000));
    EXPECT_FALSE(*opened);
    for (const auto& [script, expected] : {std::pair{"exit 4", false}, std::pair{"exit 0", true}}) {
        QFile tool(bin.filePath("xdg-open"));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tool.write(QByteArray("#!/bin/sh\n") + script + "\n");
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        opened.reset();
        FileManagerRevealer::openWithDesktop(QUrl::fromLocalFile("/tmp"), [&](bool ok) { opened = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 5000)) << script;
        EXPECT_EQ(*opened, expected) << script;
    }
    qputenv("PATH", path);
}
