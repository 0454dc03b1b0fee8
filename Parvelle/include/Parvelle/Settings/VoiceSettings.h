#pragma once
// The Voice tab: what the voice feature has on this computer (the imported
// messages, the built profile, the local model), the pronoun the profile uses
// for the user, and four actions: open the Voice window, open it on the import
// page, rebuild the profile, and forget everything imported after a
// confirmation. It reads the model's voice coordinator and writes only the
// pronoun preference; each time it comes on screen the summary and the
// profile stamp are read again.

#include <optional>

#include <QString>

#include "Parvelle/Settings/SettingsForm.h"
#include "Parvelle/Voice/VoiceProfileStore.h"
#include "VoiceEngine/CorpusStore.h"
#include "VoiceRuntime/ModelLifecycle.h"

namespace Parvelle {

class AppModel;
class ForgetConfirmation;
class ParvelleButton;
class SegmentedPicker;

class VoiceSettings : public SettingsForm {
    Q_OBJECT
public:
    explicit VoiceSettings(AppModel& model, QWidget* parent = nullptr);

    // The three status lines.
    static QString corpusLine(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta);
    static QString profileLine(const std::optional<VoiceProfileStamp>& stamp);
    static QString modelLine(const std::optional<VoiceRuntime::VoiceModelState>& state);
    static bool canRebuild(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta);
    static bool canForget(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta,
                          const std::optional<VoiceProfileStamp>& stamp);

    TextLabel* corpusValue() const { return corpus_; }
    TextLabel* profileValue() const { return profile_; }
    TextLabel* modelValue() const { return model_value_; }
    SegmentedPicker* pronounPicker() const { return pronoun_; }
    ParvelleButton* rewriteButton() const { return rewrite_; }
    ParvelleButton* importButton() const { return import_; }
    ParvelleButton* rebuildButton() const { return rebuild_; }
    ParvelleButton* forgetButton() const { return forget_; }
    // Shown only after "Forget" left files behind.
    TextLabel* forgetFailure() const { return forgetFailure_; }
    // The open confirmation of "Forget my voice"; null while none is showing.
    ForgetConfirmation* forgetConfirmation() const { return confirmation_; }

private:
    void refresh();
    void confirmForget();

    AppModel& model_;
    TextLabel* corpus_;
    TextLabel* profile_;
    TextLabel* model_value_;
    SegmentedPicker* pronoun_;
    FormSection* actions_;
    ParvelleButton* rewrite_;
    ParvelleButton* import_;
    ParvelleButton* rebuild_;
    ParvelleButton* forget_;
    TextLabel* forgetFailure_;
    ForgetConfirmation* confirmation_ = nullptr;
};

}  // namespace Parvelle
