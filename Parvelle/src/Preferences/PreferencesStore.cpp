#include "Parvelle/Preferences/PreferencesStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "Parvelle/Preferences/AppPaths.h"

namespace Parvelle {

PreferencesStore::PreferencesStore(QSettings* settings, std::optional<QString> mirrorPath)
    : settings_(settings), mirrorPath_(std::move(mirrorPath)) {}

std::unique_ptr<PreferencesStore> PreferencesStore::standard() {
    auto owned = std::make_unique<QSettings>(QStringLiteral("Parvelle"), QStringLiteral("Parvelle"));
    auto store = std::make_unique<PreferencesStore>(owned.get(), AppPaths::preferencesPath());
    store->ownedSettings_ = std::move(owned);
    return store;
}

QByteArray PreferencesStore::encode(const Preferences& preferences) {
    // nlohmann's object keeps its keys sorted, so the output has sorted keys at
    // every level. Ill-formed UTF-8 (say, a window class in another encoding)
    // is written as U+FFFD rather than making every later save fail.
    std::string text = preferences.toJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

Preferences PreferencesStore::load() const {
    const QVariant stored = settings_->value(key);
    if (!stored.isValid()) return Preferences{};
    const QByteArray bytes = stored.toByteArray();
    try {
        nlohmann::json object = nlohmann::json::parse(bytes.begin(), bytes.end());
        return Preferences::fromJson(object);
    } catch (const std::exception&) {
        return Preferences{};
    }
}

void PreferencesStore::save(const Preferences& preferences) {
    QByteArray bytes;
    try {
        bytes = encode(preferences);
    } catch (const std::exception&) {
        return;  // a text that cannot be written as JSON: nothing is written anywhere
    }
    settings_->setValue(key, bytes);
    settings_->sync();
    if (!mirrorPath_) return;
    QDir().mkpath(QFileInfo(*mirrorPath_).absolutePath());
    QSaveFile file(*mirrorPath_);
    if (!file.open(QIODevice::WriteOnly)) return;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

}  // namespace Parvelle
