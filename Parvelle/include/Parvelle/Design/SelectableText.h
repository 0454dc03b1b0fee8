#pragma once
// A read-only text the user can select and copy exactly as it is: Qt's text
// documents turn no-break spaces into spaces when a selection is copied, so a
// copy here takes the selected range of the original string instead. Wraps
// at word boundaries and is as tall as its lines at the width it is given.

#include <QTextEdit>

#include "Parvelle/Design/Palette.h"

namespace Parvelle {

class SelectableText : public QTextEdit {
    Q_OBJECT
public:
    // color: a palette field, read at each change of scheme.
    SelectableText(const QString& text, const QFont& font, QColor Palette::*color, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    // The original characters of the current selection.
    QString selectedOriginal() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshColors();

    QString text_;
    QColor Palette::*color_;
};

}  // namespace Parvelle
