#pragma once
// While the try-out page shows, the keys delivered to this application reach
// the try-out coordinator, so that the page can light the shortcut's caps as
// they are held: key presses and releases, the modifiers held at the start and
// whenever the app becomes active again, and an end of the held keys when it
// goes to the background (their releases will not arrive then).
//
// Only keys sent to this application's windows are seen. The global
// shortcut's own key goes to the hotkey grab instead, so its press reaches
// the coordinator from the grab (hotkeyDidFire), not from here.

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>

#include "Parvelle/Onboarding/TryoutKeys.h"

namespace Parvelle {

class TryoutCoordinator;

class TryoutKeyWatch : public QObject {
    Q_OBJECT
public:
    // The modifiers held right now; empty: ask the window system.
    using HeldModifiers = std::function<Qt::KeyboardModifiers()>;

    explicit TryoutKeyWatch(HeldModifiers held = {}, QObject* parent = nullptr);
    ~TryoutKeyWatch() override;

    // Hands the shortcut and the held modifiers to the coordinator and, unless
    // already watching, installs the watch. A second start only refreshes.
    void start(TryoutCoordinator& coordinator, const TryoutShortcut& shortcut);
    // Removes the watch and ends the held keys.
    void stop();
    bool isWatching() const { return m_watching; }

    // The modifiers held once a key event has been handled: a modifier key's own
    // press adds its modifier and its release takes it away, whatever the event
    // reports for the moment before it.
    static TryoutModifiers modifiersAfter(bool isPress, int key, Qt::KeyboardModifiers reported);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applicationStateChanged(Qt::ApplicationState state);

    HeldModifiers m_held;
    QPointer<TryoutCoordinator> m_coordinator;
    bool m_watching = false;
    QMetaObject::Connection m_stateConnection;
};

}  // namespace Parvelle
