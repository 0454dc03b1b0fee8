/*
 * Builds the Shortcut page: one row for the shortcut control, then captions for the recorder's
 * message, a refusal of the clean-selection shortcut, and a blurb that depends on the
 * accessibility trust. syncControl places a live ShortcutRecorder when a GlobalShortcuts exists
 * and this is not a design render; otherwise it places a still key cap. refresh fills the captions
 * from the recorder, the shortcuts object and the model, and hides the message and problem rows
 * when they are empty.
 */
#include "Parvelle/Settings/ShortcutSettings.h"

#include <QHBoxLayout>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/KeyCaps.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "Parvelle/Shortcuts/ShortcutRecorder.h"

namespace Parvelle {

ShortcutSettings::ShortcutSettings(AppModel& model, GlobalShortcuts* shortcuts, QWidget* parent)
    : SettingsForm(parent), model_(model), shortcuts_(shortcuts) {
    setObjectName(QStringLiteral("shortcutSettings"));
    section_ = addSection(AppStrings::Settings::shortcutSection);

    // The holder keeps the labelled row in place while syncControl swaps the control inside it.
    controlHolder_ = new QWidget;
    auto* holderLayout = new QHBoxLayout(controlHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    section_->addRow(FormRows::labeled(AppStrings::Shortcut::name, controlHolder_));

    message_ = FormRows::caption({}, &Palette::amberInk);
    message_->setObjectName(QStringLiteral("shortcutMessage"));
    section_->addRow(message_);
    problem_ = FormRows::caption({}, &Palette::clay);
    problem_->setObjectName(QStringLiteral("shortcutProblem"));
    section_->addRow(problem_);
    caption_ = FormRows::caption({}, &Palette::ink2);
    caption_->setObjectName(QStringLiteral("shortcutCaption"));
    section_->addRow(caption_);

    syncControl();
    // shortcuts may be null; then only the model's trust signal and appearing drive refresh.
    if (shortcuts_) {
        connect(shortcuts_, &GlobalShortcuts::registrationChanged, this, &ShortcutSettings::refresh);
        connect(shortcuts_, &GlobalShortcuts::shortcutChanged, this, &ShortcutSettings::refresh);
    }
    connect(&model_, &AppModel::accessibilityTrustedChanged, this, &ShortcutSettings::refresh);
    // A permission granted since the last look shows as soon as the tab does.
    connect(this, &SettingsForm::appeared, this, [this] {
        syncControl();
        model_.refreshAccessibilityState();
    });
    refresh();
}

void ShortcutSettings::syncControl() {
    // The live recorder, or a still cap where no live control belongs (design
    // renders, no shortcut component).
    const bool still = !shortcuts_ || Theme::isDesignRender(this);
    // Nothing to do when a control exists and is already the right kind; a still cap is the case
    // where recorder_ is null.
    if (control_ && still == (recorder_ == nullptr)) return;
    // Deleting the old widget also takes it out of the holder's layout before the new one is
    // added.
    delete control_;
    recorder_ = nullptr;
    if (still) {
        control_ = new ShortcutKeyCap(13, shortcuts_);
    } else {
        recorder_ = new ShortcutRecorder(*shortcuts_);
        connect(recorder_, &ShortcutRecorder::messageChanged, this, &ShortcutSettings::refresh);
        control_ = recorder_;
    }
    controlHolder_->layout()->addWidget(control_);
    refresh();
}

void ShortcutSettings::refresh() {
    const QString message = recorder_ ? recorder_->message() : QString();
    message_->setText(message);
    section_->setRowVisible(message_, !message.isEmpty());

    const QString name = GlobalShortcuts::cleanSelection;
    // With no shortcuts object there is no refusal, so the problem row stays hidden.
    const auto refusal = shortcuts_ ? shortcuts_->refusal(name) : std::nullopt;
    problem_->setText(refusal ? AppStrings::Shortcut::notHeld(shortcuts_->description(name), *refusal) : QString());
    section_->setRowVisible(problem_, refusal.has_value());

    // The blurb row is never hidden; only its text follows the trust state.
    caption_->setText(AppStrings::Shortcut::blurb(model_.isAccessibilityTrusted()));
}

}  // namespace Parvelle
