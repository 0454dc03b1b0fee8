#pragma once
// The three pages of the onboarding view, each built anew when it is shown:
// what the app does (with the sample cleaned in place), the permission, and
// the try-out with its two steps and the setup switches.

#include <optional>

#include <QWidget>

class QVBoxLayout;

namespace Parvelle {

class OnboardingView;
class ParvelleButton;
class ParvelleSwitch;
class PasteTextEditor;
class SelectableText;
class ShortcutKeyCaps;
class SummaryTiles;
class TextLabel;
class TryoutStepRow;

// Page 0: the claim, the sample line with its clean button, status and tiles,
// and the privacy line at the foot.
class WhatItDoesPage : public QWidget {
    Q_OBJECT
public:
    explicit WhatItDoesPage(OnboardingView& view, QWidget* parent = nullptr);
    ParvelleButton* sampleButton() const { return button_; }
    SelectableText* sampleText() const { return sampleText_; }
    TextLabel* status() const { return status_; }
    SummaryTiles* tiles() const { return tiles_; }

private:
    void toggleSample();
    void refresh();

    OnboardingView& view_;
    QVBoxLayout* block_;
    SelectableText* sampleText_;
    ParvelleButton* button_;
    TextLabel* status_;
    SummaryTiles* tiles_ = nullptr;
};

// Page 1: the permission, its live state, and what works without it.
class PermissionPage : public QWidget {
    Q_OBJECT
public:
    explicit PermissionPage(OnboardingView& view, QWidget* parent = nullptr);
    TextLabel* title() const { return title_; }
    TextLabel* statusText() const { return statusText_; }
    QWidget* statusLine() const { return statusLine_; }
    TextLabel* grantedNote() const { return grantedNote_; }
    QWidget* fallback() const { return fallback_; }
    TextLabel* skipNote() const { return skipNote_; }
    QWidget* statusBlock() const { return statusBlock_; }

private:
    void refresh();

    OnboardingView& view_;
    std::optional<bool> shownTrust_;
    TextLabel* title_;
    QWidget* statusBlock_;
    QWidget* statusLine_;
    QWidget* statusSymbol_;
    TextLabel* statusText_;
    TextLabel* grantedNote_;
    QWidget* fallback_;
    TextLabel* works_;
    TextLabel* doesNot_;
    SelectableText* route_;
    TextLabel* skipNote_;
};

// Page 2: the try-out's two steps, the mode note and the setup group.
class TryoutPage : public QWidget {
    Q_OBJECT
public:
    explicit TryoutPage(OnboardingView& view, QWidget* parent = nullptr);
    ~TryoutPage() override;

    TryoutStepRow* stepOne() const { return stepOne_; }
    TryoutStepRow* stepTwo() const { return stepTwo_; }
    ParvelleButton* copyButton() const { return copy_; }
    TextLabel* copiedStatus() const { return copiedText_; }
    QWidget* copiedLine() const { return copiedLine_; }
    ParvelleButton* changeButton() const { return change_; }
    QWidget* recorder() const { return recorder_; }
    ShortcutKeyCaps* caps() const { return caps_; }
    QWidget* pasteBox() const { return pasteBox_; }
    PasteTextEditor* pasteEditor() const { return editor_; }
    QWidget* verdict() const { return verdict_; }
    TextLabel* modeNote() const { return modeNote_; }
    ParvelleSwitch* cleanOnCopySwitch() const { return cleanOnCopy_; }
    ParvelleSwitch* launchAtLoginSwitch() const { return launchAtLogin_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildStepOne();
    QWidget* buildStepTwo();
    QWidget* buildPasteBox();
    QWidget* buildSetupGroup();
    void refreshStepOne();
    void refreshStepTwo();
    void refreshKeys();
    void refreshVerdict();
    void refreshRecorder();
    void refreshModeNote();
    void refreshSwitches();

    OnboardingView& view_;
    TryoutStepRow* stepOne_ = nullptr;
    TryoutStepRow* stepTwo_ = nullptr;
    QWidget* copiedLine_ = nullptr;
    TextLabel* copiedText_ = nullptr;
    ParvelleButton* copy_ = nullptr;
    ShortcutKeyCaps* caps_ = nullptr;
    QWidget* capsHolder_ = nullptr;
    ParvelleButton* change_ = nullptr;
    QWidget* recorder_ = nullptr;
    QWidget* pasteBox_ = nullptr;
    PasteTextEditor* editor_ = nullptr;
    QWidget* verdict_ = nullptr;
    QVBoxLayout* verdictLayout_ = nullptr;
    TextLabel* modeNote_ = nullptr;
    ParvelleSwitch* cleanOnCopy_ = nullptr;
    ParvelleSwitch* launchAtLogin_ = nullptr;
};

}  // namespace Parvelle
