#pragma once
// Motion shared by the controls: whether a widget may move at all, a value
// that eases towards a target with the app's ease-out curve, and the blend of
// two colours that a look easing between two states is drawn with.

#include <QColor>
#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;

namespace Parvelle {

// A widget moves only while it shows, outside design renders, and unless the
// desktop asks for reduced motion.
bool mayAnimate(const QWidget* widget);

// The colour a fraction t of the way from `from` to `to`, channel by channel
// with alpha (0 gives `from`, 1 gives `to`).
QColor blend(const QColor& from, const QColor& to, double t);

class EasedValue : public QObject {
    Q_OBJECT
public:
    explicit EasedValue(double value = 0, QObject* parent = nullptr);

    double value() const { return value_; }
    // Where the value is heading (its value once settled).
    double target() const { return target_; }
    bool isEasing() const;
    // Moves to the target over the seconds given, easing out from where the
    // value stands now; 0 seconds or less sets it at once. A newer move
    // replaces one under way.
    void moveTo(double target, double seconds);
    // The ease under way (none once settled); stepping its current time
    // drives the value deterministically.
    QVariantAnimation* ease() const;

signals:
    void valueChanged(double value);

private:
    void set(double value);

    double value_;
    double target_;
    QPointer<QVariantAnimation> ease_;
};

}  // namespace Parvelle
