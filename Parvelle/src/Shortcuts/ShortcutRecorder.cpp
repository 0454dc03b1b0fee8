/*
 * Provides a click-to-record control for one named global shortcut. A click, or Space or Enter
 * with focus, starts recording: the keyboard is grabbed and event() sends every key press to
 * keyPressEvent. There, modifier presses and releases update held_ for a live preview, and the
 * first key that forms a chord goes to apply. apply ends the recording and asks GlobalShortcuts to
 * set the shortcut; a refusal becomes message_ and is announced by messageChanged. Escape cancels,
 * and Backspace or Delete applies no shortcut.
 */
#include "Parvelle/Shortcuts/ShortcutRecorder.h"

#include <cmath>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {

// Only these four modifiers count in a chord; any other modifier bit is masked away.
constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

// These are keys that can never end a chord: modifiers, lock keys, and a key code of 0 or unknown.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return key == 0 || key == Qt::Key_unknown;
    }
}

// The modifier a modifier key sets; X11 reports a modifier's own press without
// it and its release with it.
Qt::KeyboardModifiers modifierOf(int key) {
    switch (key) {
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return Qt::MetaModifier;
    default: return Qt::NoModifier;
    }
}

// F1 through F35 may stand alone as a shortcut.
bool isFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F35; }

}  // namespace

ShortcutRecorder::ShortcutRecorder(GlobalShortcuts& shortcuts, const QString& name, QWidget* parent)
    : QWidget(parent), shortcuts_(shortcuts), name_(name) {
    setObjectName(QStringLiteral("shortcutRecorder"));
    setFocusPolicy(Qt::StrongFocus);
    setFont(Fonts::ui(Tokens::tBody, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(AppStrings::Shortcut::recorderHelp(GlobalShortcuts::defaultShortcut(name_).description()));
    setAccessibleName(AppStrings::Shortcut::name);
    setAccessibleDescription(displayText());
    // Keeps the accessible text and the painting current when this shortcut changes from anywhere;
    // changes to other names are ignored.
    connect(&shortcuts_, &GlobalShortcuts::shortcutChanged, this, [this](const QString& changed) {
        if (changed != name_) return;
        setAccessibleDescription(displayText());
        update();
    });
}

ShortcutRecorder::~ShortcutRecorder() {
    // A recorder destroyed mid-recording gives the keyboard grab back.
    if (recording_) releaseKeyboard();
}

// For example, Ctrl+Shift+K yields {K, Control|Shift}, and F5 alone is accepted. Shift+K is
// rejected, because Shift by itself is not a command modifier.
std::optional<Shortcut> ShortcutRecorder::chord(int key, Qt::KeyboardModifiers modifiers) {
    if (isModifierKey(key)) return std::nullopt;
    const Qt::KeyboardModifiers used = modifiers & kChordModifiers;
    const bool hasCommandModifier = used & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!hasCommandModifier && !isFunctionKey(key)) return std::nullopt;
    return Shortcut{key, used};
}

QString ShortcutRecorder::displayText() const {
    if (!recording_) return shortcuts_.description(name_);
    if (!(held_ & kChordModifiers)) return AppStrings::Shortcut::recordPrompt;
    // The modifiers held so far, in the order of a shortcut's keys.
    QStringList keys = Shortcut{0, held_ & kChordModifiers}.keyNames();
    keys.removeLast();
    // The trailing "+…" shows that a key is still to come.
    return keys.join(QLatin1Char('+')) + QStringLiteral("+\u2026");
}

void ShortcutRecorder::startRecording() {
    if (recording_) return;
    // Clears held modifiers and any earlier message before the grab.
    held_ = {};
    setMessage({});
    setFocus(Qt::OtherFocusReason);
    // Every key comes here while recording, also chords grabbed system-wide.
    grabKeyboard();
    setRecording(true);
}

void ShortcutRecorder::cancelRecording() {
    if (!recording_) return;
    releaseKeyboard();
    setRecording(false);
}

void ShortcutRecorder::setRecording(bool recording) {
    recording_ = recording;
    // held_ is cleared at both start and end, so a recording never begins with modifiers left over
    // from the last one.
    held_ = {};
    setAccessibleDescription(displayText());
    update();
    emit recordingChanged(recording);
}

void ShortcutRecorder::setMessage(const QString& message) {
    // messageChanged fires only on a real change, so ShortcutSettings refreshes only then.
    if (message == message_) return;
    message_ = message;
    emit messageChanged(message_);
}

void ShortcutRecorder::apply(std::optional<Shortcut> choice) {
    cancelRecording();
    std::optional<GrabRefusal> refusal;
    // On success, the message clears and shortcutChanged carries the shortcut as it is now stored.
    if (shortcuts_.setShortcut(name_, choice, &refusal)) {
        setMessage({});
        emit shortcutChanged(shortcuts_.shortcut(name_));
        return;
    }
    // If clearing was refused, the message names the default shortcut instead. A missing reason
    // counts as a plain refusal, and the message also names the shortcut still in effect.
    const Shortcut refused = choice ? *choice : GlobalShortcuts::defaultShortcut(name_);
    setMessage(AppStrings::Shortcut::refused(refused.description(), refusal.value_or(GrabRefusal::refused),
                                             shortcuts_.description(name_)));
}

bool ShortcutRecorder::event(QEvent* event) {
    // While recording, every key is the recorder's: Tab does not move the focus
    // and no application shortcut fires.
    if (recording_) {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            // Key presses go straight to keyPressEvent, so the focus chain never sees Tab.
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QWidget::event(event);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
    // Only the left button toggles recording; other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (recording_)
        cancelRecording();
    else
        startRecording();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kChordModifiers;
    if (!recording_) {
        // Outside recording, only Space, Return or Enter with no modifiers start it; other keys,
        // Tab among them, pass on.
        if (!modifiers && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter))
            startRecording();
        else
            QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The key as a shortcut names it, from the keyboard's map where it tells.
    key = shortcuts_.recordedKey(*event);
    if (isModifierKey(key)) {
        // For example, Shift already held when Ctrl is pressed gives held_ = Shift|Control.
        held_ = modifiers | modifierOf(key);
        setAccessibleDescription(displayText());
        update();
        return;
    }
    // Escape cancels only with no modifiers held; Ctrl+Escape goes on to be tried as a chord.
    if (!modifiers && key == Qt::Key_Escape) {
        cancelRecording();
        return;
    }
    if (!modifiers && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        apply(std::nullopt);
        return;
    }
    if (const auto recorded = chord(key, modifiers)) {
        apply(*recorded);
        return;
    }
    // Not a chord: recording continues, and the message asks for a modifier.
    setMessage(AppStrings::Shortcut::needsModifier);
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent* event) {
    if (!recording_) return QWidget::keyReleaseEvent(event);
    event->accept();
    // Removes the released key's own modifier, which is still reported on release: letting go of
    // Ctrl with Shift still down leaves Shift.
    held_ = event->modifiers() & kChordModifiers & ~modifierOf(event->key());
    update();
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    // The keyboard grab keeps the focus; losing it anyway (another window
    // raised) ends the recording.
    cancelRecording();
    QWidget::focusOutEvent(event);
}

QSize ShortcutRecorder::sizeHint() const {
    const QFontMetricsF fm(font());
    // The width fits the wider of the current description and the prompt, with a floor of 120, so
    // the control does not resize when recording starts.
    const double text = std::max({fm.horizontalAdvance(shortcuts_.description(name_)),
                                  fm.horizontalAdvance(AppStrings::Shortcut::recordPrompt), 120.0});
    return {static_cast<int>(std::ceil(text)) + 28, static_cast<int>(std::ceil(fm.height())) + 12};
}

void ShortcutRecorder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    const QRectF r(rect());
    if (recording_)
        paintRoundedPanel(p, r, 6, palette.primarySoft, palette.primary, 1.5);
    else
        paintRoundedPanel(p, r, 6, palette.card, hasFocus() ? palette.focus : palette.controlBorder, 1.0);
    // The prompt is drawn in muted ink; once modifiers are held, the preview uses the primary ink.
    const bool prompt = recording_ && !(held_ & kChordModifiers);
    p.setPen(prompt ? palette.ink3 : (recording_ ? palette.primaryInk : palette.ink));
    p.setFont(font());
    p.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextSingleLine, displayText());
}

}  // namespace Parvelle
