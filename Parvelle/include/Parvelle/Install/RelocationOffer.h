#pragma once
// One offer to move the running install folder into ~/Applications: open
// (`offering`), under way (`moving`) or failed (`failed`). The move starts at
// most once; the decline is reported at most once, whether it comes from a
// button or from closing the window.

#include <QObject>
#include <QString>
#include <functional>

namespace Parvelle {

class RelocationOffer : public QObject {
    Q_OBJECT
public:
    enum class State { offering, moving, failed };
    // Starts the move from bundle to destination; calls `failed` if it does not
    // end with the new copy running (it may call it after the offer is gone).
    using Move = std::function<void(const QString& bundle, const QString& destination, std::function<void()> failed)>;

    RelocationOffer(QString bundle, QString destination, std::function<void()> onDecline, Move move,
                    QObject* parent = nullptr);

    State state() const { return m_state; }
    QString bundle() const { return m_bundle; }
    QString destination() const { return m_destination; }
    bool didDecline() const { return m_didDecline; }

    // From `offering` only: `moving`, and the move starts.
    void move();
    // The first call marks the offer declined and calls onDecline; later calls do nothing.
    void decline();

signals:
    void stateChanged(Parvelle::RelocationOffer::State state);
    void didDeclineChanged(bool declined);

private:
    void setState(State state);

    QString m_bundle;
    QString m_destination;
    std::function<void()> m_onDecline;
    Move m_move;
    State m_state = State::offering;
    bool m_didDecline = false;
};

}  // namespace Parvelle
