/*
 * Draws a row of equal-width segments inside a rounded track and lets the user pick exactly one of
 * them by mouse or by the Left and Right keys. The titles list and the index current_ are the
 * shared state. Every geometry question goes through segmentRect, which is used by painting and by
 * hit-testing alike. Choices made by the user go through choose, which emits chosen.
 * setCurrentIndex and setTitles change the selection without emitting anything.
 */
#include "Parvelle/Design/SegmentedPicker.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {
constexpr int kHeight = 28;
constexpr int kInset = 2;
constexpr int kTextPad = 12;
}  // namespace

// The accessible name starts as the titles joined by ", ". setTitles later uses that exact form to
// tell whether the name was set by the picker itself.
SegmentedPicker::SegmentedPicker(const QStringList& titles, QWidget* parent) : QWidget(parent), titles_(titles) {
    setFont(Fonts::ui(Tokens::tSmall, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kHeight);
    setAccessibleName(titles_.join(QStringLiteral(", ")));
}

void SegmentedPicker::setTitles(const QStringList& titles) {
    // The comparison must happen before titles_ is overwritten, because it is made against the old
    // join.
    if (titles == titles_) return;
    // A name of the picker's own (not the list of its titles) stays.
    const bool namedByTitles = accessibleName() == titles_.join(QStringLiteral(", "));
    titles_ = titles;
    // An index past the new end resets to the first segment, and no chosen signal is sent for
    // this.
    if (current_ >= titles_.size()) current_ = 0;
    if (namedByTitles) setAccessibleName(titles_.join(QStringLiteral(", ")));
    updateGeometry();
    update();
}

QColor SegmentedPicker::segmentFill(bool chosen, const Palette& palette) {
    return chosen ? palette.primary : palette.paper2;
}

QColor SegmentedPicker::titleColor(bool chosen, const Palette& palette) {
    return chosen ? palette.onPrimary : palette.ink2;
}

void SegmentedPicker::setCurrentIndex(int index) {
    // This is the silent counterpart of choose: it validates in the same way but never emits
    // chosen. Out-of-range indices and the current index are ignored.
    if (index < 0 || index >= titles_.size() || index == current_) return;
    current_ = index;
    update();
}

void SegmentedPicker::choose(int index) {
    if (index < 0 || index >= titles_.size() || index == current_) return;
    current_ = index;
    update();
    emit chosen(index);
}

// Splits the width inside the inset evenly and rounds each edge separately, so neighbouring
// segments share an edge and leave no gap. For example, with width 200 and 3 titles, inner is 196
// and each is 65.33, which gives segments spanning 2–67, 67–133 and 133–198.
QRect SegmentedPicker::segmentRect(int index) const {
    if (titles_.isEmpty()) return {};
    const double inner = width() - 2.0 * kInset;
    const double each = inner / static_cast<double>(titles_.size());
    const int left = kInset + static_cast<int>(std::lround(each * index));
    const int right = kInset + static_cast<int>(std::lround(each * (index + 1)));
    return QRect(left, kInset, right - left, height() - 2 * kInset);
}

// Measures with the DemiBold weight used for the chosen title, so that any title still fits when
// it is bold. For example, a widest title of 40.3 px gives 41+24=65 per segment, and 3 segments
// give 195+4=199. An empty list still reserves one segment.
QSize SegmentedPicker::sizeHint() const {
    QFont chosen = font();
    chosen.setWeight(QFont::DemiBold);
    QFontMetricsF fm(chosen);
    double widest = 0;
    for (const QString& title : titles_) widest = std::max(widest, fm.horizontalAdvance(title));
    const int each = static_cast<int>(std::ceil(widest)) + 2 * kTextPad;
    return {each * static_cast<int>(std::max<qsizetype>(1, titles_.size())) + 2 * kInset, kHeight};
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    paintRoundedPanel(p, QRectF(rect()), Tokens::rSm, segmentFill(false, palette), palette.line2);
    QFont chosenFont = font();
    chosenFont.setWeight(QFont::DemiBold);
    for (int i = 0; i < titles_.size(); ++i) {
        const QRectF r = QRectF(segmentRect(i));
        const bool chosen = i == current_;
        if (chosen) {
            paintRoundedPanel(p, r, Tokens::rSm - kInset, segmentFill(true, palette), QColor());
        } else if (i > 0 && i != current_ + 1) {
            // A hairline between two segments that are not chosen.
            p.setPen(QPen(palette.line2, 1));
            p.drawLine(QPointF(r.left(), r.top() + 6), QPointF(r.left(), r.bottom() - 6));
        }
        p.setFont(chosen ? chosenFont : font());
        p.setPen(titleColor(chosen, palette));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, titles_[i]);
    }
    // With no titles, current_ (0) is not below the size, so no ring is drawn.
    if (hasFocus() && current_ < titles_.size()) {
        // The ring hugs the track, outside the chosen fill, so it shows on it.
        p.setPen(QPen(palette.focus, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Tokens::rSm - 1, Tokens::rSm - 1);
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < titles_.size(); ++i) {
        // A press on the inset border lies outside every segment and is passed on to QWidget.
        if (segmentRect(i).contains(event->position().toPoint())) {
            choose(i);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    // choose rejects -1 and size(), so the arrows stop at the ends and do not wrap around.
    if (event->key() == Qt::Key_Left) choose(current_ - 1);
    else if (event->key() == Qt::Key_Right) choose(current_ + 1);
    else QWidget::keyPressEvent(event);
}

}  // namespace Parvelle
