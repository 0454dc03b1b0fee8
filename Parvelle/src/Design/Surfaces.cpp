#include "Parvelle/Design/Surfaces.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "Parvelle/Design/Theme.h"

namespace Parvelle {

void paintRoundedPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                       const QColor& border, double borderWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = radius < 0 ? std::min(rect.width(), rect.height()) / 2 : radius;
    if (fill.isValid() && fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(rect, r, r);
        painter.fillPath(path, fill);
    }
    if (border.isValid() && border.alpha() > 0 && borderWidth > 0) {
        const double h = borderWidth / 2;
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(h, h, -h, -h), std::max(0.0, r - h), std::max(0.0, r - h));
    }
    painter.restore();
}

void paintSoftShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color, int spread) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= spread; ++i) {
        QColor c = color;
        const double t = 1.0 - static_cast<double>(i - 1) / spread;
        c.setAlphaF(color.alphaF() * t * t * 0.5);
        painter.setPen(QPen(c, 1));
        const double grow = i - 0.5;
        painter.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    painter.restore();
}

namespace {

// The bands of a blurred shadow, painted onto whatever `painter` draws on.
void paintShadowBands(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double blur,
                      int reach) {
    // The share of the colour at a signed distance from the shape's edge
    // (negative inside): the Gaussian's tail beyond that distance.
    const auto share = [blur](double distance) { return 0.5 * std::erfc(distance / (blur * std::sqrt(2.0))); };
    // Rounded rectangles grown (or shrunk) by a distance, their corners with them.
    const auto grown = [&](double by) {
        QPainterPath path;
        const QRectF r = rect.adjusted(-by, -by, by, by);
        if (r.width() > 0 && r.height() > 0) {
            const double corner = std::max(0.0, radius + by);
            path.addRoundedRect(r, corner, corner);
        }
        return path;
    };
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor c = color;
    c.setAlphaF(color.alphaF() * static_cast<float>(share(-reach)));
    painter.fillPath(grown(-reach), c);
    // One band a pixel wide for each step of distance, from deep inside out.
    for (int d = -reach; d < reach; ++d) {
        c.setAlphaF(color.alphaF() * static_cast<float>(share(d + 0.5)));
        painter.fillPath(grown(d + 1).subtracted(grown(d)), c);
    }
}

// A shadow drawn once, for as long as its shape and colour stay the same.
struct ShadowPicture {
    QSizeF size;
    QPointF offset;  // the fraction of a pixel the shape sits off the grid
    double radius = 0, blur = 0, scale = 0;
    QRgb color = 0;
    QImage image;
};

}  // namespace

void paintBlurredShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double blur) {
    if (blur <= 0 || rect.isEmpty()) return;
    // Its fifty bands take milliseconds to fill, too long for every repaint
    // of a scrolling or animating window: they are drawn into a picture once
    // for a shape and colour, and the picture is drawn from then on.
    const int reach = static_cast<int>(std::ceil(2.5 * blur));
    const int margin = reach + 1;
    const QPointF corner(std::floor(rect.left()), std::floor(rect.top()));
    const QPointF offset = rect.topLeft() - corner;
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    static ShadowPicture last;
    if (last.image.isNull() || last.size != rect.size() || last.offset != offset || last.radius != radius ||
        last.blur != blur || last.scale != scale || last.color != color.rgba()) {
        const QSizeF extent = rect.size() + QSizeF(2 * margin + 1, 2 * margin + 1);
        QImage image((extent * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter bands(&image);
        paintShadowBands(bands, QRectF(QPointF(margin, margin) + offset, rect.size()), radius, color, blur, reach);
        bands.end();
        last = {rect.size(), offset, radius, blur, scale, color.rgba(), std::move(image)};
    }
    painter.drawImage(corner - QPointF(margin, margin), last.image);
}

Divider::Divider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::palette(this).line);
}

Panel::Panel(ColorRole fill, ColorRole border, double radius, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), radius_(radius) {}

void Panel::setColors(ColorRole fill, ColorRole border) {
    fill_ = std::move(fill);
    border_ = std::move(border);
    update();
}

void Panel::setTopCornersOnly(bool topOnly) {
    topOnly_ = topOnly;
    update();
}

QColor Panel::fillColor() const { return fill_ ? fill_(Theme::palette(this)) : QColor(); }
QColor Panel::borderColor() const { return border_ ? border_(Theme::palette(this)) : QColor(); }

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r = QRectF(rect());
    if (topOnly_) {
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = std::max(0.0, radius_);
        QPainterPath path;
        path.addRoundedRect(r.adjusted(0, 0, 0, radius), radius, radius);
        p.setClipRect(r);
        p.fillPath(path, fillColor());
        return;
    }
    paintRoundedPanel(p, r, radius_, fillColor(), borderColor());
}

HairlineEdge::HairlineEdge(ColorRole color, QWidget* parent) : QWidget(parent), color_(std::move(color)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor HairlineEdge::color() const { return color_(Theme::palette(this)); }

void HairlineEdge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(color(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

DashedOutline::DashedOutline(Style style, QWidget* parent) : QWidget(parent), style_(std::move(style)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DashedOutline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(style_.color(Theme::palette(this)), style_.lineWidth);
    pen.setDashPattern({style_.dash / style_.lineWidth, style_.gap / style_.lineWidth});  // in line widths
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Stroked inside the edge of the inset rectangle.
    const double half = style_.lineWidth / 2;
    const double in = style_.inset + half;
    const QRectF r = QRectF(rect()).adjusted(in, in, -in, -in);
    const double radius = std::max(0.0, style_.radius - half);
    p.drawRoundedRect(r, radius, radius);
}

}  // namespace Parvelle
