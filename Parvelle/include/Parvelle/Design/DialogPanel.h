#pragma once
// The frame of a small message window (the offer to move, the outcome of an
// update check): the paper background, a fixed width with 20 points of
// padding, and a heading of a symbol beside a rounded bold title. The content
// goes into content() below the heading; the height follows the text.

#include <initializer_list>

#include <QWidget>

#include "Parvelle/Design/TextLabel.h"

class QAbstractButton;
class QVBoxLayout;

namespace Parvelle {

class SymbolView;

class DialogPanel : public QWidget {
    Q_OBJECT
public:
    explicit DialogPanel(int width, QWidget* parent = nullptr);

    void setHeading(const QString& symbolName, ColorRole symbolColor, const QString& title);
    SymbolView* symbol() const { return m_symbol; }
    TextLabel* title() const { return m_title; }
    // Below the heading, 16 points apart.
    QVBoxLayout* content() const { return m_content; }
    // A row of buttons at the leading edge, 8 points apart, added to content().
    void addButtonRow(std::initializer_list<QAbstractButton*> buttons);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_width;
    SymbolView* m_symbol;
    TextLabel* m_title;
    QVBoxLayout* m_content;
};

}  // namespace Parvelle
