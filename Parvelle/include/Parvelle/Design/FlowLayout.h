#pragma once
// Lays items out left to right and wraps them onto new lines; each item keeps
// its ideal size and the first item of a line never wraps. Items sit at the
// top of their line, or centred on it.

#include <optional>
#include <vector>

#include <QLayout>
#include <QList>

namespace Parvelle {

class FlowLayout : public QLayout {
public:
    struct Measured {
        QSize size;
        std::vector<QPoint> positions;  // top-left of each item
    };
    // The walk both measuring and placing use. Without a width everything stays
    // on one line. Centred: each item sits in the middle of its line's height.
    static Measured measure(const std::vector<QSize>& items, std::optional<int> width, int spacing, int lineSpacing,
                            bool centred = false);

    FlowLayout(int spacing, int lineSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Each item centred on its line rather than at its top.
    void setCentredInLine(bool centred);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    std::vector<QSize> itemSizes() const;
    QList<QLayoutItem*> items_;
    int spacing_;
    int lineSpacing_;
    bool centred_ = false;
};

}  // namespace Parvelle
