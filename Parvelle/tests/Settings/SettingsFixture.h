#pragma once
// The application model on fakes in a temporary folder (settings, preference
// mirror, voice folder), a shortcut component on a fake grab, and counters of
// what the settings tabs write: preference saves and the stored bytes.

#include <memory>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "Parvelle/Platform/fake/FakeAccessibility.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Platform/fake/FakeKeySynthesizer.h"
#include "QtTestSupport.h"

namespace ParvelleTest {

struct SettingsFixture {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    QString mirror = dir.filePath(QStringLiteral("preferences.json"));
    QString voiceDir = dir.filePath(QStringLiteral("voice"));
    Parvelle::PreferencesStore store{&settings, mirror};
    Parvelle::FakePasteboard board;
    std::unique_ptr<Parvelle::FakeAccessibility> accessibility;
    Parvelle::NoKeySynthesizer keys;
    Parvelle::FakeFrontmostApplication frontmost;
    Parvelle::FakeScreenLock screenLock;
    Parvelle::FakeLoginItem loginItem;
    std::unique_ptr<Parvelle::AppModel> model;
    Parvelle::FakeHotkeyGrabber* grabber = new Parvelle::FakeHotkeyGrabber;
    Parvelle::GlobalShortcuts shortcuts{grabber, &settings};
    int hotkeys = 0;

    explicit SettingsFixture(Parvelle::TrustSituation situation = Parvelle::TrustSituation::x11) {
        app();
        accessibility = std::make_unique<Parvelle::FakeAccessibility>(situation);
        build();
        shortcuts.onKeyUp(Parvelle::GlobalShortcuts::cleanSelection, [this] { ++hotkeys; });
    }
    // A new model over the same stored settings (a restart).
    void build() {
        model.reset();
        Parvelle::AppModel::Services services;
        services.preferencesStore = &store;
        services.cleaner = Parvelle::TextCleanerFactory::live();
        services.accessibility = accessibility.get();
        services.pasteboard = &board;
        services.keys = &keys;
        services.frontmost = &frontmost;
        services.screenLock = &screenLock;
        services.loginItem = &loginItem;
        services.voiceDirectory = voiceDir;
        services.physicalMemory = 32ull << 30;
        model = std::make_unique<Parvelle::AppModel>(std::move(services));
    }
    // The preferences as stored, read back as a new launch would.
    Parvelle::Preferences stored() const { return store.load(); }
};

}  // namespace ParvelleTest
