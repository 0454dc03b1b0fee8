#pragma once
// Backgrounds of the popover's views: a hairline divider and a panel that
// fills and edges a rounded rectangle (or capsule) behind its children, in
// palette colours read at each paint.

#include <QPainterPath>
#include <QWidget>

#include "Parvelle/Design/TextLabel.h"

class QPainter;

namespace Parvelle {

// Fills a rounded rectangle and strokes its border inside the edge.
void paintRoundedPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                       const QColor& border, double borderWidth = 1.0);

// A soft shadow (or glow) around a rounded rectangle: rings of the colour
// fading outwards over `spread` pixels, half its opacity at the edge. Painted
// by the parent beneath the widget it surrounds, so that it needs no graphics
// effect (effects inside another effect, such as a reveal, fail to paint).
void paintSoftShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color, int spread);

// The shadow a rounded rectangle casts when blurred as a Gaussian of standard
// deviation `blur`: the colour in full deep under the shape, half of it at the
// shape's edge, fading out over about twice `blur` beyond it. Painted by the
// parent beneath the widget that casts it, like paintSoftShadow.
void paintBlurredShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double blur);

// A one-pixel line in the palette's line colour across its width.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);
protected:
    void paintEvent(QPaintEvent*) override;
};

class Panel : public QWidget {
    Q_OBJECT
public:
    // radius < 0 draws a capsule; an empty role draws no fill or no border.
    Panel(ColorRole fill, ColorRole border, double radius, QWidget* parent = nullptr);
    void setColors(ColorRole fill, ColorRole border);
    // Only the top corners rounded (a strip on top of a rounded card).
    void setTopCornersOnly(bool topOnly);
    QColor fillColor() const;
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorRole fill_;
    ColorRole border_;
    double radius_;
    bool topOnly_ = false;
};

// A one-pixel edge drawn just inside its widget's rectangle, over whatever lies
// beneath it; it lets every mouse event through (the edge of a frameless popup).
class HairlineEdge : public QWidget {
    Q_OBJECT
public:
    explicit HairlineEdge(ColorRole color, QWidget* parent = nullptr);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorRole color_;
};

// A dashed rounded outline stroked inside its own edge, inset from its
// widget's edges; it lets every mouse event through (a drop highlight, or the
// frame of an empty drop area).
class DashedOutline : public QWidget {
    Q_OBJECT
public:
    struct Style {
        ColorRole color;
        double lineWidth = 1;
        double dash = 5;
        double gap = 4;
        double radius = 8;
        double inset = 0;
    };
    explicit DashedOutline(Style style, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Style style_;
};

}  // namespace Parvelle
