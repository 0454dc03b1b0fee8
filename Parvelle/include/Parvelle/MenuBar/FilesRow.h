#pragma once
// The popover's files row: a card-like button that opens the "Clean files"
// window, titled with what the window holds, and a note under it.

#include <QWidget>

namespace Parvelle {

class RowButton;
class TextLabel;

class FilesRow : public QWidget {
    Q_OBJECT
public:
    explicit FilesRow(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    RowButton* button() const { return button_; }

signals:
    void openRequested();

private:
    RowButton* button_;
    TextLabel* title_;
};

}  // namespace Parvelle
