#pragma once
// The controls of the Voice window's import page: the corpus counter, the
// source picker, the guidance of the chosen source (steps, notes, the choose
// button or the paste box), the progress of reading a chosen export or
// mailbox, the warnings of one that names nobody, the user or sender picker,
// and the closing note. They keep their choice in a VoiceImportChoice that
// outlives them (the window's), and start imports and readings through the
// actions they are given, never waiting for one.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "Parvelle/Voice/VoiceImportChoice.h"
#include "VoiceEngine/CorpusStore.h"

class QComboBox;
class QVBoxLayout;

namespace Parvelle {

class ParvelleButton;
class ProgressBar;
class SegmentedPicker;
class TextLabel;
namespace VoiceBlocks {
class DraftBox;
}

class VoiceImportControls : public QWidget {
    Q_OBJECT
public:
    // Paths as Qt names them (QFile::decodeName of the file system's bytes).
    using Path = QString;
    struct Actions {
        // Starts reading the users of a chat export or the senders of a
        // mailbox (the choice's `reading`); the owner of the choice fills in
        // the answer and calls choiceChanged().
        std::function<void(VoiceImportSource, const Path&)> read;
        // Starts an import and returns at once.
        std::function<void(const Path&, VoiceEngine::VoiceImportFormat, const std::optional<std::string>& user)>
            importMessages;
        std::function<void(const QString&)> importPasted;
        // Shows the open panel of a source; calls back with the chosen path on OK only.
        std::function<void(VoiceImportSource, std::function<void(const Path&)>)> choose;
    };

    VoiceImportControls(VoiceImportChoice& choice, const std::optional<VoiceEngine::VoiceCorpusMeta>& meta,
                        Actions actions, QWidget* parent = nullptr);

    void setMeta(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta);

    // --- what the controls do ---
    // The user chose a source in the picker.
    void chooseSegment(VoiceImportSource source);
    // The choose button: the open panel of the current source.
    void chooseSource();
    // The open panel's answer.
    void sourceChosen(const Path& url);
    // The choice changed outside (a reading ended): the controls follow it.
    void choiceChanged();
    // The share of the chosen mailbox read so far.
    void setReadFraction(double fraction);

    // --- inspection ---
    const VoiceImportChoice& choice() const { return choice_; }
    TextLabel* counter() const { return counter_; }
    SegmentedPicker* sourcePicker() const { return picker_; }
    // The visible texts below the picker, top to bottom (steps, notes, warnings, captions).
    QStringList guidanceTexts() const;
    ParvelleButton* chooseButton() const { return chooseButton_; }
    QComboBox* userPicker() const { return userPicker_; }
    QComboBox* senderPicker() const { return senderPicker_; }
    // "Import my messages" of the picker on show; null without a picker.
    ParvelleButton* importButton() const { return importButton_; }
    VoiceBlocks::DraftBox* pasteBox() const { return pasteBox_; }
    // The row and bar shown while an export or mailbox is read; null otherwise.
    QWidget* readingRow() const { return readingRow_; }
    ProgressBar* readingBar() const { return readingBar_; }
    ParvelleButton* pasteImportButton() const { return pasteImport_; }
    TextLabel* closingNote() const { return closingNote_; }

private:
    void rebuild();
    QWidget* guidance();
    QWidget* userPickerCard();
    QWidget* senderPickerCard();
    QWidget* readingProgress();
    void importPicked();
    void importPaste();
    void syncClosingNote();

    VoiceImportChoice& choice_;
    std::optional<VoiceEngine::VoiceCorpusMeta> meta_;
    Actions actions_;
    QVBoxLayout* dynamic_;
    TextLabel* counter_;
    SegmentedPicker* picker_;
    QWidget* content_ = nullptr;
    ParvelleButton* chooseButton_ = nullptr;
    QComboBox* userPicker_ = nullptr;
    QComboBox* senderPicker_ = nullptr;
    ParvelleButton* importButton_ = nullptr;
    VoiceBlocks::DraftBox* pasteBox_ = nullptr;
    ParvelleButton* pasteImport_ = nullptr;
    QWidget* readingRow_ = nullptr;
    ProgressBar* readingBar_ = nullptr;
    TextLabel* closingNote_;
};

}  // namespace Parvelle
