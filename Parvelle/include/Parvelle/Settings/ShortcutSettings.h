#pragma once
// The Shortcut tab: the recorder of the hotkey that cleans the selection or
// the clipboard, what became of the last attempt (a refused shortcut keeps the
// old one), whether the current shortcut holds, and what the hotkey does with
// or without Accessibility. In design renders, and without a shortcut
// component, the shortcut shows as a still key cap.

#include "Parvelle/Settings/SettingsForm.h"

namespace Parvelle {

class AppModel;
class GlobalShortcuts;
class ShortcutRecorder;

class ShortcutSettings : public SettingsForm {
    Q_OBJECT
public:
    ShortcutSettings(AppModel& model, GlobalShortcuts* shortcuts, QWidget* parent = nullptr);

    // Null in design renders or without a component.
    ShortcutRecorder* recorder() const { return recorder_; }
    // The outcome of the last recording (shown only while it says something).
    TextLabel* message() const { return message_; }
    // Why the current shortcut does nothing (shown only then).
    TextLabel* problem() const { return problem_; }
    TextLabel* caption() const { return caption_; }

private:
    void syncControl();
    void refresh();

    AppModel& model_;
    GlobalShortcuts* shortcuts_;
    FormSection* section_;
    QWidget* controlHolder_;
    QWidget* control_ = nullptr;
    ShortcutRecorder* recorder_ = nullptr;
    TextLabel* message_;
    TextLabel* problem_;
    TextLabel* caption_;
};

}  // namespace Parvelle
