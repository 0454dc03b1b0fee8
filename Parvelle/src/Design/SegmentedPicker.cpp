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

SegmentedPicker::SegmentedPicker(const QStringList& titles, QWidget* parent) : QWidget(parent), titles_(titles) {
    setFont(Fonts::ui(Tokens::tSmall, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kHeight);
    setAccessibleName(titles_.join(QStringLiteral(", ")));
}

void SegmentedPicker::setCurrentIndex(int index) {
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

QRect SegmentedPicker::segmentRect(int index) const {
    if (titles_.isEmpty()) return {};
    const double inner = width() - 2.0 * kInset;
    const double each = inner / static_cast<double>(titles_.size());
    const int left = kInset + static_cast<int>(std::lround(each * index));
    const int right = kInset + static_cast<int>(std::lround(each * (index + 1)));
    return QRect(left, kInset, right - left, height() - 2 * kInset);
}

QSize SegmentedPicker::sizeHint() const {
    QFontMetricsF fm(font());
    double widest = 0;
    for (const QString& title : titles_) widest = std::max(widest, fm.horizontalAdvance(title));
    const int each = static_cast<int>(std::ceil(widest)) + 2 * kTextPad;
    return {each * static_cast<int>(std::max<qsizetype>(1, titles_.size())) + 2 * kInset, kHeight};
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    paintRoundedPanel(p, QRectF(rect()), Tokens::rSm, palette.paper2, palette.line2);
    p.setFont(font());
    for (int i = 0; i < titles_.size(); ++i) {
        const QRectF r = QRectF(segmentRect(i));
        if (i == current_) {
            paintRoundedPanel(p, r, Tokens::rSm - kInset, palette.card, palette.controlBorder);
        } else if (i > 0 && i != current_ + 1) {
            // A hairline between two segments that are not chosen.
            p.setPen(QPen(palette.line2, 1));
            p.drawLine(QPointF(r.left(), r.top() + 6), QPointF(r.left(), r.bottom() - 6));
        }
        p.setPen(i == current_ ? palette.ink : palette.ink2);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, titles_[i]);
    }
    if (hasFocus()) {
        QPen focus(palette.focus, 2);
        p.setPen(focus);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(segmentRect(current_)).adjusted(1, 1, -1, -1), Tokens::rSm - 3, Tokens::rSm - 3);
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < titles_.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            choose(i);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) choose(current_ - 1);
    else if (event->key() == Qt::Key_Right) choose(current_ + 1);
    else QWidget::keyPressEvent(event);
}

}  // namespace Parvelle
