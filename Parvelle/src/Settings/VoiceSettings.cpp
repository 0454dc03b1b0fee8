/*
 * Builds the Voice page: a status section of three text rows, a pronoun picker, and buttons to
 * open the voice window, import more, rebuild the profile and forget. Everything shown comes from
 * the model's VoiceCoordinator. Its change signals and the model's preference changes all call
 * refresh, which rewrites the rows, selects the picker and enables buttons through the static line
 * and can-helpers. Forgetting goes through one confirmation dialog at a time, and appearing asks
 * the coordinator to reload its corpus.
 */
#include "Parvelle/Settings/VoiceSettings.h"

#include <QHBoxLayout>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/SegmentedPicker.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Settings/ForgetConfirmation.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Voice/VoicePageBlocks.h"

namespace Parvelle {

namespace {

// A title at the leading edge and a value that wraps at the trailing edge.
QWidget* statusRow(const QString& title, TextLabel*& value) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The title is top-aligned so it stays on the first line when the value wraps.
    layout->addWidget(FormRows::label(title), 0, Qt::AlignTop);
    // value is an out parameter: the caller's pointer is set to this label so refresh can change
    // its text later.
    value = new TextLabel({}, Fonts::ui(12), paletteColor(&Palette::ink2));
    value->setTrailingAligned(true);
    layout->addWidget(value, 1);
    return row;
}

ParvelleButton* actionButton(const QString& title, ParvelleButton::Kind kind) {
    return new ParvelleButton(title, kind, ParvelleButton::Size::small);
}

}  // namespace

// A ready corpus shows its message and word counts; an absent or unready one gets the shared
// counter text.
QString VoiceSettings::corpusLine(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta) {
    if (meta && meta->ready) return AppStrings::Voice::corpusReady(meta->messages, meta->words);
    return VoiceBlocks::counterText(meta);
}

QString VoiceSettings::profileLine(const std::optional<VoiceProfileStamp>& stamp) {
    // With a stamp, shows when the profile was built; without one, shows the not-built text.
    return stamp ? AppStrings::Voice::profileBuilt(stamp->builtAt) : AppStrings::Voice::profileNotBuilt;
}

QString VoiceSettings::modelLine(const std::optional<VoiceRuntime::VoiceModelState>& state) {
    // No state yet reads as unknown, as does any value outside the four cases.
    if (!state) return AppStrings::Voice::modelStateUnknown;
    switch (*state) {
    case VoiceRuntime::VoiceModelState::ollamaMissing: return AppStrings::Voice::modelStateOllamaMissing;
    case VoiceRuntime::VoiceModelState::modelMissing: return AppStrings::Voice::modelStateMissing;
    case VoiceRuntime::VoiceModelState::ready: return AppStrings::Voice::modelStateReady;
    case VoiceRuntime::VoiceModelState::insufficientMemory: return AppStrings::Voice::modelStateMemory;
    }
    return AppStrings::Voice::modelStateUnknown;
}

bool VoiceSettings::canRebuild(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta) { return meta && meta->ready; }

bool VoiceSettings::canForget(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta,
                              const std::optional<VoiceProfileStamp>& stamp) {
    // There can be something to forget without a ready corpus: any corpus with at least one
    // message, or any profile stamp, is enough.
    return (meta && meta->messages > 0) || stamp.has_value();
}

VoiceSettings::VoiceSettings(AppModel& model, QWidget* parent) : SettingsForm(parent), model_(model) {
    setObjectName(QStringLiteral("voiceSettings"));
    VoiceCoordinator& voice = model_.voice();

    auto* status = addSection(AppStrings::Voice::sectionStatus);
    status->addRow(statusRow(AppStrings::Voice::statusCorpus, corpus_));
    status->addRow(statusRow(AppStrings::Voice::statusProfile, profile_));
    status->addRow(statusRow(AppStrings::Voice::statusModel, model_value_));
    status->addRow(FormRows::caption(AppStrings::Voice::privacy, &Palette::ink2));

    auto* pronoun = addSection(AppStrings::Voice::sectionPronoun);
    QStringList titles;
    // The picker titles are the enum's raw strings in table order, so a picker index is also an
    // index into the table.
    for (const auto& [value, raw] : RawEnumTable<VoicePronoun>::cases)
        titles << QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    pronoun_ = new SegmentedPicker(titles);
    pronoun_->setObjectName(QStringLiteral("pronounPicker"));
    pronoun_->setAccessibleName(AppStrings::Settings::pronounPickerLabel);
    pronoun->addRow(FormRows::leading(pronoun_));
    pronoun->addRow(FormRows::caption(AppStrings::Voice::pronounNote, &Palette::ink3));
    connect(pronoun_, &SegmentedPicker::chosen, this, [this](int index) {
        const VoicePronoun chosen = RawEnumTable<VoicePronoun>::cases[static_cast<std::size_t>(index)].first;
        // Only the pronoun changes; the preferencesChanged that follows runs refresh, which
        // reselects the segment.
        model_.updatePreferences([chosen](Preferences& p) { p.setVoicePronounValue(chosen); });
    });

    actions_ = addSection();
    rewrite_ = actionButton(AppStrings::Voice::menuRow, ParvelleButton::Kind::secondary);
    import_ = actionButton(AppStrings::Voice::importMore, ParvelleButton::Kind::secondary);
    rebuild_ = actionButton(AppStrings::Voice::rebuildProfile, ParvelleButton::Kind::secondary);
    forget_ = actionButton(AppStrings::Voice::forget, ParvelleButton::Kind::destructive);
    for (ParvelleButton* button : {rewrite_, import_, rebuild_, forget_}) actions_->addRow(FormRows::leading(button));
    forgetFailure_ = FormRows::caption(AppStrings::Settings::forgetFailed, &Palette::clay);
    forgetFailure_->setObjectName(QStringLiteral("forgetFailure"));
    actions_->addRow(forgetFailure_);
    // Hidden until a forget fails.
    actions_->setRowVisible(forgetFailure_, false);

    // Both buttons open the voice window and differ only in the flag passed: false here, true for
    // import.
    connect(rewrite_, &QAbstractButton::clicked, &model_, [this] { model_.openVoice(false); });
    connect(import_, &QAbstractButton::clicked, &model_, [this] { model_.openVoice(true); });
    // The rebuild runs on by itself; the Profile row shows its new date when it is stored.
    connect(rebuild_, &QAbstractButton::clicked, &voice, [&voice] { voice.rebuildProfile(); });
    connect(forget_, &QAbstractButton::clicked, this, &VoiceSettings::confirmForget);

    // Any of these four coordinator signals re-reads the whole page.
    for (auto signal : {&VoiceCoordinator::metaChanged, &VoiceCoordinator::profileStampChanged,
                        &VoiceCoordinator::modelStateChanged, &VoiceCoordinator::busyChanged})
        connect(&voice, signal, this, &VoiceSettings::refresh);
    connect(&model_, &AppModel::preferencesChanged, this, &VoiceSettings::refresh);
    // The reload goes to the coordinator, whose change signals then reach refresh.
    connect(this, &SettingsForm::appeared, &voice, &VoiceCoordinator::reloadCorpus);
    refresh();
}

void VoiceSettings::refresh() {
    const VoiceCoordinator& voice = model_.voice();
    corpus_->setText(corpusLine(voice.meta()));
    profile_->setText(profileLine(voice.profileStamp()));
    model_value_->setText(modelLine(voice.modelState()));
    const VoicePronoun pronoun = model_.preferences().voicePronounValue();
    // Selects the segment whose table entry matches the saved pronoun; if none matches, the picker
    // keeps its index.
    for (std::size_t i = 0; i < RawEnumTable<VoicePronoun>::cases.size(); ++i)
        if (RawEnumTable<VoicePronoun>::cases[i].first == pronoun) pronoun_->setCurrentIndex(static_cast<int>(i));
    // One import or profile build at a time: not while one runs.
    rebuild_->setEnabled(canRebuild(voice.meta()) && !voice.isBusy());
    // Forget depends only on there being something to forget, not on a running job.
    forget_->setEnabled(canForget(voice.meta(), voice.profileStamp()));
}

void VoiceSettings::confirmForget() {
    // A dialog already open is brought to the front instead of opening a second one.
    if (confirmation_) {
        confirmation_->raise();
        confirmation_->activateWindow();
        return;
    }
    confirmation_ = new ForgetConfirmation(this);
    // The dialog deletes itself on close, and the answered handler clears confirmation_, so the
    // next click builds a fresh one.
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirmation_, &ForgetConfirmation::answered, this, [this](bool forget) {
        confirmation_ = nullptr;
        if (!forget) return;
        const bool removed = model_.voice().forget();
        // A deletion that failed is said; the rows show what is left.
        actions_->setRowVisible(forgetFailure_, !removed);
    });
    confirmation_->present();
}

}  // namespace Parvelle
