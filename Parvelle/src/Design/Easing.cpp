/*
 * Provides the motion helpers the design widgets share: a check on whether a widget may animate, a
 * linear colour blend, and EasedValue, a double that glides to a target over an out-cubic curve
 * and emits valueChanged on each step. moveTo stops any running animation before it starts a new
 * one, so an EasedValue runs at most one at a time, and each new animation starts from the current
 * value.
 */
#include "Parvelle/Design/Easing.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>

#include "Parvelle/Design/Theme.h"

namespace Parvelle {

bool mayAnimate(const QWidget* widget) {
    // Motion is skipped for hidden widgets, when the system asks for reduced motion, and in design
    // renders.
    return widget->isVisible() && !SystemAppearance::instance().reduceMotion() && !Theme::isDesignRender(widget);
}

QColor blend(const QColor& from, const QColor& to, double t) {
    // Each channel moves linearly: t of 0 gives from and 1 gives to. For example, red 0.2 to 0.6
    // at t 0.25 gives 0.3. t is not clamped.
    const auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

EasedValue::EasedValue(double value, QObject* parent) : QObject(parent), value_(value), target_(value) {}

bool EasedValue::isEasing() const { return !ease_.isNull(); }

QVariantAnimation* EasedValue::ease() const { return ease_; }

void EasedValue::moveTo(double target, double seconds) {
    if (ease_) {
        ease_->stop();  // and it deletes itself
        ease_ = nullptr;
    }
    target_ = target;
    // A zero or negative duration, or no distance to cover, sets the value at once, and set still
    // emits only if the value changed.
    if (seconds <= 0 || value_ == target) {
        set(target);
        return;
    }
    auto* ease = new QVariantAnimation(this);
    // Seconds become whole milliseconds, truncated, so 0.25 gives 250.
    ease->setDuration(static_cast<int>(seconds * 1000));
    ease->setEasingCurve(QEasingCurve::OutCubic);
    ease->setStartValue(value_);
    ease->setEndValue(target);
    connect(ease, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { set(v.toDouble()); });
    // Clearing ease_ when the curve ends makes isEasing false again.
    connect(ease, &QAbstractAnimation::finished, this, [this] { ease_ = nullptr; });
    ease_ = ease;
    ease->start(QAbstractAnimation::DeleteWhenStopped);
}

void EasedValue::set(double value) {
    // Equal values are dropped so listeners see each change only once.
    if (value == value_) return;
    value_ = value;
    emit valueChanged(value);
}

}  // namespace Parvelle
