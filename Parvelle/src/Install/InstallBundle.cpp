/*
 * Finds the install folder an executable runs from and compares paths after symlinks are resolved.
 * folderOf accepts only an executable inside a folder named bin, whose parent is not the root,
 * does not hold the home directory and carries the install marker file. File existence goes
 * through the supplied FileOperations.
 */
#include "Parvelle/Install/InstallBundle.h"

#include <QDir>
#include <QFileInfo>

#include "Parvelle/Install/InstallLocation.h"
#include "Parvelle/Platform/FileOperations.h"

namespace Parvelle::InstallBundle {

bool hasMarker(const QString& folder, const FileOperations& files) {
    return files.exists(InstallLocation::withoutTrailingSlashes(folder) + u'/' + InstallLocation::markerFileName);
}

// Existing paths resolve fully. For a path not yet made, only its parent is resolved and the file
// name appended, so "/a/link/new" with link pointing to /b gives "/b/new". If the parent is also
// missing, the cleaned absolute path is returned.
QString resolved(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty()) return QDir::cleanPath(info.absoluteFilePath());
    return QDir::cleanPath(parent + u'/' + info.fileName());
}

bool isWithin(const QString& inner, const QString& outer) {
    const QString in = resolved(inner);
    const QString out = resolved(outer);
    // The appended slash keeps "/opt/app2" from counting as inside "/opt/app". The root is tested
    // as-is, since "/" plus "/" would be "//".
    return in == out || in.startsWith(out == u"/" ? out : out + u'/');
}

std::optional<QString> folderOf(const QString& executablePath, const QString& homeDirectory,
                                const FileOperations& files) {
    const QFileInfo executable(executablePath);
    const QDir bin = executable.absoluteDir();
    if (bin.dirName() != QStringLiteral("bin")) return std::nullopt;
    // For example, "/opt/parvelle/bin/parvelle" gives the folder "/opt/parvelle".
    const QString folder = QDir::cleanPath(bin.absolutePath() + QStringLiteral("/.."));
    if (folder == u"/" || folder.isEmpty()) return std::nullopt;
    // A folder that holds the home directory (or is it) is refused, so no later move can take the
    // home with it.
    if (!homeDirectory.isEmpty() && isWithin(homeDirectory, folder)) return std::nullopt;
    if (!hasMarker(folder, files)) return std::nullopt;
    return folder;
}

}  // namespace Parvelle::InstallBundle
