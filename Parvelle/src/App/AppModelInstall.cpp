// The model's part in keeping the app where it belongs: the offer to move it
// into ~/Applications, made once per launch.
#include <QPointer>

#include "Parvelle/App/AppModel.h"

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

}  // namespace Parvelle
