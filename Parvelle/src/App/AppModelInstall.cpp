// The model's part in keeping the app where it belongs and up to date: the
// offer to move it into ~/Applications, made once per launch, and the update
// checks with the window that tells their outcome.
#include <QPointer>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Updates/AppcastUpdater.h"
#include "Parvelle/Updates/UpdateResultWindow.h"

namespace Parvelle {

bool AppModel::offerRelocationIfNeeded() {
    if (m_preferences.hasDeclinedRelocation || !m_relocation) return false;
    QPointer<AppModel> weak(this);
    return m_relocation->offerIfDue([weak] {
        if (!weak) return;
        weak->updatePreferences([](Preferences& p) { p.hasDeclinedRelocation = true; });
        emit weak->relocationDeclined();
    });
}

void AppModel::setUpUpdater() {
    m_updater = m_services.updater ? m_services.updater : ParvelleUpdater::release(nullptr);
    AppcastUpdater* client = m_updater->controller();
    if (!client) return;
    QPointer<AppModel> weak(this);
    client->setUserDriver([weak](const UpdateCheckResult& result) {
        if (!weak) return;
        if (!weak->m_updateResults) weak->m_updateResults = std::make_unique<UpdateResultPresenter>();
        weak->m_updateResults->show(result);
    });
}

}  // namespace Parvelle
