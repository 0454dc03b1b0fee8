#pragma once
// The popover's voice section: the row that opens the Voice window, the row
// that rewrites the clipboard (or, while a rewrite runs, its progress card
// with Cancel), the note when the clipboard held no text, the failure card
// with Try again, the card of the last rewrite with Copy and Open, and, while
// the model downloads, a card with its progress.
//
// It owns no service: it reads the voice coordinator and calls its actions;
// opening the window and the clipboard rewrite go to its host through signals.

#include <optional>
#include <string>

#include <QStringList>
#include <QWidget>

namespace Parvelle {

class ParvelleButton;
class Panel;
class ProgressRing;
class RowButton;
class TextLabel;
class VoiceCoordinator;

class VoiceSection : public QWidget {
    Q_OBJECT
public:
    explicit VoiceSection(VoiceCoordinator& voice, QWidget* parent = nullptr);

    // Whether the last rewrite's copy was written ("Copied" while true).
    bool didCopyRewrite() const { return didCopyRewrite_; }

    // --- inspection ---
    RowButton* voiceRow() const { return voiceRow_; }
    RowButton* clipboardRow() const { return clipboardRow_; }
    ProgressRing* progressRing() const { return progressRing_; }
    TextLabel* progressLine() const { return progressLine_; }
    ParvelleButton* cancelButton() const { return cancel_; }
    ParvelleButton* tryAgainButton() const { return tryAgain_; }
    ParvelleButton* copyButton() const { return copy_; }
    ParvelleButton* openButton() const { return open_; }
    TextLabel* summaryLine() const { return summary_; }
    ProgressRing* downloadRing() const { return downloadRing_; }
    TextLabel* downloadLine() const { return downloadLine_; }
    // The pieces on show, top to bottom, by object name.
    QStringList visiblePieces() const;

signals:
    void openVoiceRequested();
    void rewriteClipboardRequested();

private:
    void refresh();
    void copyLastRewrite();

    VoiceCoordinator& voice_;
    bool didCopyRewrite_ = false;
    // The best text of the last rewrite as last drawn.
    std::optional<std::string> shownBestText_;

    QWidget* voiceGroup_;
    RowButton* voiceRow_;
    QWidget* clipboardGroup_;
    RowButton* clipboardRow_;
    Panel* progressCard_;
    ProgressRing* progressRing_;
    TextLabel* progressLine_;
    ParvelleButton* cancel_;
    Panel* downloadCard_;
    ProgressRing* downloadRing_;
    TextLabel* downloadLine_;
    TextLabel* emptyNote_;
    Panel* failureCard_;
    ParvelleButton* tryAgain_;
    Panel* lastCard_;
    ParvelleButton* copy_;
    ParvelleButton* open_;
    TextLabel* summary_;
};

}  // namespace Parvelle
