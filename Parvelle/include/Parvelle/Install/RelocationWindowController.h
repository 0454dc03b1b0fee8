#pragma once
// Owns the move window. The window is built when the offer is first presented
// and dropped when it closes; closing it, by any means, declines an offer that
// was not declined yet, exactly once. Closing it while the move runs is no
// decline: the move goes on, and when it fails the window comes back to say
// so (a move that succeeds ends this copy).

#include <QObject>
#include <QPointer>
#include <functional>

#include "Parvelle/Install/RelocationOffer.h"

namespace Parvelle {

class RelocationView;

class RelocationWindowController : public QObject {
    Q_OBJECT
public:
    // move: what an offer runs when the user accepts (see RelocationOffer::Move).
    explicit RelocationWindowController(RelocationOffer::Move move, QObject* parent = nullptr);
    ~RelocationWindowController() override;

    // Shows the offer to move bundle to destination; when the window is already
    // open it is only brought to the front, and while a move whose window was
    // closed still runs, its window comes back (the arguments are not used
    // either way). The decline callback runs first, then the window closes.
    void present(const QString& bundle, const QString& destination, std::function<void()> onDecline);

    RelocationView* window() const;
    RelocationOffer* offer() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showWindow();
    void windowWillClose();

    RelocationOffer::Move m_move;
    QPointer<RelocationView> m_window;
    QPointer<RelocationOffer> m_offer;
};

}  // namespace Parvelle
