#pragma once
// The content of the popover's finish-setup button, shown while the first-run
// setup is unfinished: a dashed circle, "Finish setting up", a gap and a
// chevron, on a card with an accent stripe down its leading edge.

#include <QWidget>

namespace Parvelle {

class FinishSetupRow : public QWidget {
    Q_OBJECT
public:
    explicit FinishSetupRow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace Parvelle
