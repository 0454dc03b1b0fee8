/*
 * Test doubles for file operations, trash and process start. Switches force a failure with a fixed
 * message, calls are logged in lists, and real work is passed to LocalFileOperations.
 */
#include "Parvelle/Platform/fake/FakeInstallPlatform.h"

#include <QDir>
#include <QFile>

namespace Parvelle {

namespace {
// Fills the message only when the caller asked for one and returns false, so each failure is a
// single statement.
bool refused(QString* error, const char* what) {
    if (error) *error = QString::fromLatin1(what);
    return false;
}
}  // namespace

bool FakeFileOperations::removeAll(const QString& path, QString* error) {
    if (failRemove) return refused(error, "removal refused");
    removed << path;
    return LocalFileOperations::removeAll(path, error);
}

bool FakeFileOperations::copyTree(const QString& from, const QString& to, QString* error) {
    if (!failCopyHalfway) return LocalFileOperations::copyTree(from, to, error);
    // Leaves the target folder holding a partial file, so callers see what a copy that broke off
    // leaves behind.
    QDir().mkpath(to);
    QFile part(to + QStringLiteral("/partial"));
    if (part.open(QIODevice::WriteOnly)) part.write("half");
    return refused(error, "copy failed half-way");
}

bool FakeFileOperations::move(const QString& from, const QString& to, QString* error) {
    if (failMove) return refused(error, "move refused");
    return LocalFileOperations::move(from, to, error);
}

// Trashing is done as a plain removal of the path after it is logged.
bool FakeTrash::moveToTrash(const QString& path, QString* error) {
    if (refuse) return refused(error, "trash refused");
    trashed << path;
    LocalFileOperations files;
    return files.removeAll(path, error);
}

std::optional<qint64> FakeProcessLauncher::startDetached(const QString& program, const QStringList& arguments,
                                                         const QString& workingDirectory, QString* error) {
    if (refuse) {
        refused(error, "start refused");
        // The message is set, but nullopt alone tells the caller the start failed.
        return std::nullopt;
    }
    starts.push_back({program, arguments, workingDirectory});
    return 4242;
}

}  // namespace Parvelle
