#pragma once
// The content of the move window: a heading, two paragraphs and the buttons of
// one relocation offer, following its state. 460 wide, as tall as its text.
// Return presses the default button and Escape "Not now"; nothing can be
// pressed while the move is under way.

#include "Parvelle/Design/DialogPanel.h"

#include "Parvelle/Install/RelocationOffer.h"

namespace Parvelle {

class ParvelleButton;
class TextLabel;

class RelocationView : public DialogPanel {
    Q_OBJECT
public:
    explicit RelocationView(RelocationOffer& offer, QWidget* parent = nullptr);

    RelocationOffer& offer() const { return m_offer; }
    // For tests and renders: the parts that change with the state.
    TextLabel* detail() const { return m_detail; }
    QWidget* buttonRow() const { return m_buttons; }
    ParvelleButton* moveButton() const { return m_move; }
    ParvelleButton* notNowButton() const { return m_notNow; }
    ParvelleButton* closeButton() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sync();

    RelocationOffer& m_offer;
    TextLabel* m_detail;
    QWidget* m_buttons;
    ParvelleButton* m_move;
    ParvelleButton* m_notNow;
    ParvelleButton* m_close;
};

}  // namespace Parvelle
