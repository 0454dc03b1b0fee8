#pragma once
// A segmented control: one rounded track holding a segment per title, the
// chosen one filled with the primary colour (its title in onPrimary), so that
// it reads as chosen in the light and the dark scheme alike. Clicking a segment
// chooses it; the arrow keys move the choice while the control has focus.

#include <QStringList>
#include <QWidget>

#include "Parvelle/Design/Palette.h"

namespace Parvelle {

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(const QStringList& titles, QWidget* parent = nullptr);

    QStringList titles() const { return titles_; }
    // Other segments; the chosen index stays when it is still one of them, else the first.
    void setTitles(const QStringList& titles);
    int currentIndex() const { return current_; }
    // Emits nothing: only the user's choice is reported.
    void setCurrentIndex(int index);
    // The rectangle of a segment, in the picker's coordinates.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The fill of a segment, chosen or not, in a palette.
    static QColor segmentFill(bool chosen, const Palette& palette);
    static QColor titleColor(bool chosen, const Palette& palette);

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
