#pragma once
// The big count of a summary tile. Every character sits in a cell as wide as
// the font's widest digit, so counts line up from tile to tile and a changing
// digit never moves its neighbours (Qt 6.4 cannot ask the font for its
// tabular figures). A changed count can roll to its new value: each cell whose
// character changes lets the old one rise out of sight while the new one
// rises into place, as a counter counting up does.

#include <cstdint>

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "Parvelle/Design/TextLabel.h"

class QVariantAnimation;

namespace Parvelle {

class EasedValue;

class TileNumber : public QWidget {
    Q_OBJECT
public:
    // The font's letter spacing is kept between the cells.
    TileNumber(std::int64_t value, const QFont& font, ColorRole color, QWidget* parent = nullptr);

    std::int64_t value() const { return value_; }
    // The count in decimal digits, as it reads once settled.
    QString text() const;
    // Shows the count at once; a roll under way stops.
    void setValue(std::int64_t value);
    // Rolls from `from` to the count shown over `seconds` (ease-out); a count
    // equal to `from`, or no time, shows at once.
    void rollFrom(std::int64_t from, double seconds);
    bool isRolling() const;
    // The roll under way (none once settled); stepping its current time
    // draws a frame of it.
    QVariantAnimation* roll() const;
    // Draws nothing while hidden (the picture of a card about to be replaced,
    // whose counts roll in the new card instead).
    void setDigitsHidden(bool hidden);

    // The width of one character cell.
    double cellWidth() const;
    // Where each character of the settled count is drawn: its glyph's ink, in
    // widget coordinates.
    QList<QRectF> glyphBoxes() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    // The x of a glyph's origin that centres its ink in cell `index`.
    double glyphX(int index, QChar glyph) const;
    double baseline() const;

    std::int64_t value_;
    std::int64_t from_;
    ColorRole color_;
    EasedValue* progress_;
    bool digitsHidden_ = false;
};

}  // namespace Parvelle
