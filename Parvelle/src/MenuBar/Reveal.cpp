#include "Reveal.h"

#include <QList>
#include <QPainter>
#include <QPointer>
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
    widget->setGraphicsEffect(effect);  // deletes an earlier effect, which gives its paused effects back
    // Qt cannot draw one graphics effect inside another (the inner one's
    // painter collides with the outer one's), so effects inside the group,
    // like a card's shadow, pause while the reveal plays and come back when
    // its effect goes, whether it settles or a newer reveal replaces it.
    QList<QPointer<QGraphicsEffect>> paused;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        QGraphicsEffect* inner = child->graphicsEffect();
        if (!inner || !inner->isEnabled()) continue;
        inner->setEnabled(false);
        paused << inner;
    }
    if (!paused.isEmpty()) {
        QObject::connect(effect, &QObject::destroyed, [paused] {
            for (const QPointer<QGraphicsEffect>& inner : paused) {
                if (inner) inner->setEnabled(true);
            }
        });
    }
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
