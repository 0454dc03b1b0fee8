/*
 * Draws an integer as a row of equal-width cells, one character per cell, so the number's width
 * depends only on how many characters it has. A change can roll each changed cell. A progress
 * value eased from 0 to 1 drives the roll: rollFrom records the old value in from_ and restarts
 * progress, and every progress step repaints. setValue snaps progress to 1 and makes from_ equal
 * the value, so nothing rolls. Sizing, painting and glyphBoxes all place glyphs through cellWidth,
 * glyphX and baseline, which derive from the current font.
 */
#include "Parvelle/MenuBar/TileNumber.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include "Parvelle/Design/Easing.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {

// The font the glyphs are drawn and measured in: the letter spacing is the
// gap between cells, not part of a glyph.
QFont glyphFont(QFont font) {
    // Zeroing the spacing keeps the tracking out of measured advances and ink boxes; tracking()
    // reads it back from the unmodified widget font and adds it once per cell.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

double tracking(const QFont& font) {
    return font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0.0;
}

}  // namespace

// Progress starts at 1 and from_ equals value_, so the first paint is still.
TileNumber::TileNumber(std::int64_t value, const QFont& font, ColorRole color, QWidget* parent)
    : QWidget(parent), value_(value), from_(value), color_(std::move(color)), progress_(new EasedValue(1.0, this)) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text());
    connect(progress_, &EasedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

QString TileNumber::text() const { return decimal(value_); }

void TileNumber::setValue(std::int64_t value) {
    // Snapping progress to 1 and setting from_ stops any running roll even when the value is
    // unchanged, which rollFrom relies on to cancel.
    progress_->moveTo(1.0, 0);
    from_ = value;
    if (value == value_) return;
    value_ = value;
    setAccessibleName(text());
    updateGeometry();
    update();
}

void TileNumber::rollFrom(std::int64_t from, double seconds) {
    // A non-positive duration or an unchanged value only stops a running roll, through
    // setValue(value_).
    if (from == value_ || seconds <= 0) {
        setValue(value_);
        return;
    }
    from_ = from;
    // Jumping to 0 first restarts a roll already under way, instead of continuing it from its
    // current point toward the new from_.
    progress_->moveTo(0.0, 0);
    progress_->moveTo(1.0, seconds);
    update();
}

bool TileNumber::isRolling() const { return progress_->isEasing(); }

QVariantAnimation* TileNumber::roll() const { return progress_->ease(); }

void TileNumber::setDigitsHidden(bool hidden) {
    digitsHidden_ = hidden;
    update();
}

double TileNumber::cellWidth() const {
    const QFontMetricsF fm(glyphFont(font()));
    double widest = fm.horizontalAdvance(QLatin1Char('-'));
    // The widest of '-' and the ten digits sets every cell, so all numbers of the same length take
    // the same width.
    for (char digit = '0'; digit <= '9'; ++digit) widest = std::max(widest, fm.horizontalAdvance(QLatin1Char(digit)));
    return widest + tracking(font());
}

double TileNumber::glyphX(int index, QChar glyph) const {
    // The glyph's ink, not its advance, is centred: side bearings differ
    // from digit to digit (a 1 leans on its flag).
    const double cell = cellWidth();
    const QRectF ink = QFontMetricsF(glyphFont(font())).tightBoundingRect(QString(glyph));
    // With a widest glyph of 12 and tracking -1 the cell is 11; an ink box 8 wide then sits (11 +
    // 1 - 8) / 2 = 2 past its cell start, less ink.left, so index 2 draws at 22 + 2 - ink.left.
    return index * cell + (cell - tracking(font()) - ink.width()) / 2 - ink.left();
}

double TileNumber::baseline() const {
    const QFontMetricsF fm(font());
    // Centres one line height in the widget, clamped so a widget shorter than a line keeps its
    // baseline at the ascent.
    return std::max(0.0, (height() - fm.height()) / 2) + fm.ascent();
}

QList<QRectF> TileNumber::glyphBoxes() const {
    const QFontMetricsF fm(glyphFont(font()));
    const QString digits = text();
    QList<QRectF> boxes;
    for (int i = 0; i < digits.size(); ++i)
        boxes << fm.tightBoundingRect(QString(digits[i])).translated(glyphX(i, digits[i]), baseline());
    return boxes;
}

QSize TileNumber::sizeHint() const {
    // The last cell needs no gap after it.
    const double width = text().size() * cellWidth() - tracking(font());
    return {static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
}

QSize TileNumber::minimumSizeHint() const { return sizeHint(); }

void TileNumber::paintEvent(QPaintEvent*) {
    if (digitsHidden_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(glyphFont(font()));
    const QColor ink = color_ ? color_(Theme::palette(this)) : QColor(Qt::black);
    const QString now = text();
    const double y = baseline();
    const double t = progress_->value();
    if (t >= 1.0) {
        p.setPen(ink);
        for (int i = 0; i < now.size(); ++i) p.drawText(QPointF(glyphX(i, now[i]), y), QString(now[i]));
        return;
    }
    // Cell by cell from the leading edge: a character that stays is drawn
    // still; one that changes rises out as its successor rises in, each
    // fading with the distance it has still to go.
    const QString before = decimal(from_);
    // Changed glyphs travel the full widget height, so at t = 0.5 the old one is half a height up
    // at half opacity and the new one half a height below.
    const double rise = height();
    // Cells pair up from the left, so when 99 rolls to 100 cells 0 and 1 change and cell 2 has
    // only an incoming '0'.
    for (int i = 0; i < std::max(now.size(), before.size()); ++i) {
        const QChar was = i < before.size() ? before[i] : QChar();
        const QChar is = i < now.size() ? now[i] : QChar();
        if (was == is) {
            p.setPen(ink);
            p.drawText(QPointF(glyphX(i, is), y), QString(is));
            continue;
        }
        if (!was.isNull()) {
            QColor c = ink;
            c.setAlphaF(c.alphaF() * static_cast<float>(1.0 - t));
            p.setPen(c);
            p.drawText(QPointF(glyphX(i, was), y - t * rise), QString(was));
        }
        if (!is.isNull()) {
            QColor c = ink;
            c.setAlphaF(c.alphaF() * static_cast<float>(t));
            p.setPen(c);
            p.drawText(QPointF(glyphX(i, is), y + (1.0 - t) * rise), QString(is));
        }
    }
}

void TileNumber::changeEvent(QEvent* event) {
    // Cell width and height come from the font, so a font change must make the layout ask for
    // sizes again.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

}  // namespace Parvelle
