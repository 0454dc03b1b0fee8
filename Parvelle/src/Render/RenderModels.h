#pragma once
// Application models for the design renders. Each is built by the app's own
// AppModel from render inputs only: preferences read from the render suite (a
// throw-away settings store, no mirror file), an Accessibility service with
// a fixed answer or the system's, a fixture updater that never reaches a
// feed and a notice panel of its own. Nothing registers a hotkey, starts the
// updater or opens a window.

#include <memory>
#include <optional>

#include <QSettings>
#include <QTemporaryDir>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Platform/ClipboardPasteboard.h"
#include "Parvelle/Platform/KeySynthesizing.h"
#include "Parvelle/Platform/LoginItem.h"
#include "Parvelle/Platform/SystemState.h"
#include "Parvelle/Updates/UpdaterPolicy.h"

namespace Parvelle::DesignRenders {

// The one settings store of a render run: an INI file in a private temporary
// folder that goes away with the run, never the user's own settings.
class RenderSuite {
public:
    static inline const QString name = QStringLiteral("Parvelle.DesignRenders");

    RenderSuite();
    // A new settings object on the suite.
    std::unique_ptr<QSettings> settings() const;
    QString path() const { return path_; }

private:
    QTemporaryDir folder_;
    QString path_;
};

struct RenderModelInputs {
    std::optional<bool> trustOverride;
    // None: a new fixture updater.
    std::shared_ptr<ParvelleUpdater> updater;
    // A clean-files queue for the model to adopt; none: one of its own, empty.
    std::shared_ptr<BatchCleaner> documents;
};

// A model with the pieces it works through; they live as long as it does.
struct RenderModel {
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<PreferencesStore> store;
    std::unique_ptr<AccessibilityService> accessibility;
    std::unique_ptr<AppModel> model;
};

class RenderModelFactory {
public:
    RenderModelFactory();
    ~RenderModelFactory();

    // The model over a store whose record the caller has saved; the store's
    // settings pass to the model's owner.
    std::unique_ptr<RenderModel> build(std::unique_ptr<QSettings> settings, const RenderModelInputs& inputs);

    // The release policy, on a stand-in feed when the build names none.
    static UpdaterPolicy fixturePolicy();
    // fixturePolicy(), can check, last checked at lastUpdateCheck(), version "1.0.0".
    static std::shared_ptr<ParvelleUpdater> fixtureUpdater();

private:
    // The process's clipboard: under the offscreen platform of a render it
    // belongs to this process alone.
    ClipboardPasteboard pasteboard_;
    SystemKeySynthesizer keys_;
    X11FrontmostApplication frontmost_;
    ScreenLock screenLock_;
    XdgAutostartLoginItem loginItem_;
};

}  // namespace Parvelle::DesignRenders
