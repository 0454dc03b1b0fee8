#pragma once
// The Cleaning tab: the clean-options panel of the popover, on the model's
// preferences. Each change the panel makes is one write of the preferences
// (saved once); the panel follows changes made anywhere else.

#include "Parvelle/Settings/SettingsForm.h"

namespace Parvelle {

class AppModel;
class CleanOptionsPanel;

class CleaningSettings : public SettingsForm {
    Q_OBJECT
public:
    explicit CleaningSettings(AppModel& model, QWidget* parent = nullptr);
    CleanOptionsPanel* panel() const { return panel_; }

private:
    CleanOptionsPanel* panel_;
};

}  // namespace Parvelle
