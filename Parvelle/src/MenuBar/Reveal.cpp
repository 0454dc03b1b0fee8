#include "Reveal.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace Parvelle {

void RevealEffect::setProgress(double progress, double offset) {
    opacity_ = progress;
    offset_ = offset * (1.0 - progress);
    updateBoundingRect();
    update();
}

QRectF RevealEffect::boundingRectFor(const QRectF& rect) const { return rect.adjusted(0, 0, 0, offset_ + 1); }

void RevealEffect::draw(QPainter* painter) {
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    painter->translate(0, offset_);
    drawSource(painter);
    painter->restore();
}

void Reveal::play(QWidget* widget, double seconds, double offset) {
    if (!widget) return;
    auto* effect = new RevealEffect(widget);
    effect->setProgress(0.0, offset);
    widget->setGraphicsEffect(effect);  // deletes an earlier effect
    auto* animation = new QVariantAnimation(effect);
    animation->setDuration(static_cast<int>(seconds * 1000));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QPointer<QWidget> guarded(widget);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
                     [effect, offset](const QVariant& v) { effect->setProgress(v.toDouble(), offset); });
    QObject::connect(animation, &QVariantAnimation::finished, widget, [guarded, effect] {
        if (guarded && guarded->graphicsEffect() == effect) guarded->setGraphicsEffect(nullptr);
    });
    animation->start();
}

}  // namespace Parvelle
