#pragma once
// The Voice window's page of a finished rewrite: the headline (everything
// survived, or what is missing is marked), the draft beside the rewrite, the
// check list, and "Copy rewrite" ("Copied" once the clipboard took it, else a
// line saying it did not), "Try again" and "Back to draft".

#include <string>

#include <QWidget>

#include "VoiceRuntime/VoiceRewrite.h"

namespace Parvelle {

class ParvelleButton;
class TextLabel;
class VoiceCheckList;

class VoiceResultPage : public QWidget {
    Q_OBJECT
public:
    VoiceResultPage(const std::string& draft, const VoiceRuntime::RewriteResult& result, bool didCopy,
                    QWidget* parent = nullptr);

    // The copy button reads "Copied" while true.
    void setDidCopy(bool didCopy);
    // The line under the buttons that says the last copy failed.
    void setCopyFailed(bool failed);
    TextLabel* copyFailedLine() const { return copyFailed_; }
    // The text "Copy rewrite" puts on the clipboard: the best candidate's, as shown.
    const std::string& rewriteText() const { return text_; }

    TextLabel* headline() const { return headline_; }
    VoiceCheckList* checkList() const { return checks_; }
    ParvelleButton* copyButton() const { return copy_; }
    ParvelleButton* tryAgainButton() const { return tryAgain_; }
    ParvelleButton* backButton() const { return back_; }

signals:
    void copyRequested(const std::string& text);
    void tryAgainRequested();
    void backRequested();

private:
    std::string text_;
    TextLabel* headline_;
    VoiceCheckList* checks_;
    ParvelleButton* copy_;
    ParvelleButton* tryAgain_;
    ParvelleButton* back_;
    TextLabel* copyFailed_;
};

}  // namespace Parvelle
