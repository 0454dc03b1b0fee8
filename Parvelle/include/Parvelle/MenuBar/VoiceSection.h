#pragma once
// The popover's voice section: the row that opens the Voice window, the row
// that rewrites the clipboard (or, while a rewrite runs, its progress card
// with Cancel), the note when the clipboard held no text, the failure card
// with Try again, the card of the last rewrite with Copy and Open, and, while
// the model downloads, a card with its progress.
//
// It owns no service: it reads the voice coordinator and calls its actions;
// opening the window, the clipboard rewrite and trying again go to its host
// through signals. The clipboard row and the progress card take each other's
// place: a press on either within half a second of that swap is ignored, so a
// click meant for the one that was there starts or cancels nothing.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <QStringList>
#include <QWidget>

class QAbstractButton;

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

    // How long after the clipboard row and the progress card swap places a
    // press on them is still ignored.
    static constexpr std::chrono::milliseconds settleTime{500};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The clock of the swaps and presses (tests move it by hand).
    void setClock(Clock clock) { clock_ = std::move(clock); }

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
    // Said in the last-rewrite card when the clipboard refused the copy.
    TextLabel* copyFailedLine() const { return copyFailed_; }
    ProgressRing* downloadRing() const { return downloadRing_; }
    TextLabel* downloadLine() const { return downloadLine_; }
    // The pieces on show, top to bottom, by object name.
    QStringList visiblePieces() const;

signals:
    void openVoiceRequested();
    void rewriteClipboardRequested();
    void tryAgainRequested();

private:
    void refresh();
    void copyLastRewrite();
    // Whether a press now comes long enough after the last swap.
    bool settled() const;
    // Runs `action` on a click whose press came once the row had settled.
    void guardClicks(QAbstractButton* button, std::function<void()> action);

    VoiceCoordinator& voice_;
    bool didCopyRewrite_ = false;
    // The clipboard refused the last copy of this rewrite.
    bool copyRefused_ = false;
    Clock clock_;
    // Whether the progress card showed at the last refresh, and when that last changed.
    bool showedProgress_ = false;
    std::optional<std::chrono::steady_clock::time_point> swappedAt_;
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
    TextLabel* copyFailed_;
};

}  // namespace Parvelle
