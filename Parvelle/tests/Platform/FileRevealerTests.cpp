// "Show in Files" against a stand-in file manager on a private bus, and the
// folder opened instead when no file manager answers.
#include <gtest/gtest.h>

#include <QSignalSpy>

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
    FileManagerRevealer revealer(bus.connect("client"), [&](const QUrl& url) {
        opened << url;
        return true;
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
    FileManagerRevealer revealer(bus.connect("client"), [&](const QUrl& url) {
        opened << url;
        return true;
    });
    QSignalSpy done(&revealer, &FileManagerRevealer::revealed);
    revealer.reveal(QStringLiteral("/home/me/Docs/Notes (cleaned).md"));
    ASSERT_TRUE(done.wait(5000));
    EXPECT_FALSE(done.at(0).at(1).toBool());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile("/home/me/Docs")});

    // Without any bus at all the folder opens at once.
    FileManagerRevealer offline(QDBusConnection(QStringLiteral("none")), [&](const QUrl& url) {
        opened << url;
        return true;
    });
    offline.reveal(QStringLiteral("/tmp/x (cleaned).txt"));
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.back(), QUrl::fromLocalFile("/tmp"));
}
