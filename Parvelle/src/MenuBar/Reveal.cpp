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

CrossFadeEffect::CrossFadeEffect(QPixmap before, QObject* parent) : QGraphicsEffect(parent), before_(std::move(before)) {}

void CrossFadeEffect::setProgress(double progress) {
    progress_ = progress;
    update();
}

QRectF CrossFadeEffect::boundingRectFor(const QRectF& rect) const {
    return rect.united(QRectF(rect.topLeft(), before_.deviceIndependentSize()));
}

void CrossFadeEffect::draw(QPainter* painter) {
    drawSource(painter);
    painter->save();
    painter->setOpacity(painter->opacity() * (1.0 - progress_));
    painter->drawPixmap(QPointF(0, 0), before_);
    painter->restore();
}

namespace {

// Runs an effect's progress from `from` to `to` over `seconds` (ease-out) and
// removes the effect at the end, then calls `done`. Qt cannot draw one
// graphics effect inside another (the inner one's painter collides with the
// outer one's), so effects inside the widget, like a card's shadow, pause
// while the motion plays and come back when its effect goes, whether it
// settles or a newer motion replaces it.
void run(QWidget* widget, QGraphicsEffect* effect, double from, double to, double seconds,
         const std::function<void(double)>& step, std::function<void()> done) {
    step(from);
    widget->setGraphicsEffect(effect);  // deletes an earlier effect, which gives its paused effects back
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
    animation->setStartValue(from);
    animation->setEndValue(to);
    QPointer<QWidget> guarded(widget);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect, [step](const QVariant& v) { step(v.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, widget, [guarded, effect, done = std::move(done)] {
        if (!guarded || guarded->graphicsEffect() != effect) return;
        guarded->setGraphicsEffect(nullptr);
        if (done) done();
    });
    animation->start();
}

}  // namespace

void Reveal::play(QWidget* widget, double seconds, double offset) {
    if (!widget) return;
    auto* effect = new RevealEffect(widget);
    run(widget, effect, 0.0, 1.0, seconds, [effect, offset](double p) { effect->setProgress(p, offset); }, {});
}

void Reveal::dismiss(QWidget* widget, double seconds, double offset, std::function<void()> done) {
    if (!widget) return;
    auto* effect = new RevealEffect(widget);
    run(widget, effect, 1.0, 0.0, seconds, [effect, offset](double p) { effect->setProgress(p, offset); },
        std::move(done));
}

void Reveal::crossFade(QWidget* widget, const QPixmap& before, double seconds) {
    if (!widget) return;
    auto* effect = new CrossFadeEffect(before, widget);
    run(widget, effect, 0.0, 1.0, seconds, [effect](double p) { effect->setProgress(p); }, {});
}

QPixmap Reveal::still(QWidget* widget) {
    if (widget->graphicsEffect()) widget->setGraphicsEffect(nullptr);
    return widget->grab();
}

}  // namespace Parvelle
