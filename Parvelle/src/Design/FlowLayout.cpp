/*
 * Lays child items out left to right, wrapping to a new line when the next item would pass the
 * available width. The static measure does all the arithmetic on plain sizes and returns the
 * positions and the overall size. sizeHint, heightForWidth and setGeometry call it with no width,
 * a given width, or the width of the laid-out rect. The layout owns its items and deletes them on
 * destruction.
 */
#include "Parvelle/Design/FlowLayout.h"

#include <algorithm>
#include <cmath>

#include <QWidget>

namespace Parvelle {

FlowLayout::Measured FlowLayout::measure(const std::vector<QSize>& items, std::optional<int> width, int spacing,
                                         int lineSpacing, bool centred) {
    Measured measured;
    // With no width the limit is infinite, so every item stays on one line.
    const double maxWidth = width ? double(*width) : INFINITY;
    int x = 0, y = 0, lineHeight = 0, widest = 0;
    std::size_t lineStart = 0;
    // Moves the items of the line that ends before `end` down to its middle.
    auto closeLine = [&](std::size_t end) {
        if (!centred) return;
        for (std::size_t i = lineStart; i < end; ++i)
            measured.positions[i].ry() += (lineHeight - items[i].height()) / 2;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QSize& item = items[i];
        // The x > 0 check keeps an item that alone is wider than the limit at the start of a line,
        // with no empty line above it. For example, with width 100, spacing 8 and items 60 and 50
        // wide, the second item would start at 68. Since 68 + 50 > 100, it wraps to x 0 at y =
        // first line height + lineSpacing.
        if (x > 0 && x + item.width() > maxWidth) {
            closeLine(i);
            lineStart = i;
            y += lineHeight + lineSpacing;
            lineHeight = 0;
            x = 0;
        }
        measured.positions.emplace_back(x, y);
        widest = std::max(widest, x + item.width());
        x += item.width() + spacing;
        lineHeight = std::max(lineHeight, item.height());
    }
    closeLine(items.size());
    // The width is the widest line end, capped at the given width, so an oversized item still
    // reports at most that width.
    const int shownWidth = width ? std::min(*width, widest) : widest;
    measured.size = QSize(shownWidth, y + lineHeight);
    return measured;
}

FlowLayout::FlowLayout(int spacing, int lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (auto* item = takeAt(0)) delete item;
}

void FlowLayout::setCentredInLine(bool centred) {
    if (centred == centred_) return;
    centred_ = centred;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }
// QList::value returns null for an out-of-range index, as QLayout expects.
QLayoutItem* FlowLayout::itemAt(int index) const { return items_.value(index); }
QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

std::vector<QSize> FlowLayout::itemSizes() const {
    std::vector<QSize> sizes;
    for (auto* item : items_) sizes.push_back(item->sizeHint());
    return sizes;
}

QSize FlowLayout::sizeHint() const {
    return measure(itemSizes(), std::nullopt, spacing_, lineSpacing_, centred_).size;
}
QSize FlowLayout::minimumSize() const {
    int widest = 0;
    for (const QSize& size : itemSizes()) widest = std::max(widest, size.width());
    // The minimum width is the widest single item, and the height is what all the items need when
    // wrapped at that width.
    return QSize(widest, heightForWidth(widest));
}
int FlowLayout::heightForWidth(int width) const {
    return measure(itemSizes(), width, spacing_, lineSpacing_, centred_).size.height();
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const auto sizes = itemSizes();
    const auto measured = measure(sizes, rect.width(), spacing_, lineSpacing_, centred_);
    for (int i = 0; i < items_.size(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Items get their size hints, not stretched, offset by the rect's top-left corner.
        // Positions and sizes share the items' order.
        items_[i]->setGeometry(QRect(rect.topLeft() + measured.positions[index], sizes[index]));
    }
}

}  // namespace Parvelle
