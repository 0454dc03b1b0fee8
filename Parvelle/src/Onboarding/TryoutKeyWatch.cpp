/*
 * Watches key events across the application and feeds them to a TryoutCoordinator. start passes
 * the shortcut and the modifiers held right now, then installs an application-wide event filter
 * and follows application state; stop removes both and tells the coordinator the watch ended. The
 * held-modifier query defaults to QGuiApplication::queryKeyboardModifiers and can be replaced
 * through the constructor.
 */
#include "Parvelle/Onboarding/TryoutKeyWatch.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "Parvelle/Onboarding/TryoutCoordinator.h"

namespace Parvelle {

TryoutKeyWatch::TryoutKeyWatch(HeldModifiers held, QObject* parent)
    : QObject(parent), m_held(held ? std::move(held) : HeldModifiers(&QGuiApplication::queryKeyboardModifiers)) {}

TryoutKeyWatch::~TryoutKeyWatch() { stop(); }

TryoutModifiers TryoutKeyWatch::modifiersAfter(bool isPress, int key, Qt::KeyboardModifiers reported) {
    const TryoutModifiers reportedNow = TryoutModifiers::fromQt(reported);
    const TryoutModifiers own = TryoutModifiers::ofKey(key);
    // A non-modifier key keeps the reported set as is; a modifier key's own bit is forced in on
    // press and out on release, whatever was reported.
    if (own.isEmpty()) return reportedNow;
    return isPress ? reportedNow | own : reportedNow.without(own);
}

void TryoutKeyWatch::start(TryoutCoordinator& coordinator, const TryoutShortcut& shortcut) {
    m_coordinator = &coordinator;
    coordinator.shortcutDidChange(shortcut);
    coordinator.modifiersDidChange(TryoutModifiers::fromQt(m_held()));
    // A repeat start refreshes the coordinator but installs the filter and connection only once.
    if (m_watching) return;
    m_watching = true;
    qApp->installEventFilter(this);
    m_stateConnection = connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                &TryoutKeyWatch::applicationStateChanged);
}

void TryoutKeyWatch::stop() {
    if (m_watching) {
        qApp->removeEventFilter(this);
        disconnect(m_stateConnection);
        m_watching = false;
    }
    // The coordinator is told even when no watch ran, which also happens from the destructor, so
    // held keys always clear.
    if (m_coordinator) m_coordinator->keyWatchDidEnd();
}

void TryoutKeyWatch::applicationStateChanged(Qt::ApplicationState state) {
    if (!m_coordinator) return;
    // On becoming active the modifiers are read again, since changes while inactive went unseen;
    // any other state clears held keys.
    if (state == Qt::ApplicationActive)
        m_coordinator->modifiersDidChange(TryoutModifiers::fromQt(m_held()));
    else
        m_coordinator->keyWatchDidEnd();
}

bool TryoutKeyWatch::eventFilter(QObject* watched, QEvent* event) {
    // Each key event reaches the application's filter once, for its window;
    // the filter never keeps a key from its target.
    if (!m_coordinator || !watched->isWindowType()) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeats are skipped so holding the key reports a single press.
    if (key->isAutoRepeat()) return false;
    const bool isPress = type == QEvent::KeyPress;
    const TryoutModifiers held = modifiersAfter(isPress, key->key(), key->modifiers());
    if (isPress)
        m_coordinator->keyDidGoDown(key->key(), held);
    else
        m_coordinator->keyDidGoUp(key->key(), held);
    // Events always pass on to their target.
    return false;
}

}  // namespace Parvelle
