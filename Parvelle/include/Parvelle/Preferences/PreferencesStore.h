#pragma once
// Keeps the preferences as pretty-printed JSON with sorted keys under the
// settings key "preferences", mirrored to a file on every save (never read back).

#include <memory>
#include <optional>

#include <QByteArray>
#include <QSettings>
#include <QString>

#include "Parvelle/Preferences/Preferences.h"

namespace Parvelle {

class PreferencesStore {
public:
    static inline const QString key = QStringLiteral("preferences");

    // The store does not own the settings object, which must outlive it.
    PreferencesStore(QSettings* settings, std::optional<QString> mirrorPath);

    // The user's settings (organisation and application "Parvelle") with the
    // mirror in the support folder.
    static std::unique_ptr<PreferencesStore> standard();

    // Never fails: nothing stored, bytes that are not JSON or a value of the
    // wrong type give the all-defaults record.
    Preferences load() const;
    // Never reports failure; a mirror that cannot be written leaves the settings entry standing.
    void save(const Preferences& preferences);

    // The JSON bytes save() writes.
    static QByteArray encode(const Preferences& preferences);

    QSettings* settings() const { return settings_; }
    const std::optional<QString>& mirrorPath() const { return mirrorPath_; }

private:
    QSettings* settings_;
    std::unique_ptr<QSettings> ownedSettings_;
    std::optional<QString> mirrorPath_;
};

}  // namespace Parvelle
