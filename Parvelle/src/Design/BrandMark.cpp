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

bool paintMenuBarImage(QPainter* painter, MenuBarBadge badge, const QColor& color, std::optional<QColor> edge) {
    if (!painter || !painter->isActive()) return false;
    constexpr double size = Geometry::trayImageSize;
    const double e = edge ? trayEdgeWidth : 0.0;
    const double m = (badge == MenuBarBadge::none ? size : size - 4) - 2 * e;
    // The stroke keeps the full-size width when the mark shrinks for a badge.
    const double w = Geometry::outlineStroke * size;
    // The mark sits in the bottom-left corner of the image, its edge inside it.
    const QRectF mark(e, size - m - e, m, m);
    const double radius = m * Geometry::cornerRadius - w / 2;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const QRectF outline = mark.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    if (edge) {
        // The edge colour rings the outline and fills it: a plate the lines
        // stand on, which keeps them apart at tray sizes where an edge around
        // each line would run into the next.
        const double reach = w / 2 + e;
        painter->setPen(Qt::NoPen);
        painter->setBrush(*edge);
        painter->drawRoundedRect(outline.adjusted(-reach, -reach, reach, reach), radius + reach, radius + reach);
        painter->setBrush(Qt::NoBrush);
    }
    painter->setPen(QPen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter->drawRoundedRect(outline, radius, radius);
    painter->drawPath(linesPath(m, mark.topLeft()));
    painter->restore();

    if (badge != MenuBarBadge::none) {
        const QRectF b(size - 6, 0, 6, 6);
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
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintMenuBarImage(&painter, badge, color, edge);
    painter.end();
    return image;
}

QIcon menuBarIcon(MenuBarBadge badge, ColorScheme scheme) {
    QIcon icon;
    for (double scale : {1.0, 2.0, 3.0, 4.0}) {
        icon.addPixmap(QPixmap::fromImage(menuBarImage(badge, Palette::of(scheme).ink, scale)));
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
