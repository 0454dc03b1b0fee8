/*
 * Paints three progress widgets in theme colours: a spinner turning an arc, a ring filling
 * clockwise to a fraction, and a bar. The bar shows a fraction, or a sweeping segment when it is
 * indeterminate. The spinner and the indeterminate bar run endless 0-to-1 animations made by loop,
 * which store a phase and repaint on each step. They start on show only when mayAnimate allows,
 * and stop on hide. Fractions pass through clampFraction before use.
 */
#include "Parvelle/Design/ProgressIndicators.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "Parvelle/Design/Easing.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {

double clampFraction(double fraction) {
    // NaN and negative infinity become 0 and positive infinity becomes 1. Finite values are
    // clamped to the range 0 to 1.
    if (!std::isfinite(fraction)) return fraction > 0 ? 1.0 : 0.0;
    return std::clamp(fraction, 0.0, 1.0);
}

QVariantAnimation* loop(QWidget* owner, int milliseconds, const std::function<void(double)>& step) {
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(milliseconds);
    // A loop count of -1 repeats forever, and parenting to owner ties the animation's lifetime to
    // the widget.
    animation->setLoopCount(-1);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [owner, step](const QVariant& v) {
        step(v.toDouble());
        owner->update();
    });
    return animation;
}

// The square the circles are drawn in: the widget's centre, side `side`, inset for a pen of 2.
QRectF circleRect(const QWidget* widget, int side) {
    const QPointF centre = QRectF(widget->rect()).center();
    // The inset of 1.5 per side, 3 in all, keeps the stroke inside the widget. For example, side
    // 20 gives a 17-pixel square.
    return QRectF(centre.x() - side / 2.0 + 1.5, centre.y() - side / 2.0 + 1.5, side - 3.0, side - 3.0);
}

}  // namespace

ActivitySpinner::ActivitySpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("In progress"));
    // One full turn every 900 ms.
    turn_ = loop(this, 900, [this](double v) { angle_ = v * 360.0; });
}

bool ActivitySpinner::isTurning() const { return turn_->state() == QAbstractAnimation::Running; }

void ActivitySpinner::showEvent(QShowEvent*) {
    // When motion is not allowed, the spinner stays still.
    if (mayAnimate(this)) turn_->start();
}

void ActivitySpinner::hideEvent(QHideEvent*) { turn_->stop(); }

void ActivitySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    const QRectF r = circleRect(this, side);
    p.setPen(QPen(palette.line2, 2));
    p.drawEllipse(r);
    QPen arc(palette.ink2, 2);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // A quarter-and-a-bit arc, turning clockwise.
    p.drawArc(r, static_cast<int>((90.0 - angle_) * 16), static_cast<int>(-100 * 16));
}

ProgressRing::ProgressRing(QWidget* parent) : QWidget(parent) { setFixedSize(side, side); }

void ProgressRing::setFraction(double fraction) {
    const double clamped = clampFraction(fraction);
    if (clamped == fraction_) return;
    fraction_ = clamped;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    const QRectF r = circleRect(this, side);
    p.setPen(QPen(palette.line2, 2.5));
    p.drawEllipse(r);
    if (fraction_ <= 0) return;
    QPen arc(palette.primary, 2.5);
    arc.setCapStyle(fraction_ >= 1 ? Qt::FlatCap : Qt::RoundCap);
    p.setPen(arc);
    if (fraction_ >= 1) {
        p.drawEllipse(r);
        return;
    }
    // From twelve o'clock, clockwise.
    p.drawArc(r, 90 * 16, -static_cast<int>(std::lround(fraction_ * 360.0 * 16)));
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sweep_ = loop(this, 1400, [this](double v) { phase_ = v; });
}

void ProgressBar::setFraction(double fraction) {
    const double clamped = clampFraction(fraction);
    // Leaving the indeterminate state always goes through, even when the fraction matches.
    if (!indeterminate_ && clamped == fraction_) return;
    indeterminate_ = false;
    fraction_ = clamped;
    syncAnimation();
    update();
}

void ProgressBar::setProgress(double completed, double total) {
    // A total below 1 means there is nothing to count yet, shown as indeterminate. For example, 3
    // of 12 gives 0.25.
    if (total < 1) {
        setIndeterminate();
        return;
    }
    setFraction(completed / total);
}

void ProgressBar::setIndeterminate() {
    if (indeterminate_) return;
    indeterminate_ = true;
    fraction_ = 0;
    syncAnimation();
    update();
}

void ProgressBar::syncAnimation() {
    if (indeterminate_ && mayAnimate(this)) {
        // The sweep is not restarted while it is running, so it keeps its phase.
        if (sweep_->state() != QAbstractAnimation::Running) sweep_->start();
    } else {
        sweep_->stop();
    }
}

void ProgressBar::showEvent(QShowEvent*) { syncAnimation(); }

void ProgressBar::hideEvent(QHideEvent*) { sweep_->stop(); }

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    const QRectF track = QRectF(rect());
    const double radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, palette.line2);
    QRectF fill;
    if (indeterminate_) {
        // A third of the track, sweeping from beyond the left edge to beyond the right one.
        const double w = track.width() / 3;
        // Phase 0 puts the segment one width to the left of the track, and phase 1 puts it at the
        // right edge. For example, with track width 300, w is 100 and x runs from -100 to 300.
        const double x = -w + phase_ * (track.width() + w);
        fill = QRectF(x, 0, w, track.height()).intersected(track);
    } else {
        fill = QRectF(0, 0, track.width() * fraction_, track.height());
    }
    // Nothing is drawn at fraction 0 or while the segment is entirely off the track.
    if (fill.width() <= 0) return;
    // Clipping to the track keeps a segment cut at the edges inside the track's rounded shape.
    p.setClipPath(trackPath);
    QPainterPath fillPath;
    fillPath.addRoundedRect(fill, radius, radius);
    p.fillPath(fillPath, palette.primary);
}

}  // namespace Parvelle
