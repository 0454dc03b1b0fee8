#pragma once
// The notice that the hotkey works on the clipboard only (no Accessibility
// permission), and the popover's footer row: undo, settings, quit.

#include <QWidget>

#include "Parvelle/Design/Surfaces.h"

namespace Parvelle {

class ParvelleButton;
class PlainButton;
class TextLabel;

class ClipboardOnlyNotice : public Panel {
    Q_OBJECT
public:
    explicit ClipboardOnlyNotice(QWidget* parent = nullptr);
    // Inside a Wayland session the hotkey works in X11 apps only: the notice
    // says so, and there is nothing to allow.
    void setX11AppsOnly(bool x11AppsOnly);
    bool isX11AppsOnly() const { return x11AppsOnly_; }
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
    TextLabel* title_;
    TextLabel* body_;
    bool x11AppsOnly_ = false;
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
