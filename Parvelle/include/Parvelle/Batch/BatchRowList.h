#pragma once
// The rows of the clean-files window, one under another with a divider between
// two, as wide as the list. Each row is placed by hand rather than by a box
// layout: a change to one row measures that row again and moves the rows below
// it only when its height changed, and a list of hundreds of rows is placed in
// one pass. A row's height is its height for the list's width.

#include <vector>

#include <QWidget>

namespace Parvelle {

class BatchRow;

class BatchRowList : public QWidget {
    Q_OBJECT
public:
    explicit BatchRowList(QWidget* parent = nullptr);

    // Shows these rows in this order. Rows it already held and still gets keep
    // their place in the widget tree; rows it held and does not get are given
    // back (hidden, still its children) for the caller to dispose of.
    std::vector<BatchRow*> setRows(std::vector<BatchRow*> rows);
    const std::vector<BatchRow*>& rows() const { return rows_; }
    // The dividers between the rows, in order (one fewer than the rows).
    const std::vector<QWidget*>& dividers() const { return dividers_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Measures every row at the current width (a row whose own layout did not
    // change answers from its cache) and moves those whose place changed.
    void place();
    int rowHeight(const QWidget* row, int width) const;

    std::vector<BatchRow*> rows_;
    std::vector<QWidget*> dividers_;
    std::vector<QWidget*> spareDividers_;
    int placedHeight_ = 0;
};

}  // namespace Parvelle
