#pragma once
// The question asked before the Voice tab forgets the user's voice: a small
// window over the settings window with the warning, what is deleted, and two
// buttons, "Forget" and "Cancel". It answers once: Forget with true; Cancel,
// Escape, Return or closing the window with false. Nothing is forgotten by
// the keyboard alone.

#include "Parvelle/Design/DialogPanel.h"

namespace Parvelle {

class ParvelleButton;
class TextLabel;

class ForgetConfirmation : public DialogPanel {
    Q_OBJECT
public:
    static constexpr int width = 380;

    // A window of its own, modal to the parent's window.
    explicit ForgetConfirmation(QWidget* parent);

    TextLabel* body() const { return body_; }
    ParvelleButton* forgetButton() const { return forget_; }
    ParvelleButton* cancelButton() const { return cancel_; }

    // Shows the window centred over its parent's window.
    void present();

signals:
    void answered(bool forget);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void answer(bool forget);

    TextLabel* body_;
    ParvelleButton* forget_;
    ParvelleButton* cancel_;
    bool answered_ = false;
};

}  // namespace Parvelle
