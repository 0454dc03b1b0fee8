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
// Drawn at tray sizes (up to 54 device pixels), the square, the stroke and the
// lines sit on whole device pixels, one clear pixel at least between the lines.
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
// The sizes, in pixels, a tray asks its icons for; the icon carries each one drawn at that size.
inline constexpr std::array<int, 8> trayIconSizes{16, 18, 22, 24, 32, 36, 48, 54};
// The tray icon: the tray image drawn at every tray size (never scaled from
// another, which would blur its lines together), at an opacity.
QIcon menuBarIcon(MenuBarBadge badge, const QColor& color, std::optional<QColor> edge = std::nullopt,
                  double opacity = 1.0);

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
