#pragma once
// The global shortcut drawn as keyboard key caps: the whole shortcut in one
// cap ("Ctrl+Alt+V"), or a row with one cap per key (Ctrl, Alt, V) whose caps
// light while pressed or held. Both read the shortcut of a name from the
// shortcut component each time they are drawn and follow its changes; without
// a component they show the default shortcut.

#include <set>

#include <QString>
#include <QStringList>
#include <QWidget>

#include "Parvelle/Platform/GlobalShortcuts.h"

namespace Parvelle {

class EasedValue;

namespace KeyCaps {
// The shortcut of the name, or the default when there is no component.
Shortcut current(const GlobalShortcuts* shortcuts, const QString& name);
// A cap of the row is lit while the shortcut is pressed or its position is held.
bool isLit(int position, bool isPressed, const std::set<int>& heldCaps);
}  // namespace KeyCaps

// One cap with the whole shortcut text: regular weight, 12 by 5 points of
// margin, card fill with a 1-point controlBorder edge, corner radius 5.
class ShortcutKeyCap : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutKeyCap(double size, const GlobalShortcuts* shortcuts = nullptr,
                            const QString& name = GlobalShortcuts::cleanSelection, QWidget* parent = nullptr);

    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double size_;
    const GlobalShortcuts* shortcuts_;
    QString name_;
};

// A row of caps, one per key, 3 points apart: semibold, each at least size + 6
// points wide inside 5 by 3 points of margin. Lit caps take primarySoft with a
// 1.5-point primary edge and primaryInk text; unlit ones card, controlBorder
// and ink. A lit cap has the same outer size as an unlit one. A cap that lights
// or darkens can ease between the two looks.
class ShortcutKeyCaps : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutKeyCaps(double size, const GlobalShortcuts* shortcuts = nullptr,
                             const QString& name = GlobalShortcuts::cleanSelection, QWidget* parent = nullptr);

    // Each cap whose look changes eases to it over the seconds given (0: at once).
    void setPressed(bool pressed, double seconds = 0);
    bool isPressed() const { return pressed_; }
    // Positions in keys(); positions past the last key light nothing.
    void setHeldCaps(const std::set<int>& held, double seconds = 0);
    const std::set<int>& heldCaps() const { return held_; }

    QStringList keys() const;
    bool isLit(int position) const { return KeyCaps::isLit(position, pressed_, held_); }
    // How far the cap at the position is drawn lit, 0 to 1 (0 past the last
    // key), and its ease towards isLit().
    double litLevel(int position) const;
    const EasedValue* litEase(int position) const;
    // The cap of each key, in the row's coordinates.
    QList<QRectF> capRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Sets every cap easing towards its look, one per key.
    void syncCaps(double seconds);

    double size_;
    const GlobalShortcuts* shortcuts_;
    QString name_;
    bool pressed_ = false;
    std::set<int> held_;
    QList<EasedValue*> levels_;
};

}  // namespace Parvelle
