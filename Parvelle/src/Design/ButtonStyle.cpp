/*
 * Three hand-drawn button widgets. ParvelleButton paints a capsule whose colours look() picks from
 * kind and enabled state. It dims while pressed through one EasedValue and cross-fades an old
 * label into a new one through a second, with sizeHint easing the width along. PlainButton draws
 * an optional symbol and text in a colour taken from the theme palette at paint time. RowButton
 * holds a caller's content widget in a layout and paints nothing, so it acts as a clickable
 * wrapper sized by that content.
 */
#include "Parvelle/Design/ButtonStyle.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Parvelle/Design/Easing.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    // Half the shorter side makes both ends fully round.
    const double r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

}  // namespace

ParvelleButton::ParvelleButton(const QString& text, Kind kind, Size size, QWidget* parent)
    : QAbstractButton(parent),
      kind_(kind),
      size_(size),
      opacity_(new EasedValue(1.0, this)),
      labelFade_(new EasedValue(1.0, this)) {
    setText(text);
    setFont(fontFor(size));
    setAccessibleName(text);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Pressing eases opacity to 0.75 and releasing eases it back to 1 over Tokens::motion, or with
    // a duration of 0 when mayAnimate(this) is false.
    const auto ease = [this](double target) { opacity_->moveTo(target, mayAnimate(this) ? Tokens::motion : 0.0); };
    connect(this, &QAbstractButton::pressed, this, [ease] { ease(0.75); });
    connect(this, &QAbstractButton::released, this, [ease] { ease(1.0); });
    connect(opacity_, &EasedValue::valueChanged, this, [this] { update(); });
    connect(labelFade_, &EasedValue::valueChanged, this, [this](double level) {
        // Once the new label is fully in, the old one is dropped so sizeHint and paintEvent stop
        // blending; geometry updates on every step because the width changes with the fade.
        if (level >= 1.0) fadingText_.clear();
        updateGeometry();
        update();
    });
}

double ParvelleButton::opacity() const { return opacity_->value(); }

void ParvelleButton::fadeToText(const QString& value) {
    if (value == text()) return;
    // Nothing fades out of an empty label, so a first text just appears.
    const bool fades = !text().isEmpty() && mayAnimate(this);
    fadingText_ = fades ? text() : QString();
    setText(value);
    // Snapping to 0 first restarts a fade already under way instead of carrying on from its level;
    // without a fade the single move to 1 leaves the label fully shown.
    if (fades) labelFade_->moveTo(0.0, 0);
    labelFade_->moveTo(1.0, fades ? Tokens::motion : 0.0);
}

ParvelleButton::Look ParvelleButton::look(Kind kind, bool enabled, const Palette& p) {
    Look look;
    look.fill = Qt::transparent;
    look.border = Qt::transparent;
    // Each kind keeps ink3 for its label when disabled, since the cases below set the label only
    // when enabled.
    if (!enabled) look.label = p.ink3;
    switch (kind) {
    case Kind::primary:
        if (enabled) look.label = p.onPrimary;
        look.fill = enabled ? p.primary : p.line2;
        break;
    case Kind::secondary:
        if (enabled) look.label = p.ink;
        look.fill = p.card;
        look.border = enabled ? p.controlBorder : p.line2;
        break;
    case Kind::quiet:
        if (enabled) look.label = p.ink2;
        break;
    case Kind::destructive:
        if (enabled) look.label = p.clay;
        look.fill = p.card;
        look.border = enabled ? p.controlBorder : p.line2;
        break;
    }
    return look;
}

QFont ParvelleButton::fontFor(Size size) {
    return Fonts::ui(size == Size::regular ? Tokens::tBody : Tokens::tSmall, QFont::DemiBold);
}

QMargins ParvelleButton::padding(Size size) {
    return size == Size::regular ? QMargins(14, 7, 14, 7) : QMargins(10, 4, 10, 4);
}

QSize ParvelleButton::sizeHint() const {
    QFontMetricsF fm(font());
    const QMargins pad = padding(size_);
    double label = fm.horizontalAdvance(text());
    if (!fadingText_.isEmpty()) {
        // The width moves from the old label's to the new one's with the fade.
        const double old = fm.horizontalAdvance(fadingText_);
        // Example: old label 40 wide, new one 60, fade at 0.25 gives 40 + 20 × 0.25 = 45.
        label = old + (label - old) * labelFade_->value();
    }
    const int w = static_cast<int>(std::ceil(label)) + pad.left() + pad.right();
    const int h = static_cast<int>(std::ceil(fm.height())) + pad.top() + pad.bottom();
    return {w, h};
}

// Presses on the corners outside the capsule do not count as hits.
bool ParvelleButton::hitButton(const QPoint& pos) const { return capsule(QRectF(rect())).contains(QPointF(pos)); }

void ParvelleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_->value());
    const Look l = look(kind_, isEnabled(), Theme::palette(this));
    const QRectF r = QRectF(rect());
    p.fillPath(capsule(r), l.fill);
    // A transparent border, as primary and quiet buttons have, is not drawn.
    if (l.border.alpha() > 0) {
        // Stroked inside the edge.
        p.setPen(QPen(l.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(capsule(r.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    p.setFont(font());
    p.setPen(l.label);
    const double in = labelFade_->value();
    if (in < 1.0 && !fadingText_.isEmpty()) {
        // During a fade both labels share the press opacity, the old at (1 − in) of it and the new
        // at in of it.
        p.setOpacity(opacity_->value() * (1.0 - in));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, fadingText_);
        p.setOpacity(opacity_->value() * in);
    }
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}

PlainButton::PlainButton(const QString& symbolName, const QString& title, const QFont& font, double symbolSide,
                         ColorRole color, ColorRole disabledColor, QWidget* parent)
    : QAbstractButton(parent),
      symbol_(symbolName),
      symbolSide_(symbolSide),
      color_(std::move(color)),
      disabledColor_(std::move(disabledColor)) {
    setText(title);
    setFont(font);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainButton::setSpacing(double spacing) {
    spacing_ = spacing;
    updateGeometry();
    update();
}

QColor PlainButton::resolvedColor() const {
    const Palette& p = Theme::palette(this);
    // Disabled uses disabledColor_ only when one was given; otherwise the normal colour applies,
    // or ink2 when that is unset too.
    if (!isEnabled() && disabledColor_) return disabledColor_(p);
    return color_ ? color_(p) : p.ink2;
}

QSize PlainButton::sizeHint() const {
    QFontMetricsF fm(font());
    double w = 0;
    if (!symbol_.isEmpty()) w += symbolSide_;
    // Spacing is added only when a symbol comes before the text.
    if (!text().isEmpty()) w += (w > 0 ? spacing_ : 0) + fm.horizontalAdvance(text());
    const double h = std::max(symbolSide_, text().isEmpty() ? 0.0 : fm.height());
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) p.setOpacity(0.6);
    const QColor color = resolvedColor();
    double x = 0;
    if (!symbol_.isEmpty()) {
        Symbols::paint(p, symbol_, QRectF(0, (height() - symbolSide_) / 2, symbolSide_, symbolSide_), color);
        x += symbolSide_ + spacing_;
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(color);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text());
    }
}

RowButton::RowButton(QWidget* parent) : QAbstractButton(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RowButton::setContent(QWidget* content) {
    // Setting the same widget again returns early, which keeps it from being deleted below.
    if (content_ == content) return;
    if (content_) {
        layout()->removeWidget(content_);
        // The replaced content is deleted later, so the button owns whatever content it was given.
        content_->deleteLater();
    }
    content_ = content;
    if (content_) {
        // Mouse events pass through the content to this button, so a click anywhere on the row
        // presses it.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout()->addWidget(content_);
    }
    updateGeometry();
}

QSize RowButton::sizeHint() const { return content_ ? content_->sizeHint() : QSize(0, 0); }

bool RowButton::hasHeightForWidth() const { return content_ && content_->hasHeightForWidth(); }

int RowButton::heightForWidth(int width) const {
    return content_ ? content_->heightForWidth(width) : QAbstractButton::heightForWidth(width);
}

// Nothing is painted: the row looks like its content.
void RowButton::paintEvent(QPaintEvent*) {}

}  // namespace Parvelle
