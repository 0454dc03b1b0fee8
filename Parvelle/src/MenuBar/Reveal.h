#pragma once
// The popover's motion, drawn as graphics effects so that layout is untouched:
// a group's insertion and removal (a fade combined with a small downward
// offset), and a change of its content (the old picture dissolving into the new).

#include <functional>

#include <QGraphicsEffect>
#include <QPixmap>
#include <QPointer>

class QVariantAnimation;

namespace Parvelle {

class RevealEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit RevealEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
    // progress 0 is gone (transparent, `offset` points lower), 1 at rest.
    void setProgress(double progress, double offset);
    double opacity() const { return opacity_; }
    double offset() const { return offset_; }
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    double opacity_ = 1.0;
    double offset_ = 0.0;
};

// The widget as it now is, with the picture it had before laid over it and fading out.
class CrossFadeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit CrossFadeEffect(QPixmap before, QObject* parent = nullptr);
    void setProgress(double progress);
    double progress() const { return progress_; }
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QPixmap before_;
    double progress_ = 0.0;
};

namespace Reveal {
// Insertion: fades the widget in over `seconds` (ease-out), starting `offset`
// points lower; the effect is removed when done. Any motion already running on
// the widget is replaced.
void play(QWidget* widget, double seconds, double offset);
// Removal: fades the widget out over `seconds` (ease-out) while it sinks
// `offset` points, then calls `done` (which hides it). A later motion on the
// widget replaces this one, and `done` is then never called.
void dismiss(QWidget* widget, double seconds, double offset, std::function<void()> done);
// A change of content: call with the widget's picture from before the change,
// once the change is made; the old picture dissolves into the new over `seconds`.
void crossFade(QWidget* widget, const QPixmap& before, double seconds);
// The widget as it is drawn now, without any motion running on it (which is stopped).
QPixmap still(QWidget* widget);
}  // namespace Reveal

}  // namespace Parvelle
