/*
 * Gives scroll areas a thin overlay scroll bar. A proxy style makes the area lay the bar over its
 * viewport at a fixed thickness, and ScrollBar paints only a rounded handle that darkens while
 * hovered or dragged. useScrollHandle installs it as an area's vertical bar. useColumnScroll sets
 * up a frameless column that scrolls only vertically around it.
 */
#include "Parvelle/Design/ScrollBar.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStyleOptionSlider>

#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {

// The application's style, except that the scroll area lays the bar over its
// viewport instead of beside it.
class OverlayBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // Answering both metrics with thickness makes the bar overlap the viewport by its full
        // width instead of taking space beside it.
        if (metric == PM_ScrollView_ScrollBarOverlap || metric == PM_ScrollBarExtent) return ScrollBar::thickness;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* overlayBarStyle() {
    static OverlayBarStyle* style = new OverlayBarStyle;  // lives as long as the process
    return style;
}

}  // namespace

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setStyle(overlayBarStyle());
    setAttribute(Qt::WA_Hover);
    // The bar is not opaque and does not fill its background, so the viewport shows through around
    // the handle.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

QSize ScrollBar::sizeHint() const {
    const QSize base = QScrollBar::sizeHint();
    // Only the cross-axis is set to thickness. The length comes from the base hint.
    return orientation() == Qt::Vertical ? QSize(thickness, base.height()) : QSize(base.width(), thickness);
}

QRect ScrollBar::handleRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The handle rect comes from the style, so it follows the value, page step and range as
    // QScrollBar computes them.
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

QColor ScrollBar::handleColor() const {
    const Palette& palette = Theme::palette(this);
    return hovered_ || isSliderDown() ? palette.ink3 : palette.controlBorder;
}

void ScrollBar::paintEvent(QPaintEvent*) {
    // Nothing is drawn when there is no range to scroll.
    if (maximum() <= minimum()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A capsule inset from the sides.
    const QRectF handle = QRectF(handleRect()).adjusted(2.5, 2, -2.5, -2);
    if (handle.isEmpty()) return;
    // Half the shorter side gives fully round ends.
    const double radius = std::min(handle.width(), handle.height()) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(handleColor());
    p.drawRoundedRect(handle, radius, radius);
}

void ScrollBar::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    // The base handlers still run so QScrollBar keeps its own hover handling.
    QScrollBar::enterEvent(event);
}

void ScrollBar::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QScrollBar::leaveEvent(event);
}

void useScrollHandle(QAbstractScrollArea* area) {
    area->setVerticalScrollBar(new ScrollBar(Qt::Vertical));
    // Only the vertical bar is replaced; the horizontal bar keeps the default.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void useColumnScroll(QScrollArea* area) {
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Resizable content with horizontal scrolling off keeps the widget at the viewport's width, so
    // it scrolls only vertically.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useScrollHandle(area);
    // A transparent viewport lets the area's parent background show behind the column.
    area->viewport()->setAutoFillBackground(false);
}

}  // namespace Parvelle
