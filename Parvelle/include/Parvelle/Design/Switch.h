#pragma once
// An on/off switch at the small control size: a capsule track (primary when
// on, the muted fill with an edge when off) and a round knob that slides over
// 0.15 s (at once with reduced motion). Its accessible name is set by the row
// it sits in; it is checkable and toggles on click and on Space.

#include <QAbstractButton>

class QVariantAnimation;

namespace Parvelle {

class ParvelleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int trackWidth = 30;
    static constexpr int trackHeight = 18;

    explicit ParvelleSwitch(QWidget* parent = nullptr);

    // Where the knob stands: 0 off, 1 on (in between while sliding).
    double knobPosition() const { return position_; }
    // Two points around the track leave room for the focus ring.
    QSize sizeHint() const override { return {trackWidth + 4, trackHeight + 4}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void slideTo(double target);

    double position_ = 0;
    QVariantAnimation* animation_ = nullptr;
};

}  // namespace Parvelle
