#include "Parvelle/Design/BrandMark.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "Parvelle/Design/Theme.h"

namespace Parvelle::BrandMark {

namespace {

QPen linePen(const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

}  // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius, double smoothing) {
    QPainterPath path;
    const double half = std::min(rect.width(), rect.height()) / 2;
    double r = std::clamp(radius, 0.0, half);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    // How far along each edge the corner reaches; a short side takes smoothing away.
    double s = std::clamp(smoothing, 0.0, 1.0);
    double p = (1 + s) * r;
    if (p > half) {
        p = half;
        s = std::max(0.0, p / r - 1);
    }
    constexpr double degrees = 3.14159265358979323846 / 180;
    const double arcMeasure = 90 * (1 - s);
    const double arcSectionLength = std::sin(arcMeasure / 2 * degrees) * r * std::sqrt(2.0);
    const double alpha = (90 - arcMeasure) / 2;
    const double p3ToP4 = r * std::tan(alpha / 2 * degrees);
    const double beta = 45 * s;
    const double c = p3ToP4 * std::cos(beta * degrees);
    const double d = c * std::tan(beta * degrees);
    const double b = std::max(0.0, (p - arcSectionLength - c - d) / 3);
    const double a = 2 * b;
    const double startAngle = 45 + arcMeasure / 2;
    const double endAngle = 45 - arcMeasure / 2;

    // One corner in the frame of the top-right one: x runs along the top edge
    // towards the corner (negative before it), y down the right edge.
    struct Corner {
        QPointF origin;
        int quarterTurns;  // clockwise
    };
    const Corner corners[] = {
        {rect.topRight(), 0}, {rect.bottomRight(), 1}, {rect.bottomLeft(), 2}, {rect.topLeft(), 3}};
    for (const Corner& corner : corners) {
        auto map = [&](double x, double y) {
            for (int i = 0; i < corner.quarterTurns; ++i) {
                const double t = x;
                x = -y;
                y = t;
            }
            return corner.origin + QPointF(x, y);
        };
        const QPointF start = map(-p, 0);
        if (corner.quarterTurns == 0) path.moveTo(start);
        else path.lineTo(start);
        const double turn = -90.0 * corner.quarterTurns;
        const double a0 = (startAngle + turn) * degrees;
        const QPointF centre = map(-r, r);
        const QPointF arcStart = centre + QPointF(r * std::cos(a0), -r * std::sin(a0));
        path.cubicTo(map(-p + a, 0), map(-p + a + b, 0), arcStart);
        path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), startAngle + turn, endAngle - startAngle);
        path.cubicTo(map(0, p - a - b), map(0, p - a), map(0, p));
    }
    path.closeSubpath();
    return path;
}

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
    const double s = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect.topLeft(), QSizeF(s, s)), Geometry::cornerRadius * s),
                     palette.primary);
    QColor lines = palette.onPrimary;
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
    const double radius = Geometry::cornerRadius * s - w / 2;
    painter.drawPath(continuousRoundedRect(square.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius));
    painter.drawPath(linesPath(s, rect.topLeft()));
    painter.restore();
}

namespace {

// Where a tray-sized mark's lines and edges fall on whole device pixels, so
// that its one- or two-pixel lines stay apart instead of blurring into one
// grey patch (tray icons are 16 to 24 pixels).
struct PixelGrid {
    double scale;             // device pixels per logical unit
    double originX, originY;  // the device position of the logical origin

    static PixelGrid of(const QPainter& painter) {
        const QTransform t = painter.deviceTransform();
        return {t.m11(), t.dx(), t.dy()};
    }
    // Up to 54 device pixels a side the mark is drawn on the grid; larger, it is smooth enough as it is.
    bool fits() const { return scale > 0 && scale < 3.0; }
    // A logical x or y moved onto the nearest device pixel edge.
    double snapX(double x) const { return (std::round(x * scale + originX) - originX) / scale; }
    double snapY(double y) const { return (std::round(y * scale + originY) - originY) / scale; }
    // A length as a whole number of device pixels, at least one (rounded down after `bias`).
    double whole(double logical, double bias) const { return std::max(1.0, std::floor(logical * scale + bias)) / scale; }
};

// The mark of the tray image: its square, its stroke and its three lines.
struct TrayMark {
    QRectF square;
    double stroke;
    double edge;  // how far the edge colour reaches past the outline
    QPainterPath lines;
    bool flatCaps;
};

TrayMark layOutTrayMark(const QRectF& square, double stroke, double edge, const PixelGrid& grid) {
    if (!grid.fits()) return {square, stroke, edge, linesPath(square.width(), square.topLeft()), false};
    // The square's edges on pixel edges, the stroke a whole number of pixels
    // (so the outline's straight runs are solid), the lines the same width
    // and at least one clear pixel apart, all three spaced alike.
    TrayMark mark;
    mark.square = QRectF(QPointF(grid.snapX(square.left()), grid.snapY(square.top())),
                         QPointF(grid.snapX(square.right()), grid.snapY(square.bottom())));
    mark.stroke = grid.whole(stroke, 0.3);
    mark.edge = edge > 0 ? grid.whole(edge, 0.5) : 0.0;
    mark.flatCaps = true;
    const double side = mark.square.width();
    const double k = grid.scale;
    const double pitch =
        std::max(mark.stroke * k + 1, std::round((Geometry::lineYs[1] - Geometry::lineYs[0]) * side * k)) / k;
    const double middleTop = grid.snapY(mark.square.top() + Geometry::lineYs[1] * side - mark.stroke / 2);
    // A flat-capped run that covers what a round cap at each end would.
    const double left = grid.snapX(mark.square.left() + Geometry::lineStart * side - mark.stroke / 2);
    for (std::size_t i = 0; i < 3; ++i) {
        const double y = middleTop + mark.stroke / 2 + (static_cast<double>(i) - 1) * pitch;
        const double length = std::round(Geometry::lineLengths[i] * side * k) / k + mark.stroke;
        mark.lines.moveTo(left, y);
        mark.lines.lineTo(left + length, y);
    }
    return mark;
}

}  // namespace

bool paintMenuBarImage(QPainter* painter, MenuBarBadge badge, const QColor& color, std::optional<QColor> edge) {
    if (!painter || !painter->isActive()) return false;
    constexpr double size = Geometry::trayImageSize;
    const double e = edge ? trayEdgeWidth : 0.0;
    const double m = (badge == MenuBarBadge::none ? size : size - 4) - 2 * e;
    // The stroke keeps the full-size width when the mark shrinks for a badge.
    const double w = Geometry::outlineStroke * size;
    // The mark sits in the bottom-left corner of the image, its edge inside it.
    const TrayMark mark = layOutTrayMark(QRectF(e, size - m - e, m, m), w, e, PixelGrid::of(*painter));
    const double radius = mark.square.width() * Geometry::cornerRadius - mark.stroke / 2;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const double half = mark.stroke / 2;
    const QRectF outline = mark.square.adjusted(half, half, -half, -half);
    if (edge) {
        // The edge colour rings the outline and fills it: a plate the lines
        // stand on, which keeps them apart at tray sizes where an edge around
        // each line would run into the next.
        const double reach = half + mark.edge;
        painter->setPen(Qt::NoPen);
        painter->setBrush(*edge);
        // The plate is the first thing on the clear image: put down as it is,
        // it comes out as blended, without Qt spreading the blend of a
        // translucent fill over new threads (milliseconds at start).
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawRoundedRect(outline.adjusted(-reach, -reach, reach, reach), radius + reach, radius + reach);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setBrush(Qt::NoBrush);
    }
    painter->setPen(QPen(color, mark.stroke, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter->drawRoundedRect(outline, radius, radius);
    painter->setPen(QPen(color, mark.stroke, Qt::SolidLine, mark.flatCaps ? Qt::FlatCap : Qt::RoundCap, Qt::MiterJoin));
    painter->drawPath(mark.lines);
    painter->restore();

    if (badge != MenuBarBadge::none) {
        // The badge's 6-point square in the top-right corner; with an edge it
        // moves in by the edge's width, so that the edge around the ring stays
        // inside the image.
        const QRectF b(size - 6 - e, e, 6, 6);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawEllipse(b.adjusted(-1, -1, 1, 1));
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (badge == MenuBarBadge::setupUnfinished) {
            painter->setBrush(Qt::NoBrush);
            const QRectF ring = b.adjusted(0.7 + e / 2, 0.7 + e / 2, -0.7 - e / 2, -0.7 - e / 2);
            if (edge) {
                painter->setPen(QPen(*edge, 1.4 + 2 * e));
                painter->drawEllipse(ring);
            }
            painter->setPen(QPen(color, 1.4));
            painter->drawEllipse(ring);
        }
        painter->restore();
    }
    return true;
}

QColor contrastingEdge(const QColor& color) {
    // Relative lightness of the colour, as the eye weighs the channels.
    const double light = 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
    QColor edge = light < 0.5 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    edge.setAlphaF(0.85f);
    return edge;
}

QImage menuBarImage(MenuBarBadge badge, const QColor& color, double scale, std::optional<QColor> edge) {
    const int pixels = static_cast<int>(std::lround(Geometry::trayImageSize * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Scaled by hand: a painter ignores a pixel ratio below 1, which would
    // draw a mark smaller than 18 pixels at 18 and cut it off.
    QPainter painter(&image);
    painter.scale(pixels / Geometry::trayImageSize, pixels / Geometry::trayImageSize);
    paintMenuBarImage(&painter, badge, color, edge);
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

QIcon menuBarIcon(MenuBarBadge badge, const QColor& color, std::optional<QColor> edge, double opacity) {
    QIcon icon;
    for (const int pixels : trayIconSizes) {
        // Pixel for pixel: the icon then picks the picture of the size asked for, not a scaled one.
        QImage mark = menuBarImage(badge, color, pixels / Geometry::trayImageSize, edge);
        mark.setDevicePixelRatio(1.0);
        QImage faded(mark.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(opacity);
        painter.drawImage(QPoint(0, 0), mark);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(faded));
    }
    return icon;
}

Filled::Filled(double size, QWidget* parent) : QWidget(parent) {
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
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
    paintOutline(painter, QRectF(rect()), color_.isValid() ? color_ : palette().color(QPalette::WindowText));
}

}  // namespace Parvelle::BrandMark
