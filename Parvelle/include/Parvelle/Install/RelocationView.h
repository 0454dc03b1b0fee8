#pragma once
// The content of the move window: a heading, two paragraphs and the buttons of
// one relocation offer, following its state. 460 wide, as tall as its text.
// Return presses the default button and Escape "Not now"; nothing can be
// pressed while the move is under way.

#include <QWidget>

#include "Parvelle/Install/RelocationOffer.h"

namespace Parvelle {

class ParvelleButton;
class SymbolView;
class TextLabel;

class RelocationView : public QWidget {
    Q_OBJECT
public:
    explicit RelocationView(RelocationOffer& offer, QWidget* parent = nullptr);

    RelocationOffer& offer() const { return m_offer; }
    // For tests and renders: the parts that change with the state.
    TextLabel* title() const { return m_title; }
    TextLabel* detail() const { return m_detail; }
    SymbolView* symbol() const { return m_symbol; }
    QWidget* buttonRow() const { return m_buttons; }
    ParvelleButton* moveButton() const { return m_move; }
    ParvelleButton* notNowButton() const { return m_notNow; }
    ParvelleButton* closeButton() const { return m_close; }

    // 460 wide; as tall as the text of the current state needs at that width.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sync();

    RelocationOffer& m_offer;
    SymbolView* m_symbol;
    TextLabel* m_title;
    TextLabel* m_detail;
    QWidget* m_buttons;
    ParvelleButton* m_move;
    ParvelleButton* m_notNow;
    ParvelleButton* m_close;
};

}  // namespace Parvelle
