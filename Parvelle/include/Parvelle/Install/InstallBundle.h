#pragma once
// The install folder the app runs from. An install folder holds bin/parvelle
// and, at its top, the marker file that says the folder is the app's own;
// only such a folder may ever be moved or replaced as a whole.

#include <QString>
#include <optional>

namespace Parvelle {

class FileOperations;

namespace InstallBundle {

// Whether the folder carries the marker file.
bool hasMarker(const QString& folder, const FileOperations& files);

// The install folder of an executable: the folder above its bin/ folder, when
// that folder carries the marker and is neither the root nor the home
// directory nor a folder above the home directory. None otherwise (a build
// tree, a shared prefix such as /usr/local).
std::optional<QString> folderOf(const QString& executablePath, const QString& homeDirectory,
                                const FileOperations& files);

// The same path with symbolic links resolved; for a path that does not exist
// yet, its parent resolved and its name kept.
QString resolved(const QString& path);

// Whether `inner` is `outer` or lies inside it (both resolved first).
bool isWithin(const QString& inner, const QString& outer);

}  // namespace InstallBundle
}  // namespace Parvelle
