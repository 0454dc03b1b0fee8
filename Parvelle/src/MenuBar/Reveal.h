#pragma once
// The popover's reveal motion: a fade combined with a small downward offset
// that settles at rest, drawn as a graphics effect so layout is untouched.

#include <QGraphicsEffect>
#include <QPointer>

class QVariantAnimation;

namespace Parvelle {

class RevealEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit RevealEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
    void setProgress(double progress, double offset);
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    double opacity_ = 1.0;
    double offset_ = 0.0;
};

namespace Reveal {
// Fades the widget in over `seconds` (ease-out), starting `offset` points
// lower; the effect is removed when done. Any reveal already running on the
// widget restarts.
void play(QWidget* widget, double seconds, double offset);
}  // namespace Reveal

}  // namespace Parvelle
