#pragma once
// The General tab: launch at login, clean on copy, the state of the
// permission that lets Parvelle press Copy and Paste in other applications
// with what to do about it, the way back into the welcome screens, and the
// Updates section last. It keeps no state: every value is the model's, and
// each time it comes on screen it reads the permission and the login item again.

#include "Parvelle/Settings/SettingsForm.h"

namespace Parvelle {

class AppModel;
class ParvelleButton;
class ParvelleSwitch;
class SymbolView;
class UpdatesSection;

class GeneralSettings : public SettingsForm {
    Q_OBJECT
public:
    explicit GeneralSettings(AppModel& model, QWidget* parent = nullptr);

    ParvelleSwitch* launchAtLoginSwitch() const { return launchAtLogin_; }
    ParvelleSwitch* cleanOnCopySwitch() const { return cleanOnCopy_; }
    SymbolView* permissionSymbol() const { return permissionSymbol_; }
    TextLabel* permissionStatus() const { return permissionStatus_; }
    // Shown only while not trusted.
    TextLabel* permissionCaption() const { return permissionCaption_; }
    ParvelleButton* welcomeButton() const { return welcome_; }

    UpdatesSection* updates() const { return updates_; }

private:
    void refresh();

    AppModel& model_;
    ParvelleSwitch* launchAtLogin_;
    ParvelleSwitch* cleanOnCopy_;
    FormSection* permissions_;
    SymbolView* permissionSymbol_;
    TextLabel* permissionStatus_;
    TextLabel* permissionCaption_;
    ParvelleButton* welcome_;
    UpdatesSection* updates_;
};

}  // namespace Parvelle
