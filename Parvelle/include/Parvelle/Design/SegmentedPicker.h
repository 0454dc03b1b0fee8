#pragma once
// A segmented control: one capsule track holding a segment per title, the
// chosen one raised on a card. Clicking a segment chooses it; the arrow keys
// move the choice while the control has focus.

#include <QStringList>
#include <QWidget>

namespace Parvelle {

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(const QStringList& titles, QWidget* parent = nullptr);

    QStringList titles() const { return titles_; }
    int currentIndex() const { return current_; }
    // Emits nothing: only the user's choice is reported.
    void setCurrentIndex(int index);
    // The rectangle of a segment, in the picker's coordinates.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user chose another segment.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);
    QStringList titles_;
    int current_ = 0;
};

}  // namespace Parvelle
