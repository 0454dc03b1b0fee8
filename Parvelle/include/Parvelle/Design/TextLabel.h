#pragma once
// A plain-text label for the popover's views: never rich text, wraps at word
// boundaries, may be capped at a number of lines (the last one elided), and
// takes its colour from the palette of the tree it sits in at each paint, so a
// change of scheme recolours it.

#include <array>
#include <functional>

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include "Parvelle/Design/Palette.h"

namespace Parvelle {

// A colour chosen from a palette when drawing.
using ColorRole = std::function<QColor(const Palette&)>;
// A palette field, optionally at an opacity.
ColorRole paletteColor(QColor Palette::*field, double opacity = 1.0);

// The decimal digits of a count, independent of the locale.
QString decimal(std::int64_t value);

class TextLabel;
// A section caption: 10.5 points semibold, tracking 0.6, in capitals, ink3, one line.
TextLabel* eyebrowLabel(const QString& text);

class TextLabel : public QWidget {
    Q_OBJECT
public:
    TextLabel(const QString& text, const QFont& font, ColorRole color, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(ColorRole color);
    QColor resolvedColor() const;

    // Wrapping onto as many lines as needed (the default) or one line only.
    void setWrapping(bool wraps);
    bool wraps() const { return wraps_; }
    // At most this many lines, the last one elided; 0 for no limit.
    void setMaximumLines(int lines);
    // A one-line label that does not fit may shrink its font down to this
    // fraction of its size before it is elided (1 = never shrinks).
    void setMinimumScale(double scale);
    // Each line at the trailing edge instead of the leading one.
    void setTrailingAligned(bool trailing);
    // Where a one-line label that does not fit is shortened (the end by default).
    void setElideMode(Qt::TextElideMode mode);
    // The lines the text takes at a width (after the line limit).
    int lineCountForWidth(int width) const;

    bool hasHeightForWidth() const override { return wraps_; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    struct Laid {
        QStringList lines;
        QFont font;
        int height = 0;
    };
    // The lines at a width, remembered for the last few widths asked (a layout
    // asks the same label for the same width again and again); forgotten when
    // anything that shapes them changes.
    const Laid& layOut(int width) const;
    Laid layOutAnew(int width) const;
    int naturalWidth() const;
    void forgetLayout();

    struct Remembered {
        int width = -1;
        Laid laid;
    };
    mutable std::array<Remembered, 2> laidOut_;
    mutable std::size_t nextSlot_ = 0;
    mutable int naturalWidth_ = -1;

    QString text_;
    ColorRole color_;
    bool wraps_ = true;
    int maxLines_ = 0;
    double minScale_ = 1.0;
    bool trailing_ = false;
    Qt::TextElideMode elide_ = Qt::ElideRight;
};


}  // namespace Parvelle
