#include "Parvelle/Design/ScrollBar.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include "Parvelle/Design/Theme.h"

namespace Parvelle {

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

QSize ScrollBar::sizeHint() const {
    const QSize base = QScrollBar::sizeHint();
    return orientation() == Qt::Vertical ? QSize(thickness, base.height()) : QSize(base.width(), thickness);
}

QRect ScrollBar::handleRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void ScrollBar::paintEvent(QPaintEvent*) {
    if (maximum() <= minimum()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    // A capsule inset from the sides, darker while the pointer is over it or it is dragged.
    const QRectF handle = QRectF(handleRect()).adjusted(2.5, 2, -2.5, -2);
    if (handle.isEmpty()) return;
    const double radius = std::min(handle.width(), handle.height()) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(hovered_ || isSliderDown() ? palette.ink3 : palette.line2);
    p.drawRoundedRect(handle, radius, radius);
}

void ScrollBar::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QScrollBar::enterEvent(event);
}

void ScrollBar::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QScrollBar::leaveEvent(event);
}

}  // namespace Parvelle
