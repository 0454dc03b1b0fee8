#pragma once
// The application's mark: a rounded square holding two long lines and a short
// one, drawn filled (palette colours), as an outline (any colour) and as the
// 18 by 18 tray image with an optional badge.

#include <array>
#include <optional>

#include <QIcon>
#include <QImage>
#include <QWidget>

#include "Parvelle/Design/MenuBarBadge.h"
#include "Parvelle/Design/Palette.h"

class QPainter;
class QPainterPath;

namespace Parvelle::BrandMark {

namespace Geometry {
// Heights of the three lines from the top, as fractions of the side.
inline constexpr std::array<double, 3> lineYs{17.0 / 52.0, 0.5, 35.0 / 52.0};
inline constexpr double cornerRadius = 8.0 / 26.0;
inline constexpr double lineStart = 8.0 / 26.0;
inline constexpr std::array<double, 3> lineLengths{10.0 / 26.0, 10.0 / 26.0, 5.0 / 26.0};
inline constexpr double filledStroke = 1.0 / 13.0;
inline constexpr double outlineStroke = 17.0 / 260.0;
inline constexpr double trayImageSize = 18;
}  // namespace Geometry

// A rounded rectangle with curvature-continuous corners: each corner eases from
// the straight edge into a circular arc of the radius (smoothing 0 is the plain
// circular corner).
QPainterPath continuousRoundedRect(const QRectF& rect, double radius, double smoothing = 0.6);

// The three lines for a square of side s whose top-left corner is at origin.
QPainterPath linesPath(double side, QPointF origin = {});

// Solid mark in the palette's primary with the lines in onPrimary at 0.85.
void paintFilled(QPainter& painter, const QRectF& rect, const Palette& palette);
// Line drawing in one colour; the outline's outer edge lies on the square's edge.
void paintOutline(QPainter& painter, const QRectF& rect, const QColor& color);

// Draws the tray image into the 18 by 18 logical rectangle at the painter's
// origin. Returns false, drawing nothing, when the painter is not active.
// With an edge colour the mark stands on a plate of that colour reaching past
// its outline (the mark shrinks to keep it inside the image): legible on any panel.
bool paintMenuBarImage(QPainter* painter, MenuBarBadge badge, const QColor& color,
                       std::optional<QColor> edge = std::nullopt);
// The tray image at a device pixel ratio (18 * scale pixels a side, transparent background).
QImage menuBarImage(MenuBarBadge badge, const QColor& color, double scale = 1.0,
                    std::optional<QColor> edge = std::nullopt);
// How far the edge reaches past a stroke on each side, in logical pixels.
inline constexpr double trayEdgeWidth = 1.0;
// An edge that stands out from the colour: light around a dark mark, dark around a light one.
QColor contrastingEdge(const QColor& color);
// The tray icon in the foreground colour of a scheme (Linux trays do not tint), at 1x to 4x.
QIcon menuBarIcon(MenuBarBadge badge, ColorScheme scheme);

// Decorative views of exactly size by size.
class Filled : public QWidget {
    Q_OBJECT
public:
    explicit Filled(double size, QWidget* parent = nullptr);
protected:
    void paintEvent(QPaintEvent*) override;
};

class Outline : public QWidget {
    Q_OBJECT
public:
    // Draws in the widget's foreground colour (its palette's window text) unless one is set.
    explicit Outline(double size, QWidget* parent = nullptr);
    void setColor(const QColor& color);
protected:
    void paintEvent(QPaintEvent*) override;
private:
    QColor color_;
};

}  // namespace Parvelle::BrandMark
