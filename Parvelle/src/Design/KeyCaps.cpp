/*
 * Draws keyboard shortcuts as rounded key caps. ShortcutKeyCap paints the whole shortcut
 * description on one unlit cap. ShortcutKeyCaps paints one cap per key name and lights caps while
 * the shortcut is pressed or while they are held, each cap's light level driven by its own
 * EasedValue. Both read the shortcut through KeyCaps::current, falling back to the default when no
 * GlobalShortcuts is given. Both follow shortcutChanged to refresh their accessible name, size and
 * paint. syncCaps keeps the list of levels as long as the list of keys.
 */
#include "Parvelle/Design/KeyCaps.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "Parvelle/Design/Easing.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {

constexpr double kRadius = 5;
constexpr double kCapGap = 3;

struct CapLook {
    QColor text, fill, border;
    double borderWidth;
};

// The unlit look at 0, the lit one at 1, and the blend of the two between.
CapLook capLook(double lit, const Palette& p) {
    // The border width grows from 1 to 1.5, so at lit 0.5 the colours sit halfway and the width is
    // 1.25.
    return {blend(p.ink, p.primaryInk, lit), blend(p.card, p.primarySoft, lit), blend(p.controlBorder, p.primary, lit),
            1.0 + 0.5 * lit};
}

int ceilInt(double value) { return static_cast<int>(std::ceil(value)); }

// Names the widget after the shortcut and redraws it whenever the shortcut of
// its name changes.
void follow(QWidget* widget, const GlobalShortcuts* shortcuts, const QString& name) {
    widget->setAccessibleName(KeyCaps::current(shortcuts, name).description());
    // Without a shortcuts object the default shortcut is shown and never changes.
    if (!shortcuts) return;
    QObject::connect(shortcuts, &GlobalShortcuts::shortcutChanged, widget,
                     [widget, shortcuts, name](const QString& changed) {
                         if (changed != name) return;
                         widget->setAccessibleName(KeyCaps::current(shortcuts, name).description());
                         // updateGeometry is needed because new key names can change the size
                         // hint.
                         widget->updateGeometry();
                         widget->update();
                     });
}

}  // namespace

Shortcut KeyCaps::current(const GlobalShortcuts* shortcuts, const QString& name) {
    return shortcuts ? shortcuts->shortcut(name) : GlobalShortcuts::defaultShortcut(name);
}

bool KeyCaps::isLit(int position, bool isPressed, const std::set<int>& heldCaps) {
    // A cap is lit when the whole shortcut is pressed or its position is among the held caps.
    return isPressed || heldCaps.count(position) > 0;
}

// --- one cap ---

ShortcutKeyCap::ShortcutKeyCap(double size, const GlobalShortcuts* shortcuts, const QString& name, QWidget* parent)
    : QWidget(parent), size_(size), shortcuts_(shortcuts), name_(name) {
    setFont(Fonts::rounded(size_));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    follow(this, shortcuts_, name_);
}

QString ShortcutKeyCap::text() const { return KeyCaps::current(shortcuts_, name_).description(); }

QSize ShortcutKeyCap::sizeHint() const {
    const QFontMetricsF fm(font());
    // Text width plus 24 of padding and text height plus 10, both rounded up.
    return {ceilInt(fm.horizontalAdvance(text())) + 24, ceilInt(fm.height()) + 10};
}

void ShortcutKeyCap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This single cap is always drawn at its unlit look.
    const CapLook look = capLook(0, Theme::palette(this));
    const QRectF r(rect());
    paintRoundedPanel(p, r, kRadius, look.fill, look.border, look.borderWidth);
    p.setPen(look.text);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}

// --- a row of caps ---

ShortcutKeyCaps::ShortcutKeyCaps(double size, const GlobalShortcuts* shortcuts, const QString& name, QWidget* parent)
    : QWidget(parent), size_(size), shortcuts_(shortcuts), name_(name) {
    setFont(Fonts::rounded(size_, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    follow(this, shortcuts_, name_);
    // A new shortcut brings new caps, shown in their look at once.
    if (shortcuts_) {
        connect(shortcuts_, &GlobalShortcuts::shortcutChanged, this, [this](const QString& changed) {
            // Seconds of 0 makes the levels jump to their targets instead of easing.
            if (changed == name_) syncCaps(0);
        });
    }
    syncCaps(0);
}

void ShortcutKeyCaps::setPressed(bool pressed, double seconds) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    syncCaps(seconds);
}

void ShortcutKeyCaps::setHeldCaps(const std::set<int>& held, double seconds) {
    if (held == held_) return;
    held_ = held;
    syncCaps(seconds);
}

double ShortcutKeyCaps::litLevel(int position) const {
    // Positions out of range read as unlit.
    return position >= 0 && position < levels_.size() ? levels_[position]->value() : 0.0;
}

const EasedValue* ShortcutKeyCaps::litEase(int position) const {
    return position >= 0 && position < levels_.size() ? levels_[position] : nullptr;
}

void ShortcutKeyCaps::syncCaps(double seconds) {
    const qsizetype count = keys().size();
    while (levels_.size() > count) delete levels_.takeLast();
    for (int i = 0; i < count; ++i) {
        const double target = isLit(i) ? 1.0 : 0.0;
        // A new position starts at its target with no easing.
        if (i == levels_.size()) {
            auto* level = new EasedValue(target, this);
            connect(level, &EasedValue::valueChanged, this, [this] { update(); });
            levels_ << level;
        } else if (levels_[i]->target() != target || seconds <= 0) {
            levels_[i]->moveTo(target, seconds);
        }
    }
    update();
}

QStringList ShortcutKeyCaps::keys() const { return KeyCaps::current(shortcuts_, name_).keyNames(); }

QList<QRectF> ShortcutKeyCaps::capRects() const {
    const QFontMetricsF fm(font());
    const double height = std::ceil(fm.height()) + 6;
    QList<QRectF> rects;
    double x = 0;
    for (const QString& key : keys()) {
        // Each cap is at least size_ + 6 wide before padding. For example, size 12 and a key 7
        // wide gives max(7, 18) + 10 = 28.
        const double width = std::max(std::ceil(fm.horizontalAdvance(key)), size_ + 6) + 10;
        rects << QRectF(x, 0, width, height);
        x += width + kCapGap;
    }
    return rects;
}

QSize ShortcutKeyCaps::sizeHint() const {
    const QList<QRectF> rects = capRects();
    if (rects.isEmpty()) return {0, 0};
    // The size is the last cap's right and bottom edge, because caps start at x 0 and share one
    // height.
    return {ceilInt(rects.back().right()), ceilInt(rects.back().bottom())};
}

void ShortcutKeyCaps::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    const QStringList names = keys();
    const QList<QRectF> rects = capRects();
    // Centred vertically in whatever height the row is given.
    const double top = (height() - (rects.isEmpty() ? 0 : rects.front().height())) / 2;
    p.setFont(font());
    for (int i = 0; i < rects.size(); ++i) {
        // Each cap reads its own eased level, so caps fade independently.
        const CapLook look = capLook(litLevel(i), palette);
        const QRectF r = rects[i].translated(0, top);
        paintRoundedPanel(p, r, kRadius, look.fill, look.border, look.borderWidth);
        p.setPen(look.text);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, names[i]);
    }
}

}  // namespace Parvelle
