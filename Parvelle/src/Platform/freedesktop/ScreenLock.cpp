/*
 * Answers whether the screen is locked from two D-Bus sources: logind's LockedHint for this
 * process's session and the screen saver's GetActive. isLocked() never waits. It sends any
 * question not already out and returns what the last replies said, so the first call answers false
 * until replies arrive through the event loop. The logind session path is looked up once by PID
 * and cached.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <functional>
#include <unistd.h>

#include "Parvelle/Platform/SystemState.h"

namespace Parvelle {

namespace {
const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kSaver = QStringLiteral("org.freedesktop.ScreenSaver");
}  // namespace

// What the services said last, and which questions are still out. Replies
// arrive on the thread that asked, through its event loop; a reply that comes
// after the lock is gone finds the state gone with it.
struct ScreenLock::State {
    // Left empty, these become the system and session buses on first use; the second constructor
    // fills them.
    std::optional<QDBusConnection> systemBus;
    std::optional<QDBusConnection> sessionBus;
    // How long each call may take before its reply counts as failed.
    int timeoutMs = 250;
    QObject context;  // ends the reply handlers with the lock

    std::optional<QString> sessionPath;  // logind's object for this session, once known
    // Each asking flag marks a question still out, so a call made meanwhile sends no duplicate.
    bool askingSession = false;
    bool askingHint = false;
    bool askingSaver = false;
    bool lockedHint = false;
    bool saverActive = false;

    QDBusConnection& system() {
        if (!systemBus) systemBus = QDBusConnection::systemBus();
        return *systemBus;
    }
    QDBusConnection& session() {
        if (!sessionBus) sessionBus = QDBusConnection::sessionBus();
        return *sessionBus;
    }

    // Sends a plain method call and hands its reply (or its failure, a
    // timeout included) to `done` later.
    void ask(QDBusConnection& bus, const QDBusMessage& call, std::function<void(const QDBusMessage&)> done) {
        // Parented to context, so a watcher still pending when State is destroyed goes with it.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), &context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context,
                         [watcher, done = std::move(done)] {
                             watcher->deleteLater();
                             // The reply is handed over even on failure; each handler checks
                             // validity itself.
                             done(watcher->reply());
                         });
    }

    void askLogin() {
        // At most one logind question is out at a time; with no system bus, the hint keeps its
        // last value.
        if (askingSession || askingHint || !system().isConnected()) return;
        if (!sessionPath) {
            askingSession = true;
            QDBusMessage call = QDBusMessage::createMethodCall(kLogin, QStringLiteral("/org/freedesktop/login1"),
                                                               QStringLiteral("org.freedesktop.login1.Manager"),
                                                               QStringLiteral("GetSessionByPID"));
            // The process id is sent as an unsigned 32-bit integer.
            call << static_cast<quint32>(::getpid());
            ask(system(), call, [this](const QDBusMessage& reply) {
                askingSession = false;
                const QDBusPendingReply<QDBusObjectPath> path(reply);
                if (path.isValid()) {
                    sessionPath = path.value().path();
                    // With the path known, the hint is asked for at once.
                    askLogin();
                } else {
                    // Without a session the hint reads false, and the next isLocked() looks the
                    // session up again.
                    lockedHint = false;
                }
            });
            return;
        }
        askingHint = true;
        QDBusMessage call = QDBusMessage::createMethodCall(kLogin, *sessionPath,
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("LockedHint");
        ask(system(), call, [this](const QDBusMessage& reply) {
            askingHint = false;
            const QDBusPendingReply<QDBusVariant> hint(reply);
            const QVariant value = hint.isValid() ? hint.value().variant() : QVariant();
            // A failed reply or a non-boolean value counts as not locked.
            lockedHint = value.typeId() == QMetaType::Bool && value.toBool();
        });
    }

    void askSaver() {
        if (askingSaver || !session().isConnected()) return;
        askingSaver = true;
        const QDBusMessage call = QDBusMessage::createMethodCall(kSaver, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                                 kSaver, QStringLiteral("GetActive"));
        ask(session(), call, [this](const QDBusMessage& reply) {
            askingSaver = false;
            const QDBusPendingReply<bool> active(reply);
            // A failed call counts as an inactive screen saver.
            saverActive = active.isValid() && active.value();
        });
    }
};

ScreenLock::ScreenLock() : m_state(std::make_unique<State>()) {}

ScreenLock::ScreenLock(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                       std::chrono::milliseconds timeout)
    : m_state(std::make_unique<State>()) {
    m_state->systemBus = systemBus;
    m_state->sessionBus = sessionBus;
    // Converted to the int milliseconds that asyncCall takes.
    m_state->timeoutMs = static_cast<int>(timeout.count());
}

ScreenLock::~ScreenLock() = default;

bool ScreenLock::isLocked() const {
    m_state->askLogin();
    m_state->askSaver();
    // Either source alone is enough to count as locked.
    return m_state->lockedHint || m_state->saverActive;
}

}  // namespace Parvelle
