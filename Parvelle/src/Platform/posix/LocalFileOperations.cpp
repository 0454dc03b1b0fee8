/*
 * Local file system operations built on std::filesystem, each reporting failure through a bool and
 * an optional message string. Every method converts its QString paths with native, and the
 * mutating ones pass their std::error_code to report, which is the only place an error becomes a
 * message. Existence and type checks use symlink_status, so a symbolic link is judged as a link
 * and not by its target.
 */
#include "Parvelle/Platform/FileOperations.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace Parvelle {

namespace fs = std::filesystem;

namespace {
// QFile::encodeName gives the bytes the local system uses for file names, so names outside ASCII
// reach the system unchanged.
fs::path native(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// A clear code means success. Otherwise the system's message for the code goes into error when the
// caller supplied one.
bool report(const std::error_code& code, QString* error) {
    if (!code) return true;
    if (error) *error = QString::fromStdString(code.message());
    return false;
}
}  // namespace

bool LocalFileOperations::exists(const QString& path) const {
    std::error_code code;
    // A dangling link still counts as existing. A failed status query reports false.
    return fs::exists(fs::symlink_status(native(path), code));
}

bool LocalFileOperations::removeAll(const QString& path, QString* error) {
    std::error_code code;
    // A path that does not exist is not an error here, so removing twice succeeds.
    fs::remove_all(native(path), code);
    return report(code, error);
}

bool LocalFileOperations::copyTree(const QString& from, const QString& to, QString* error) {
    std::error_code code;
    const fs::path source = native(from);
    const fs::path target = native(to);
    // A link to a folder is refused here, because only the link itself is examined.
    if (!fs::is_directory(fs::symlink_status(source, code))) {
        if (error) *error = QStringLiteral("%1 is not a folder").arg(from);
        return false;
    }
    // Copying never merges into or overwrites an existing target, whether it is a file, a folder
    // or a link.
    if (fs::exists(fs::symlink_status(target, code))) {
        if (error) *error = QStringLiteral("%1 already exists").arg(to);
        return false;
    }
    // Folders are made with the source's permissions; files keep theirs; links stay links.
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    return report(code, error);
}

bool LocalFileOperations::move(const QString& from, const QString& to, QString* error) {
    std::error_code code;
    // rename does not copy, so a move across file systems fails and the system's error is
    // returned.
    fs::rename(native(from), native(to), code);
    return report(code, error);
}

bool LocalFileOperations::makeFolder(const QString& path, QString* error) {
    std::error_code code;
    // create_directories makes missing parents too, and a folder that already exists is not an
    // error.
    fs::create_directories(native(path), code);
    return report(code, error);
}

std::optional<std::vector<FileOperations::Entry>> LocalFileOperations::entries(const QString& folder) const {
    std::error_code code;
    const fs::path root = native(folder);
    // Only a real folder, not a link to one, can be listed.
    if (!fs::is_directory(fs::symlink_status(root, code)) || code) return std::nullopt;
    std::vector<Entry> found;
    // With directory_options::none, links to folders are listed as links but never entered, so the
    // walk cannot loop through them.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, code), end; !code && it != end;
         it.increment(code)) {
        const fs::file_status status = it->symlink_status(code);
        if (code) break;
        Entry entry;
        // Paths are relative to the root; with root /a, the file /a/b/c.txt becomes "b/c.txt".
        entry.path = QFile::decodeName(QByteArray::fromStdString(it->path().lexically_relative(root).string()));
        // The link test comes first because a link status never reports the target's type.
        entry.kind = fs::is_symlink(status)        ? Entry::Kind::link
                     : fs::is_directory(status)    ? Entry::Kind::folder
                     : fs::is_regular_file(status) ? Entry::Kind::file
                                                   : Entry::Kind::other;
        found.push_back(std::move(entry));
    }
    // An error anywhere in the walk discards the partial list, so callers get either every entry
    // or none.
    if (code) return std::nullopt;
    return found;
}

}  // namespace Parvelle
