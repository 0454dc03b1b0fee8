// The platform services behind a move: the freedesktop trash (its .trashinfo,
// names already taken, refusals), the autostart entry's Exec line read back
// through /bin/sh with hostile paths, and starting a program detached.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

#include "Parvelle/Platform/LoginItem.h"
#include "Parvelle/Platform/ProcessLauncher.h"
#include "Parvelle/Platform/Trash.h"
#include "QtTestSupport.h"

using namespace Parvelle;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails any comparison
// with non-empty expected contents.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fatal assertion returns from this helper only; the calling test goes on, with the failure
// recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The words /bin/sh makes of an Exec value, after the desktop-entry string
// escapes and the %% field code are undone (in that order, as launchers do).
QStringList shellWords(const QString& execValue) {
    // Undo the escapes first: a backslash with n, t, r or s gives newline, tab, carriage return or
    // space, any other escaped character stands for itself, and a lone trailing backslash is kept;
    // for example, a backslash followed by s becomes one space.
    QString value;
    for (qsizetype i = 0; i < execValue.size(); ++i) {
        const QChar c = execValue.at(i);
        if (c == u'\\' && i + 1 < execValue.size()) {
            const QChar next = execValue.at(++i);
            value += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next == u'r' ? QChar(u'\r')
                     : next == u's' ? QChar(u' ') : next;
        } else {
            value += c;
        }
    }
    value.replace(QStringLiteral("%%"), QStringLiteral("%"));
    QProcess shell;
    // The value is appended unquoted, so the shell splits, unquotes and expands it, and printf
    // writes each resulting word followed by a NUL byte.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + value});
    shell.waitForFinished(5000);
    // Splitting on NUL leaves an empty string after the last terminator, dropped next; if the
    // shell printed nothing, the single empty string is dropped and the list is empty.
    QStringList words = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(u'\0'));
    words.removeLast();
    return words;
}

}  // namespace

TEST(FreedesktopTrash, MovesAnItemWithItsTrashInfoAndNeverReusesAName) {
    QTemporaryDir root;
    const QString trashDir = root.filePath(QStringLiteral("Trash"));
    // The clock is fixed, so every .trashinfo gets the same DeletionDate.
    FreedesktopTrash trash(trashDir, [] { return QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)); });
    // The name holds a space, a percent sign, a non-ASCII letter, a newline and a hash, each of
    // which must be percent-encoded in the Path line.
    const QString name = QStringLiteral("Par velle %ü\n#");
    const QString folder = root.filePath(name);
    QString error;
    // The same folder is recreated and trashed three times, so the second and third moves find the
    // name taken.
    for (const char* contents : {"first", "second", "third"}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + QStringLiteral("/f"), contents);
        ASSERT_TRUE(trash.moveToTrash(folder, &error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    // The first keeps its name; the later ones get one not taken yet.
    EXPECT_EQ(readFile(trashDir + QStringLiteral("/files/") + name + QStringLiteral("/f")), "first");
    EXPECT_EQ(readFile(trashDir + QStringLiteral("/files/") + name + QStringLiteral(".2/f")), "second");
    EXPECT_EQ(readFile(trashDir + QStringLiteral("/files/") + name + QStringLiteral(".3/f")), "third");
    // Only spaces in the temporary root are encoded here; in the name, space becomes %20, %
    // becomes %25, ü its UTF-8 bytes %C3%BC, newline %0A and # %23. All three entries share this
    // text, since the original path and the clock are the same.
    const QByteArray expected = "[Trash Info]\nPath=" + root.path().toUtf8().replace(" ", "%20") +
                                "/Par%20velle%20%25%C3%BC%0A%23\nDeletionDate=2023-12-31T23:59:58\n";
    for (const char* suffix : {"", ".2", ".3"})
        EXPECT_EQ(readFile(trashDir + QStringLiteral("/info/") + name + QString::fromLatin1(suffix) +
                           QStringLiteral(".trashinfo")),
                  expected);
    // The files folder must be readable by neither group nor others.
    EXPECT_EQ(QFile::permissions(trashDir + QStringLiteral("/files")) & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
}

TEST(FreedesktopTrash, RefusesWhatItCannotTrashAndLeavesNoEntryBehind) {
    QTemporaryDir root;
    const QString trashDir = root.filePath(QStringLiteral("Trash"));
    FreedesktopTrash trash(trashDir);
    QString error;
    // A relative path and a missing item are both refused; the error text is checked after the
    // second.
    EXPECT_FALSE(trash.moveToTrash(QStringLiteral("relative/path"), &error));
    EXPECT_FALSE(trash.moveToTrash(root.filePath(QStringLiteral("missing")), &error));
    EXPECT_FALSE(error.isEmpty());
    // An item that cannot be renamed (its folder is read-only) stays, and its entry is withdrawn.
    const QString locked = root.filePath(QStringLiteral("locked"));
    QDir().mkpath(locked + QStringLiteral("/item"));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Running as root, directory permissions do not stop the rename, so the refusal is checked
    // only for other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(trash.moveToTrash(locked + QStringLiteral("/item"), &error));
        EXPECT_TRUE(QFileInfo::exists(locked + QStringLiteral("/item")));
        EXPECT_TRUE(QDir(trashDir + QStringLiteral("/info")).isEmpty());
    }
    // Write access is restored so the temporary directory can remove the tree.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(XdgAutostartLoginItem, ExecLineNamesHostilePathsExactlyWhenTheShellReadsIt) {
    const QString hostile[] = {
        QStringLiteral("/opt/Parvelle/bin/parvelle"),
        QStringLiteral("/home/me/Applications/My Apps/bin/parvelle"),
        QStringLiteral("/home/me/Applications/\"q\" 'a' $HOME `id` $(id) ;|&<>*?#~ (x)/bin/parvelle"),
        QStringLiteral("/home/me/Applications/back\\slash\\\\two %f %% 100%/bin/parvelle"),
        QStringLiteral("/home/me/Applications/line\nbreak\ttab/bin/parvelle"),
        QStringLiteral("/home/me/Applications/Ünïcødé ‽/bin/parvelle"),
    };
    for (const QString& path : hostile) {
        const QString exec = XdgAutostartLoginItem::execValue(path);
        // A desktop entry value is one line, so a newline in the path must come out escaped.
        EXPECT_FALSE(exec.contains(u'\n')) << exec.toStdString();
        // The shell must read the value back as exactly one word, the path itself.
        EXPECT_EQ(shellWords(exec), QStringList{path}) << exec.toStdString();
    }
}

TEST(XdgAutostartLoginItem, FollowsTheAppToItsNewPathOnlyWhenOn) {
    QTemporaryDir root;
    XdgAutostartLoginItem item(root.filePath(QStringLiteral("autostart")), QStringLiteral("/old/bin/parvelle"));
    // Off: nothing is written, the new path is kept for later.
    ASSERT_TRUE(item.relocate(QStringLiteral("/new place/bin/parvelle")));
    EXPECT_FALSE(QFileInfo::exists(item.filePath()));
    ASSERT_TRUE(item.setEnabled(true));
    // A path with a space is written quoted, while the later one without a space is written bare.
    EXPECT_TRUE(readFile(item.filePath()).contains("Exec=\"/new place/bin/parvelle\"\n"));
    // On: rewritten at once.
    ASSERT_TRUE(item.relocate(QStringLiteral("/newer/bin/parvelle")));
    EXPECT_TRUE(readFile(item.filePath()).contains("Exec=/newer/bin/parvelle\n"));
    EXPECT_TRUE(item.isEnabled());
}

TEST(SystemProcessLauncher, StartsADetachedProgramWithItsArgumentsUntouched) {
    QTemporaryDir root;
    const QString out = root.filePath(QStringLiteral("out"));
    const QString script = root.filePath(QStringLiteral("a b"));
    writeFile(script, "#!/bin/sh\nprintf '%s|' \"$PWD\" \"$@\" > '" + out.toUtf8() + "'\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SystemProcessLauncher launcher;
    QString error;
    // The arguments are shell syntax that must arrive literally, and the script's own name
    // contains a space.
    const auto pid = launcher.startDetached(script, {QStringLiteral("$HOME"), QStringLiteral("; id")}, root.path(), &error);
    ASSERT_TRUE(pid.has_value()) << error.toStdString();
    // Waits up to ten seconds for the process to end and its output to appear.
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return !launcher.isRunning(*pid) && QFileInfo(out).size() > 0; }, 10000));
    // $PWD shows the working directory was applied; the bars separate each argument, unchanged.
    EXPECT_EQ(readFile(out), root.path().toUtf8() + "|$HOME|; id|");
    EXPECT_FALSE(launcher.startDetached(root.filePath(QStringLiteral("missing")), {}, root.path(), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}
