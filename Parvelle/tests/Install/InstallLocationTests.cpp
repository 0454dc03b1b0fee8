// Where an install folder may stay, and where the move puts it: the judgement
// table, the names the move refuses, and the marker that makes a folder an
// install folder at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Parvelle/Install/InstallBundle.h"
#include "Parvelle/Install/InstallLocation.h"
#include "Parvelle/Platform/FileOperations.h"

using namespace Parvelle;
namespace IL = InstallLocation;

namespace {
// The verdicts are built once and compared by equality; the two fragile ones differ only in the
// reason they carry.
const IL::Verdict settled = IL::Verdict::settled();
const IL::Verdict elsewhere = IL::Verdict::fragile(IL::Reason::elsewhere);
const IL::Verdict translocated = IL::Verdict::fragile(IL::Reason::translocated);
}  // namespace

// Each case pairs an install folder path and a home with the verdict expected for them.
TEST(InstallLocation, JudgesOnlyTheFolderThatDirectlyHoldsTheInstallFolder) {
    struct Case {
        const char* bundle;
        const char* home;
        IL::Verdict verdict;
    };
    // The table shows the matching is literal. "/applications" differs from "/Applications" only
    // in case, yet is elsewhere. Trailing slashes are dropped, so "/Applications/Parvelle///" is
    // settled. A doubled leading slash is kept, so "//Applications/Parvelle" with an empty home is
    // elsewhere.
    const Case cases[] = {
        {"/Applications/Parvelle", "/home/me", settled},
        {"/Applications/Parvelle/", "", settled},
        {"/Applications/Parvelle///", "/", settled},
        {"/opt/Parvelle", "/home/me", settled},
        {"/home/me/Applications/Parvelle", "/home/me", settled},
        {"/home/me/Applications/Parvelle", "/home/me/", settled},
        {"/home/me/Applications/Parvelle", "/home/other", elsewhere},
        {"/Applications/Utilities/Parvelle", "/home/me", elsewhere},
        {"/opt/vendor/Parvelle", "/home/me", elsewhere},
        {"/applications/Parvelle", "/home/me", elsewhere},
        {"/home/me/Downloads/Parvelle", "/home/me", elsewhere},
        {"/Parvelle", "/home/me", elsewhere},
        {"Parvelle", "/home/me", elsewhere},
        {"", "/home/me", elsewhere},
        // An empty or root home has no Applications folder of its own.
        {"/Applications/Parvelle", "", settled},
        {"//Applications/Parvelle", "", elsewhere},
        {"/Applications/Parvelle", "/", settled},
        {"/Applications/Parvelle", "/", settled},
        {"/home/me/Applications/Parvelle", "", elsewhere},
        // A translocated copy is never settled, whatever folder its path names.
        {"/private/var/AppTranslocation/X/Applications/Parvelle", "/home/me", translocated},
        {"/Applications/AppTranslocationX/Parvelle", "/home/me", elsewhere},
        {"/tmp/AppTranslocation/d/Parvelle", "/tmp/AppTranslocation/d/..", translocated},
    };
    // Each failure streams the bundle and home, so the message names the row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(IL::judge(QString::fromUtf8(c.bundle), QString::fromUtf8(c.home)), c.verdict)
            << c.bundle << " with home " << c.home;
}

// Only a fragile verdict has a reason. Settled reports nullopt, and equality compares the reason
// as well as fragility.
TEST(InstallLocation, VerdictsAndReasons) {
    EXPECT_FALSE(settled.isFragile());
    EXPECT_TRUE(elsewhere.isFragile());
    EXPECT_TRUE(translocated.isFragile());
    EXPECT_NE(elsewhere, translocated);
    EXPECT_EQ(elsewhere.reason(), IL::Reason::elsewhere);
    EXPECT_EQ(settled.reason(), std::nullopt);
    // fromRaw matches the raw name exactly. "Elsewhere" with a capital letter and the empty string
    // both give nullopt, and rawValue gives back the same spelling.
    EXPECT_EQ(fromRaw<IL::Reason>("translocated"), IL::Reason::translocated);
    EXPECT_EQ(fromRaw<IL::Reason>("elsewhere"), IL::Reason::elsewhere);
    EXPECT_EQ(fromRaw<IL::Reason>("Elsewhere"), std::nullopt);
    EXPECT_EQ(fromRaw<IL::Reason>(""), std::nullopt);
    EXPECT_EQ(rawValue(IL::Reason::translocated), "translocated");
}

TEST(InstallLocation, NamesDestinationAndStaging) {
    // A path made only of slashes keeps one slash rather than becoming empty, and an empty path
    // stays empty.
    EXPECT_EQ(IL::withoutTrailingSlashes(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(IL::withoutTrailingSlashes(QStringLiteral("///")), QStringLiteral("/"));
    EXPECT_EQ(IL::withoutTrailingSlashes(QStringLiteral("")), QStringLiteral(""));
    EXPECT_EQ(IL::withoutTrailingSlashes(QStringLiteral("/a/b//")), QStringLiteral("/a/b"));

    // The name is the last component once trailing slashes are gone. The root has no component, so
    // it gives a null string.
    EXPECT_EQ(IL::bundleName(QStringLiteral("/home/me/Downloads/Parvelle/")), QStringLiteral("Parvelle"));
    EXPECT_EQ(IL::bundleName(QStringLiteral("Parvelle")), QStringLiteral("Parvelle"));
    EXPECT_EQ(IL::bundleName(QStringLiteral("/")), QString());

    // The home's trailing slash is dropped before Applications and the bundle name are joined onto
    // it. A name with a space, such as "Parvelle 2", is carried over unchanged.
    EXPECT_EQ(IL::destination(QStringLiteral("/home/me/Downloads/Parvelle 2"), QStringLiteral("/home/me/")),
              QStringLiteral("/home/me/Applications/Parvelle 2"));
    // A translocated copy keeps the name it had.
    EXPECT_EQ(IL::destination(QStringLiteral("/x/AppTranslocation/y/Parvelle"), QStringLiteral("/home/me")),
              QStringLiteral("/home/me/Applications/Parvelle"));
    // Staging sits beside the destination under the same name plus ".incoming", so both are in the
    // same folder.
    EXPECT_EQ(IL::stagingPath(QStringLiteral("/home/me/Applications/Parvelle")),
              QStringLiteral("/home/me/Applications/Parvelle.incoming"));
    // The executable is always bin/parvelle under the folder, with the folder's trailing slash
    // removed first.
    EXPECT_EQ(IL::executable(QStringLiteral("/home/me/Applications/Parvelle/")),
              QStringLiteral("/home/me/Applications/Parvelle/bin/parvelle"));
}

// Each of these paths has no last component usable as a folder name: it is empty, the root, "." or
// "..". Each must give nullopt instead of a destination.
TEST(InstallLocation, RefusesDestinationsThatWouldAimAtTheApplicationsFolderOrAbove) {
    // Each of these would make the move replace ~/Applications itself or a folder above it.
    for (const char* bundle : {"/", "", "/home/me/.", "/home/me/..", ".", "..", "/x/../", "/x/./"})
        EXPECT_EQ(IL::destination(QString::fromUtf8(bundle), QStringLiteral("/home/me")), std::nullopt) << bundle;
    // A home that is empty or only slashes leaves no Applications folder to move into.
    for (const char* home : {"", "/", "//"})
        EXPECT_EQ(IL::destination(QStringLiteral("/tmp/Parvelle"), QString::fromUtf8(home)), std::nullopt) << home;
}

// The folder is judged by the marker beside bin, not by its name or place.
TEST(InstallBundle, OnlyAMarkedFolderAboveBinIsAnInstallFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    // Opening each QFile write-only creates it empty, and the file is closed when it leaves scope.
    // Only the file's existence matters here.
    auto makeInstall = [](const QString& folder, bool marked) {
        QDir().mkpath(folder + QStringLiteral("/bin"));
        QFile exe(folder + QStringLiteral("/bin/parvelle"));
        exe.open(QIODevice::WriteOnly);
        if (marked) {
            QFile marker(folder + u'/' + IL::markerFileName);
            marker.open(QIODevice::WriteOnly);
        }
    };
    const QString marked = root.filePath(QStringLiteral("Downloads/Parvelle"));
    const QString unmarked = root.filePath(QStringLiteral("Other"));
    makeInstall(marked, true);
    makeInstall(unmarked, false);
    // A marker in the home directory (an install with the home as its prefix) or above it never counts.
    makeInstall(home, true);
    makeInstall(root.path(), true);
    LocalFileOperations files;

    // folderOf starts from the executable's path, steps up past bin, and returns that folder only
    // when it holds the marker.
    EXPECT_EQ(InstallBundle::folderOf(marked + QStringLiteral("/bin/parvelle"), home, files), marked);
    EXPECT_EQ(InstallBundle::folderOf(unmarked + QStringLiteral("/bin/parvelle"), home, files), std::nullopt);
    EXPECT_EQ(InstallBundle::folderOf(home + QStringLiteral("/bin/parvelle"), home, files), std::nullopt);
    EXPECT_EQ(InstallBundle::folderOf(root.filePath(QStringLiteral("bin/parvelle")), home, files), std::nullopt);
    // Not in a bin folder: a build tree.
    EXPECT_EQ(InstallBundle::folderOf(marked + QStringLiteral("/parvelle"), home, files), std::nullopt);
    // Here the folder above bin is the filesystem root, which gives no install folder.
    EXPECT_EQ(InstallBundle::folderOf(QStringLiteral("/bin/parvelle"), home, files), std::nullopt);
}
