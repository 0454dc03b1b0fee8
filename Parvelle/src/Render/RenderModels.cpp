/*
 * Builds throw-away app models for the renders. RenderSuite keeps an INI settings file in a
 * temporary folder that is deleted with the suite. RenderModelFactory wires each AppModel to its
 * own store, accessibility service and notice panel. All models share the factory's clipboard,
 * key, frontmost-app, screen-lock and login-item services, so the factory must outlive every model
 * it builds.
 */
#include "Render/RenderModels.h"

#include <QDir>
#include <QGuiApplication>

#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/MenuBar/ContinueNotice.h"
#include "Parvelle/Render/DesignRenders.h"

namespace Parvelle::DesignRenders {

// path_ is built from folder_, which works only because folder_ is declared first in the class;
// QTemporaryDir replaces the XXXXXX with a unique name.
RenderSuite::RenderSuite()
    : folder_(QDir(QDir::tempPath()).filePath(QStringLiteral("parvelle-renders-XXXXXX"))),
      path_(folder_.filePath(name + QStringLiteral(".ini"))) {}

std::unique_ptr<QSettings> RenderSuite::settings() const {
    // Each call opens a separate QSettings on the same INI file.
    return std::make_unique<QSettings>(path_, QSettings::IniFormat);
}

RenderModelFactory::RenderModelFactory() : pasteboard_(QGuiApplication::clipboard()) {}

RenderModelFactory::~RenderModelFactory() = default;

UpdaterPolicy RenderModelFactory::fixturePolicy() {
    UpdaterPolicy policy = UpdaterPolicy::release();
    // The pictures show update checks as a release has them, whether or not
    // this build names a feed; a fixture has no client, so no feed is reached.
    if (!policy.feedURL) policy.feedURL = QUrl(QStringLiteral("https://updates.invalid/releases/appcast.xml"));
    return policy;
}

std::shared_ptr<ParvelleUpdater> RenderModelFactory::fixtureUpdater() {
    return std::make_shared<ParvelleUpdater>(fixturePolicy(), true, lastUpdateCheck(), QStringLiteral("1.0.0"));
}

std::unique_ptr<RenderModel> RenderModelFactory::build(std::unique_ptr<QSettings> settings,
                                                       const RenderModelInputs& inputs) {
    auto render = std::make_unique<RenderModel>();
    render->settings = std::move(settings);
    // No mirror: a render writes no preferences file.
    render->store = std::make_unique<PreferencesStore>(render->settings.get(), std::nullopt);
    render->accessibility = std::make_unique<AccessibilityService>(inputs.trustOverride);

    AppModel::Services services;
    services.preferencesStore = render->store.get();
    services.cleaner = std::make_shared<EngineCleaner>();
    services.accessibility = render->accessibility.get();
    services.pasteboard = &pasteboard_;
    services.keys = &keys_;
    services.frontmost = &frontmost_;
    services.screenLock = &screenLock_;
    services.loginItem = &loginItem_;
    services.continueNoticePresenter = std::make_shared<ContinueNoticePanel>();
    // A caller-supplied updater lets several models share one; otherwise each model gets its own
    // fixture updater.
    services.updater = inputs.updater ? inputs.updater : fixtureUpdater();
    services.documents = inputs.documents;
    // The services are moved into the model, and the raw pointers in them point into render and
    // the factory, both of which must outlive the model.
    render->model = std::make_unique<AppModel>(std::move(services));
    return render;
}

}  // namespace Parvelle::DesignRenders
