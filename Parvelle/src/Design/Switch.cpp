#include "Parvelle/Design/Switch.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "Parvelle/Design/Easing.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

ParvelleSwitch::ParvelleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

// QAbstractButton calls this when the checked state is set from code, so programmatic changes also
// move the knob.
void ParvelleSwitch::checkStateSet() { slideTo(isChecked() ? 1.0 : 0.0); }

void ParvelleSwitch::nextCheckState() {
    // The base toggle must run first so that isChecked already reports the new state.
    QAbstractButton::nextCheckState();
    slideTo(isChecked() ? 1.0 : 0.0);
}

void ParvelleSwitch::slideTo(double target) {
    // The animation is created on first use and reused afterwards. Its value drives position_ and
    // triggers a repaint.
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        // Tokens::motion is multiplied by 1000 to give the duration in milliseconds.
        animation_->setDuration(static_cast<int>(Tokens::motion * 1000));
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            position_ = v.toDouble();
            update();
        });
    }
    // Stopping first keeps a running slide from overwriting position_ after an instant jump, and
    // from competing with a new slide.
    animation_->stop();
    if (!mayAnimate(this)) {
        position_ = target;
        update();
        return;
    }
    // Starting from the present position_ lets a toggle made mid-slide reverse smoothly from where
    // the knob is, instead of from an end.
    animation_->setStartValue(position_);
    animation_->setEndValue(target);
    animation_->start();
}

void ParvelleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    const QRectF track = QRectF(0, 0, trackWidth, trackHeight)
                             .translated((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0);
    const double radius = trackHeight / 2.0;
    QPainterPath capsule;
    capsule.addRoundedRect(track, radius, radius);

    // The off look fades into the on look as the knob slides.
    QColor off = palette.line2;
    QColor on = palette.primary;
    QColor fill;
    // Interpolates each channel linearly, so a position of 0.5 gives a fill halfway between line2
    // and primary. The alpha is left at its default by setRgbF.
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * position_, off.greenF() + (on.greenF() - off.greenF()) * position_,
                 off.blueF() + (on.blueF() - off.blueF()) * position_);
    // The opacity is set before anything is filled, so the track, border, knob and focus ring are
    // all drawn at half opacity when the switch is disabled.
    if (!isEnabled()) p.setOpacity(0.5);
    p.fillPath(capsule, fill);
    // The border fades out as the knob moves right and is not drawn at all in the fully on state.
    if (position_ < 1.0) {
        QColor edge = palette.controlBorder;
        edge.setAlphaF(edge.alphaF() * (1.0 - position_));
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        QPainterPath inner;
        inner.addRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        p.drawPath(inner);
    }

    const double inset = 2;
    const double knob = trackHeight - 2 * inset;
    // The knob's diameter is the track height less the inset on both sides. Its left edge travels
    // from track.left()+2 to track.right()-2-knob as position_ goes from 0 to 1.
    const double x = track.left() + inset + (track.width() - 2 * inset - knob) * position_;
    const QRectF knobRect(x, track.top() + inset, knob, knob);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(knobRect);
    if (hasFocus()) {
        p.setPen(QPen(palette.focus, 2));
        p.setBrush(Qt::NoBrush);
        // The ring lies one pixel outside the track, so it does not cover the fill.
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

}  // namespace Parvelle
