#pragma once
// Progress in three shapes: the small spinning circle of work without a known
// end, the small ring that fills with a fraction, and the thin bar, filled or
// sweeping. Colours come from the palette of the tree they sit in.

#include <QWidget>

#include "Parvelle/Design/TextLabel.h"

class QVariantAnimation;

namespace Parvelle {

// The small indeterminate circle (16 points). It turns while shown, unless
// motion is reduced or the tree is a design render.
class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 16;
    explicit ActivitySpinner(QWidget* parent = nullptr);
    bool isTurning() const;
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QVariantAnimation* turn_;
    double angle_ = 0;
};

// The small determinate ring (16 points): a track in line2 and an arc in primary.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 16;
    explicit ProgressRing(QWidget* parent = nullptr);
    // Clamped to 0...1; anything that is not a number counts as 0.
    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double fraction_ = 0;
};

// The thin bar: a fraction of its width filled with primary, or, while
// indeterminate, a segment sweeping across it.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 6;
    explicit ProgressBar(QWidget* parent = nullptr);
    // Clamped to 0...1 (not a number counts as 0); makes the bar determinate.
    void setFraction(double fraction);
    // completed out of total; a total below 1 makes the bar indeterminate.
    void setProgress(double completed, double total);
    void setIndeterminate();
    bool isIndeterminate() const { return indeterminate_; }
    double fraction() const { return fraction_; }
    QSize sizeHint() const override { return {360, thickness}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void syncAnimation();
    QVariantAnimation* sweep_;
    double fraction_ = 0;
    double phase_ = 0;
    bool indeterminate_ = false;
};

}  // namespace Parvelle
