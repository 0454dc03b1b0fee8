/*
 * Finds the per-user data folder, creating it whenever a path is asked for, and builds the
 * preferences file and voice folder paths inside it.
 */
#include "Parvelle/Preferences/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace Parvelle::AppPaths {

QString supportDirectory() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // If Qt reports no writable data location, the folder goes under ~/.local/share in the home
    // directory instead.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    QString folder = QDir(base).filePath(folderName);
    // The result of mkpath is not checked, so a folder that cannot be made only shows up later,
    // when a file in it fails to open.
    QDir().mkpath(folder);
    return folder;
}

QString preferencesPath() { return QDir(supportDirectory()).filePath(QStringLiteral("preferences.json")); }

QString voiceDirectory() { return QDir(supportDirectory()).filePath(QStringLiteral("voice")); }

}  // namespace Parvelle::AppPaths
