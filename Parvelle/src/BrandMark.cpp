/*
 * Draws the brand mark, a rounded square holding three horizontal strokes, sized to the shorter
 * side of a rectangle and anchored at its top-left. The mark is drawn either filled in palette
 * colours or outlined in one colour. linesPath builds the strokes from Geometry fractions, and the
 * filled, outline and tray painters all share it. paintMenuBarImage draws an outline variant for
 * the tray, optionally shrunk to make room for a badge in the top-right corner. menuBarImage and
 * menuBarIcon render that onto transparent images at several pixel ratios, and the Filled and
 * Outline widgets repaint through the same functions.
 */
#include "Parvelle/BrandMark.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "Parvelle/Theme.h"

namespace Parvelle::BrandMark {

namespace {

// Round caps soften the ends of the three strokes, and a miter limit of 10 keeps the square's
// corners pointed instead of letting them fall back to bevels.
QPen linePen(const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

}  // namespace

// Every Geometry value is a fraction of the side s, so the whole mark scales with one number. All
// three strokes start at the same x, offset from origin.
QPainterPath linesPath(double s, QPointF origin) {
    QPainterPath path;
    for (std::size_t i = 0; i < 3; ++i) {
        const double x = origin.x() + Geometry::lineStart * s;
        const double y = origin.y() + Geometry::lineYs[i] * s;
        path.moveTo(x, y);
        path.lineTo(x + Geometry::lineLengths[i] * s, y);
    }
    return path;
}

void paintFilled(QPainter& painter, const QRectF& rect, const Palette& palette) {
    // The mark is always square: the shorter side wins and the square sits at the top-left, so a
    // 40×30 rect gets a 30×30 mark with 10 units left empty on the right.
    const double s = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect.topLeft(), QSizeF(s, s)), Geometry::cornerRadius * s,
                          Geometry::cornerRadius * s);
    painter.fillPath(square, palette.primary);
    QColor lines = palette.onPrimary;
    // The strokes are drawn at 85% opacity over the solid fill.
    lines.setAlphaF(0.85f);
    painter.setPen(linePen(lines, s * Geometry::filledStroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(linesPath(s, rect.topLeft()));
    painter.restore();
}

void paintOutline(QPainter& painter, const QRectF& rect, const QColor& color) {
    const double s = std::min(rect.width(), rect.height());
    const double w = Geometry::outlineStroke * s;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(linePen(color, w));
    const QRectF square(rect.topLeft(), QSizeF(s, s));
    // A pen straddles its path, so the square is inset by half the stroke width on every side and
    // the radius shrinks by the same amount. This keeps the stroke's outer edge on the full
    // square.
    const double radius = Geometry::cornerRadius * s - w / 2;
    painter.drawRoundedRect(square.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
    painter.drawPath(linesPath(s, rect.topLeft()));
    painter.restore();
}

bool paintMenuBarImage(QPainter* painter, MenuBarBadge badge, const QColor& color) {
    if (!painter || !painter->isActive()) return false;
    constexpr double size = Geometry::trayImageSize;
    // With a badge the mark shrinks by 4 units and moves to the bottom-left, leaving the top-right
    // free for the 6-unit badge.
    const double m = badge == MenuBarBadge::none ? size : size - 4;
    // The stroke keeps the full-size width when the mark shrinks for a badge.
    const double w = Geometry::outlineStroke * size;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    QPen pen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    painter->setPen(pen);
    // The mark sits in the bottom-left corner of the image.
    const QRectF mark(0, size - m, m, m);
    const double radius = m * Geometry::cornerRadius - w / 2;
    painter->drawRoundedRect(mark.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
    painter->drawPath(linesPath(m, mark.topLeft()));
    painter->restore();

    if (badge != MenuBarBadge::none) {
        const QRectF b(size - 6, 0, 6, 6);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Clear composition punches a hole one unit wider than the badge on all sides, erasing any
        // mark stroke underneath. The mode is set back to SourceOver before the ring is drawn.
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawEllipse(b.adjusted(-1, -1, 1, 1));
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Only setupUnfinished draws a ring in the mark's colour; any other badge leaves just the
        // cleared gap.
        if (badge == MenuBarBadge::setupUnfinished) {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(color, 1.4));
            // The inset of 0.7 is half the 1.4 pen width, so the ring's outer edge stays inside
            // the 6-unit badge square.
            painter->drawEllipse(b.adjusted(0.7, 0.7, -0.7, -0.7));
        }
        painter->restore();
    }
    return true;
}

QImage menuBarImage(MenuBarBadge badge, const QColor& color, double scale) {
    // The pixel count is the logical size times the scale, rounded, and the device pixel ratio
    // maps it back. The painter therefore keeps drawing in trayImageSize logical units at every
    // scale.
    const int pixels = static_cast<int>(std::lround(Geometry::trayImageSize * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintMenuBarImage(&painter, badge, color);
    painter.end();
    return image;
}

QIcon menuBarIcon(MenuBarBadge badge, ColorScheme scheme) {
    QIcon icon;
    // One pixmap per scale lets QIcon pick the closest match for the screen's pixel ratio.
    for (double scale : {1.0, 2.0, 3.0, 4.0}) {
        icon.addPixmap(QPixmap::fromImage(menuBarImage(badge, Palette::of(scheme).ink, scale)));
    }
    return icon;
}

Filled::Filled(double size, QWidget* parent) : QWidget(parent) {
    // The size is rounded up so a fractional size never clips the mark; painting still uses the
    // shorter side of rect().
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    // An empty accessible name and no focus keep the mark out of keyboard and assistive
    // navigation.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void Filled::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFilled(painter, QRectF(rect()), Theme::palette(this));
}

Outline::Outline(double size, QWidget* parent) : QWidget(parent) {
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void Outline::setColor(const QColor& color) {
    color_ = color;
    update();
}

void Outline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Until setColor is given a valid colour, the mark takes the widget palette's WindowText
    // colour.
    paintOutline(painter, QRectF(rect()), color_.isValid() ? color_ : palette().color(QPalette::WindowText));
}

}  // namespace Parvelle::BrandMark
