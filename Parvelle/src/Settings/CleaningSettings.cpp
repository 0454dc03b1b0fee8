#include "Parvelle/Settings/CleaningSettings.h"

#include "Parvelle/App/AppModel.h"
#include "Parvelle/MenuBar/CleanOptionsPanel.h"

namespace Parvelle {

CleaningSettings::CleaningSettings(AppModel& model, QWidget* parent) : SettingsForm(parent) {
    setObjectName(QStringLiteral("cleaningSettings"));
    // The panel brings its own headed groups; it sits on the paper as it is.
    panel_ = new CleanOptionsPanel(model.preferences().options);
    addContent(panel_);
    connect(panel_, &CleanOptionsPanel::optionsEdited, &model, [&model](const CleanOptions& options) {
        model.updatePreferences([&options](Preferences& p) { p.options = options; });
    });
    connect(&model, &AppModel::preferencesChanged, panel_, [this, &model] {
        if (panel_->options() != model.preferences().options) panel_->setOptions(model.preferences().options);
    });
}

}  // namespace Parvelle
