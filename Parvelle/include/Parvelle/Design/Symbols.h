#pragma once
// The symbols the views draw, by symbol name ("info.circle", "gearshape" ...),
// each an SVG shipped in the application's resources and drawn in one colour.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "Parvelle/Design/TextLabel.h"

class QPainter;

namespace Parvelle::Symbols {

// The resource path of a symbol's SVG; empty for a name the map does not hold.
QString fileFor(const QString& symbolName);
// Every symbol name the map holds.
QStringList names();

// The symbol drawn in `color` into a transparent square image of side
// `side * scale` pixels (device pixel ratio `scale`). A null image for an
// unknown name.
QImage image(const QString& symbolName, double side, const QColor& color, double scale = 1.0);
// Draws the symbol centred in `rect`, tinted with `color`; draws nothing for an unknown name.
void paint(QPainter& painter, const QString& symbolName, const QRectF& rect, const QColor& color);

// The side of a symbol shown beside text in a font of `pixelSize`.
double sideForFont(double pixelSize);

}  // namespace Parvelle::Symbols

namespace Parvelle {

// A symbol in a square of fixed side, tinted with a palette colour.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbolName, double side, ColorRole color, QWidget* parent = nullptr);
    QString symbolName() const { return name_; }
    void setSymbol(const QString& symbolName);
    void setColor(ColorRole color);
    QColor resolvedColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    double side_;
    ColorRole color_;
};

}  // namespace Parvelle
