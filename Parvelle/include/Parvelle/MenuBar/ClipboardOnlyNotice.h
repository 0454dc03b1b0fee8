#pragma once
// The notice that the hotkey works on the clipboard only (no Accessibility
// permission), and the popover's footer row: undo, settings, quit.

#include <QWidget>

#include "Parvelle/Design/Surfaces.h"

namespace Parvelle {

class ParvelleButton;
class PlainButton;

class ClipboardOnlyNotice : public Panel {
    Q_OBJECT
public:
    explicit ClipboardOnlyNotice(QWidget* parent = nullptr);
    ParvelleButton* allowButton() const { return allow_; }
    ParvelleButton* dismissButton() const { return dismiss_; }

signals:
    // "Allow access": ask for the permission.
    void allowAccessRequested();
    // "Got it": never show the notice again.
    void dismissed();

private:
    ParvelleButton* allow_;
    ParvelleButton* dismiss_;
};

class PopoverFooter : public QWidget {
    Q_OBJECT
public:
    explicit PopoverFooter(QWidget* parent = nullptr);

    // Undo is enabled (and drawn in ink2 rather than ink3) only with something to undo.
    void setCanUndo(bool canUndo);
    bool canUndo() const;
    PlainButton* undoButton() const { return undo_; }
    PlainButton* settingsButton() const { return settings_; }
    PlainButton* quitButton() const { return quit_; }

signals:
    void undoRequested();
    void settingsRequested();
    void quitRequested();

private:
    PlainButton* undo_;
    PlainButton* settings_;
    PlainButton* quit_;
};

}  // namespace Parvelle
