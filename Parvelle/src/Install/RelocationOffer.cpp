/*
 * Holds one relocation offer as a small state machine: offering, then moving, then failed if the
 * move reports an error. Declining is tracked separately and happens at most once. The injected
 * move function does the work and is handed a callback that marks the offer failed.
 */
#include "Parvelle/Install/RelocationOffer.h"

#include <QPointer>

namespace Parvelle {

RelocationOffer::RelocationOffer(QString bundle, QString destination, std::function<void()> onDecline, Move move,
                                 QObject* parent)
    : QObject(parent),
      m_bundle(std::move(bundle)),
      m_destination(std::move(destination)),
      m_onDecline(std::move(onDecline)),
      m_move(std::move(move)) {}

void RelocationOffer::setState(State state) {
    // stateChanged is emitted only on a real transition, so RelocationView re-syncs once per
    // change.
    if (state == m_state) return;
    m_state = state;
    emit stateChanged(state);
}

void RelocationOffer::move() {
    // Only an offer in the offering state can start a move, so a second click while moving, or
    // after a failure, does nothing.
    if (m_state != State::offering) return;
    setState(State::moving);
    // The failure callback may run after this offer is destroyed; the guarded pointer makes it a
    // no-op then.
    QPointer<RelocationOffer> weak(this);
    // Without a move function the offer goes straight from moving to failed, emitting both
    // changes.
    if (!m_move) {
        setState(State::failed);
        return;
    }
    m_move(m_bundle, m_destination, [weak] {
        if (weak) weak->setState(State::failed);
    });
}

void RelocationOffer::decline() {
    // Works from any state, including failed, where the close button uses it. onDecline runs only
    // on the first call.
    if (m_didDecline) return;
    m_didDecline = true;
    emit didDeclineChanged(true);
    if (m_onDecline) m_onDecline();
}

}  // namespace Parvelle
