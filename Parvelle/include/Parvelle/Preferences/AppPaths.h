#pragma once
// The application's support folder and what lies under it.

#include <QString>

namespace Parvelle::AppPaths {

inline const QString folderName = QStringLiteral("Parvelle");

// $XDG_DATA_HOME/Parvelle (~/.local/share/Parvelle), created on demand; a folder
// that cannot be created is still returned (its writers then report the failure).
QString supportDirectory();
// supportDirectory()/preferences.json
QString preferencesPath();
// supportDirectory()/voice (not created here).
QString voiceDirectory();

}  // namespace Parvelle::AppPaths
