// Settings content drawn outside the settings window.
#include "Parvelle/App/AppModel.h"
#include "Parvelle/Render/RenderSheets.h"
#include "Parvelle/Settings/CleaningSettings.h"
#include "Parvelle/Updates/UpdatesSection.h"

namespace Parvelle::DesignRenders {

// Returns a new, unparented cleaning tab over the model.
QWidget* cleaningTabStandIn(AppModel& model) { return new CleaningSettings(model); }

// A settings form holding only the updates section, built over the model's updater.
QWidget* updatesSectionStandIn(AppModel& model) {
    auto* form = new SettingsForm;
    form->addSection(new UpdatesSection(model.updater()));
    return form;
}

}  // namespace Parvelle::DesignRenders
