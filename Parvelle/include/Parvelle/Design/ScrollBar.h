#pragma once
// The app's scroll bar: a thin capsule handle in the palette's colours on a
// clear track, read from the palette at each paint so a change of scheme
// recolours it. It keeps the style's geometry, so clicks and drags land
// where the handle is drawn.

#include <QScrollBar>

namespace Parvelle {

class ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int thickness = 10;

    explicit ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The handle's rectangle as drawn (and as the style places it).
    QRect handleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

}  // namespace Parvelle
