/*
 * Lays out a vertical stack of batch rows by hand, at the list's full width, with one divider
 * between each neighbouring pair. setRows swaps in a new row list and hands back the rows no
 * longer listed, hidden but still parented here, for the caller to delete. Dividers grow or shrink
 * to match, taken from and returned to a spare pool rather than deleted. place positions
 * everything and asks for new geometry only when the total height changed. heightForWidth reports
 * the same sum so an enclosing scroll area can size the list, and both a row's layout request and
 * a width change run place again.
 */
#include "Parvelle/Batch/BatchRowList.h"

#include <QEvent>
#include <QResizeEvent>
#include <QSet>

#include "Parvelle/Batch/BatchRow.h"
#include "Parvelle/Design/Surfaces.h"

namespace Parvelle {

BatchRowList::BatchRowList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rows"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height depends on width because rows can wrap, so an enclosing layout or scroll area asks
    // heightForWidth rather than a fixed hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

std::vector<BatchRow*> BatchRowList::setRows(std::vector<BatchRow*> rows) {
    // The incoming rows as a set, so each old row's membership is checked in constant time; a row
    // passed twice counts once here.
    const QSet<BatchRow*> staying(rows.begin(), rows.end());
    std::vector<BatchRow*> gone;
    for (BatchRow* old : rows_)
        if (!staying.contains(old)) {
            old->hide();
            gone.push_back(old);
        }
    rows_ = std::move(rows);
    // One divider between each neighbouring pair: 5 rows need 4. The empty test keeps size() - 1
    // from wrapping around to a huge unsigned value when there are no rows.
    const std::size_t wanted = rows_.empty() ? 0 : rows_.size() - 1;
    // Surplus dividers are hidden and parked in the spare pool, ready for the next time the list
    // grows.
    while (dividers_.size() > wanted) {
        dividers_.back()->hide();
        spareDividers_.push_back(dividers_.back());
        dividers_.pop_back();
    }
    while (dividers_.size() < wanted) {
        QWidget* divider = nullptr;
        if (!spareDividers_.empty()) {
            divider = spareDividers_.back();
            spareDividers_.pop_back();
        } else {
            divider = new Divider(this);
        }
        dividers_.push_back(divider);
    }
    // Rows made elsewhere are adopted so they draw inside this list and are positioned by place.
    for (BatchRow* row : rows_)
        if (row->parentWidget() != this) row->setParent(this);
    // Positioned before being shown, so each row and divider appears at its new place.
    place();
    for (BatchRow* row : rows_) row->show();
    for (QWidget* divider : dividers_) divider->show();
    return gone;
}

// Rows that wrap report their height for the given width; any other widget falls back to its size
// hint's height.
int BatchRowList::rowHeight(const QWidget* row, int width) const {
    return row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
}

int BatchRowList::heightForWidth(int width) const {
    int height = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Divider i-1 sits above row i, the same order place uses, so the sum here matches the
        // height place reaches.
        if (i > 0) height += dividers_[i - 1]->sizeHint().height();
        height += rowHeight(rows_[i], width);
    }
    return height;
}

// Follows the current width, so the hint changes with the last width the list was given.
QSize BatchRowList::sizeHint() const { return {width(), heightForWidth(width())}; }

// A zero minimum lets the host shrink the list freely.
QSize BatchRowList::minimumSizeHint() const { return {0, 0}; }

void BatchRowList::place() {
    const int w = width();
    int y = 0;
    // Geometry is set only on change, which spares rows already in place a needless move or
    // resize.
    const auto put = [](QWidget* widget, const QRect& rect) {
        if (widget->geometry() != rect) widget->setGeometry(rect);
    };
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i > 0) {
            const int h = dividers_[i - 1]->sizeHint().height();
            put(dividers_[i - 1], QRect(0, y, w, h));
            y += h;
        }
        const int h = rowHeight(rows_[i], w);
        put(rows_[i], QRect(0, y, w, h));
        y += h;
    }
    // Example: rows of 40 and 60 with a 1-pixel divider reach y = 101. updateGeometry runs only
    // when that total moved, so a pass that changes nothing triggers no further layout from the
    // parent.
    if (y != placedHeight_) {
        placedHeight_ = y;
        updateGeometry();
    }
}

bool BatchRowList::event(QEvent* event) {
    // A row whose size hint changed asks its parent to lay out again.
    if (event->type() == QEvent::LayoutRequest) place();
    return QWidget::event(event);
}

void BatchRowList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a width change moves anything: heights follow width, so a height-only resize leaves
    // every rect as it was.
    if (event->size().width() != event->oldSize().width()) place();
}

}  // namespace Parvelle
