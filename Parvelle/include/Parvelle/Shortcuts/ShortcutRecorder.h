#pragma once
// Shortcuts: the control that records a new global shortcut.
//
// A field that shows the current shortcut of a name. A click (or Space/Enter
// while focused) starts recording: the keyboard is grabbed, so that chords
// other applications (or this one) hold reach the field; the held modifiers
// show as they are pressed. A non-modifier key with Ctrl, Alt or Meta (or a
// function key alone), named as the keyboard's map names it (Ctrl+Shift+1,
// not Ctrl+Shift+!), becomes the new shortcut through the shortcut component,
// which grabs it system-wide; when that grab is refused, the old shortcut stays
// and message() says why. Esc cancels; Backspace or Delete go back to the
// default shortcut; leaving the field cancels.

#include <optional>

#include <QString>
#include <QWidget>

#include "Parvelle/Platform/GlobalShortcuts.h"

namespace Parvelle {

class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorder(GlobalShortcuts& shortcuts, const QString& name = GlobalShortcuts::cleanSelection,
                              QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    bool isRecording() const { return recording_; }
    void startRecording();
    void cancelRecording();

    // What the field shows: the shortcut, the prompt, or the modifiers held so far.
    QString displayText() const;
    // The outcome of the last attempt: empty, a hint, or why a shortcut was refused.
    QString message() const { return message_; }

    // The chord a key press makes: none for a lone modifier, or for a key that
    // needs Ctrl, Alt or Meta and came without.
    static std::optional<Shortcut> chord(int key, Qt::KeyboardModifiers modifiers);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The name's shortcut changed through this recorder.
    void shortcutChanged(const Parvelle::Shortcut& shortcut);
    void recordingChanged(bool recording);
    void messageChanged(const QString& message);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setRecording(bool recording);
    void setMessage(const QString& message);
    void apply(std::optional<Shortcut> choice);

    GlobalShortcuts& shortcuts_;
    QString name_;
    bool recording_ = false;
    Qt::KeyboardModifiers held_;
    QString message_;
};

}  // namespace Parvelle
