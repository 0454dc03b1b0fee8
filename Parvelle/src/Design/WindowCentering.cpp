/*
 * Computes where a window goes so that its frame sits centred in a screen's available area, kept
 * so the left and top edges stay on screen when the window is too large. centeredOrigin is pure
 * arithmetic on sizes and rectangles. center chooses a screen, moves the window there and returns
 * the origin it used.
 */
#include "Parvelle/Design/WindowCentering.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Parvelle::WindowCentering {

QPointF centeredOrigin(const QSizeF& size, const QRectF& frame) {
    const double w = size.width();
    const double h = size.height();
    const double minX = frame.left();
    const double maxX = frame.left() + frame.width();
    const double top = frame.top();
    const double bottom = frame.top() + frame.height();

    // std::round takes halves away from zero.
    double x = minX + std::round((frame.width() - w) * 0.5);
    double y = top + std::round((frame.height() - h) * 0.5);

    // Left edge wins.
    const double rightmost = maxX - w >= minX ? maxX - w : minX;
    x = std::min(x, rightmost);
    if (x <= minX) x = minX;

    // Top edge wins.
    y = std::min(y, bottom - h);
    if (y <= top) y = top;
    return {x, y};
}

QPointF center(QWidget* window, QScreen* screen) {
    // Falls back from the window's own screen to the primary screen and then to the first listed
    // one. With no screen at all, the window is not moved and its current frame top-left is
    // returned.
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
    if (!screen) return QPointF(window->frameGeometry().topLeft());
    // The frame geometry includes the window decorations; for a top-level window, move() places
    // the frame's top-left, which matches the size used here.
    const QPointF origin = centeredOrigin(QSizeF(window->frameGeometry().size()), QRectF(screen->availableGeometry()));
    window->move(origin.toPoint());
    return origin;
}

}  // namespace Parvelle::WindowCentering
