/*
 * Builds the General settings page as four sections: launch at login, clean on copy, the
 * accessibility permission state with a welcome button, and updates. Each switch writes to the
 * AppModel and then calls refresh, which reads the model back into every control. The model's
 * preference and trust signals call the same refresh, so the page shows what the model holds
 * rather than what was clicked. When the page appears, it asks the model to re-read the permission
 * and login-item state, and the resulting change signals land in refresh.
 */
#include "Parvelle/Settings/GeneralSettings.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Switch.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Updates/UpdatesSection.h"

namespace Parvelle {

namespace {

// Sets the switch's accessible name only; the visible label beside it comes from
// FormRows::labeled, and callers pass the same string to both.
ParvelleSwitch* makeSwitch(const QString& name) {
    auto* control = new ParvelleSwitch;
    control->setAccessibleName(name);
    return control;
}

}  // namespace

GeneralSettings::GeneralSettings(AppModel& model, QWidget* parent) : SettingsForm(parent), model_(model) {
    setObjectName(QStringLiteral("generalSettings"));

    launchAtLogin_ = makeSwitch(AppStrings::Settings::launchAtLogin);
    // The first section has no heading; its one row pairs the label text with the switch.
    addSection()->addRow(FormRows::labeled(AppStrings::Settings::launchAtLogin, launchAtLogin_));
    // The system may refuse: the switch then springs back to the real state.
    connect(launchAtLogin_, &QAbstractButton::clicked, this, [this](bool on) {
        model_.setLaunchAtLogin(on);
        refresh();
    });

    auto* copy = addSection(AppStrings::Settings::cleanOnCopySection);
    cleanOnCopy_ = makeSwitch(AppStrings::Settings::cleanOnCopyToggle);
    copy->addRow(FormRows::labeled(AppStrings::Settings::cleanOnCopyToggle, cleanOnCopy_));
    copy->addRow(FormRows::caption(AppStrings::Settings::cleanOnCopyCaption, &Palette::ink2));
    connect(cleanOnCopy_, &QAbstractButton::clicked, this, [this](bool on) {
        // Only this one field changes; updatePreferences takes a mutator rather than a whole
        // Preferences value.
        model_.updatePreferences([on](Preferences& p) { p.cleanOnCopyEnabled = on; });
        refresh();
    });

    permissions_ = addSection(AppStrings::Settings::permissionsSection);
    // A bare widget holds the symbol and the status text side by side, with no margins so they
    // line up with the values of other rows.
    auto* state = new QWidget;
    auto* stateRow = new QHBoxLayout(state);
    stateRow->setContentsMargins(0, 0, 0, 0);
    stateRow->setSpacing(6);
    // Starts in the muted dashed-circle state; refresh sets the real symbol and colour before the
    // constructor returns.
    permissionSymbol_ = new SymbolView(QStringLiteral("circle.dashed"), Symbols::sideForFont(12), paletteColor(&Palette::ink3));
    permissionStatus_ = new TextLabel({}, Fonts::ui(12), paletteColor(&Palette::ink2));
    // Kept to one line so the status stays beside its symbol.
    permissionStatus_->setWrapping(false);
    permissionStatus_->setObjectName(QStringLiteral("permissionStatus"));
    // No button to the desktop's settings: none of them grants XTEST. The
    // caption says what works and how to get it.
    stateRow->addWidget(permissionSymbol_, 0, Qt::AlignVCenter);
    stateRow->addWidget(permissionStatus_, 0, Qt::AlignVCenter);
    permissions_->addRow(FormRows::labeled(AppStrings::Settings::accessibility, state));
    // The caption starts empty; refresh either fills it or hides its row.
    permissionCaption_ = FormRows::caption({}, &Palette::ink3);
    permissionCaption_->setObjectName(QStringLiteral("permissionCaption"));
    permissions_->addRow(permissionCaption_);
    welcome_ = new ParvelleButton(AppStrings::Settings::showWelcomeAgain, ParvelleButton::Kind::secondary,
                                  ParvelleButton::Size::small);
    permissions_->addRow(FormRows::leading(welcome_));
    // Wired straight to the model, so the click needs nothing from this page.
    connect(welcome_, &QAbstractButton::clicked, &model_, &AppModel::restartOnboarding);

    // The updates section is a FormSection of its own, built on the model's updater and added
    // last.
    updates_ = new UpdatesSection(model_.updater());
    addSection(updates_);

    // These three signals cover every input refresh reads: the preferences, the trust flag and the
    // trust situation.
    connect(&model_, &AppModel::preferencesChanged, this, &GeneralSettings::refresh);
    connect(&model_, &AppModel::accessibilityTrustedChanged, this, &GeneralSettings::refresh);
    connect(&model_, &AppModel::trustSituationChanged, this, &GeneralSettings::refresh);
    // A permission granted, or a login item changed, since the last look shows at once.
    connect(this, &SettingsForm::appeared, &model_, [this] {
        model_.refreshAccessibilityState();
        model_.refreshLaunchAtLogin();
    });
    // First fill, so the controls are correct before any signal arrives.
    refresh();
}

void GeneralSettings::refresh() {
    const Preferences& preferences = model_.preferences();
    {
        // The blockers keep setChecked from emitting any signal, toggled included, while the
        // model's values are copied in; the inner scope lifts them before the permission rows are
        // set.
        const QSignalBlocker blockLogin(launchAtLogin_);
        const QSignalBlocker blockCopy(cleanOnCopy_);
        launchAtLogin_->setChecked(preferences.launchAtLogin);
        cleanOnCopy_->setChecked(preferences.cleanOnCopyEnabled);
    }
    const bool trusted = model_.isAccessibilityTrusted();
    const TrustSituation situation = model_.trustSituation();
    // When trusted, shows a filled checkmark in the primary colour; otherwise a dashed circle in
    // muted ink.
    permissionSymbol_->setSymbol(trusted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed"));
    permissionSymbol_->setColor(paletteColor(trusted ? &Palette::primary : &Palette::ink3));
    permissionStatus_->setText(AppStrings::Settings::permissionStatus(trusted, situation));
    permissionStatus_->setColor(paletteColor(trusted ? &Palette::primaryInk : &Palette::ink2));
    // What works without it, what does not, and what would change it; granted
    // inside a Wayland session, that it reaches X11 apps only.
    const std::optional<QString> caption = AppStrings::Settings::permissionCaption(trusted, situation);
    permissionCaption_->setText(caption.value_or(QString()));
    // When this trust state has no caption, the row is hidden rather than left blank.
    permissions_->setRowVisible(permissionCaption_, caption.has_value());
}

}  // namespace Parvelle
