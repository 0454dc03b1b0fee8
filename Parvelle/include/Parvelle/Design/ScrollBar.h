#pragma once
// The app's scroll handle: a thin capsule in the palette's colours on a clear
// track, laid over the trailing edge of its area's viewport so that the
// content keeps its full width whether or not it scrolls, and drawn only while
// there is something to scroll. Colours are read from the palette at each
// paint, so a change of scheme recolours it. It keeps the style's geometry,
// so clicks and drags land where the handle is drawn.

#include <QScrollBar>

class QAbstractScrollArea;
class QScrollArea;

namespace Parvelle {

class ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int thickness = 10;

    explicit ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The handle's rectangle as drawn (and as the style places it).
    QRect handleRect() const;
    // The handle's colour: at rest, and while the pointer is on it or it is dragged.
    QColor handleColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

// Gives the area the app's vertical handle, shown as needed (over the content's
// trailing edge, which forms keep clear with their margins).
void useScrollHandle(QAbstractScrollArea* area);
// Makes the area a column that scrolls only up and down: no frame, the content
// as wide as the area, the app's handle, and no fill of its own behind the content.
void useColumnScroll(QScrollArea* area);

}  // namespace Parvelle
