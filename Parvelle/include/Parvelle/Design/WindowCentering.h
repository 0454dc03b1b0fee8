#pragma once
// Places the application's windows centred on the usable area of a screen, on
// whole pixels, never with the left or the top edge off that area.
// Coordinates are Qt's: origin at the top-left, y growing downwards.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QScreen;
class QWidget;

namespace Parvelle::WindowCentering {

// The top-left position at which a window of size is centred in frame: halves
// round away from zero; a window wider than the frame starts at its left edge,
// one taller than the frame has its top edge on the frame's top.
QPointF centeredOrigin(const QSizeF& size, const QRectF& frame);

// Moves window (by its frame) onto the screen given, else its own screen, else
// the primary one, else the first; with no screen at all it stays where it is.
// Returns the position applied.
QPointF center(QWidget* window, QScreen* screen = nullptr);

}  // namespace Parvelle::WindowCentering
