#pragma once
// The global keyboard-shortcut component: named shortcuts with a default, the
// user's stored choice, a key-up handler and a description of the current
// shortcut. The app has one name, "cleanSelection" (default Ctrl+Alt+V).

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <Qt>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Parvelle/Platform/GrabRefusal.h"

namespace Parvelle {

struct Shortcut {
    int key = 0;  // a Qt::Key
    Qt::KeyboardModifiers modifiers;

    // "Ctrl+Alt+V"
    QString description() const;
    // The keys one by one, modifiers first in the order of description() (Meta,
    // Ctrl, Alt, Shift), then the key itself: {"Ctrl", "Alt", "V"}.
    QStringList keyNames() const;
    // The positions in keyNames() of the modifiers among `held`.
    std::set<int> heldPositions(Qt::KeyboardModifiers held) const;
    static std::optional<Shortcut> fromDescription(const QString& text);
    bool operator==(const Shortcut& other) const { return key == other.key && modifiers == other.modifiers; }
};

// "another application holds Ctrl+Alt+V": for the log, not for the user.
QString describe(GrabRefusal refusal, const Shortcut& shortcut);

// A system-wide grab of one shortcut that reports each press once, on release.
class HotkeyGrabbing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Nothing when the shortcut is grabbed, else why it could not be.
    virtual std::optional<GrabRefusal> grab(const Shortcut& shortcut) = 0;
    virtual void ungrab() = 0;
    // The key a press names in a shortcut, from the keyboard's own map: the
    // native key code, key symbol and modifier state of the press. Nothing
    // when the map cannot tell (the key Qt reports stands then).
    virtual std::optional<int> pressedKey(quint32 /*keycode*/, quint32 /*keysym*/, quint32 /*state*/) const {
        return std::nullopt;
    }
signals:
    void released();
};

class X11HotkeyGrabber : public HotkeyGrabbing {
    Q_OBJECT
public:
    explicit X11HotkeyGrabber(QObject* parent = nullptr);
    ~X11HotkeyGrabber() override;
    std::optional<GrabRefusal> grab(const Shortcut& shortcut) override;
    void ungrab() override;
    std::optional<int> pressedKey(quint32 keycode, quint32 keysym, quint32 state) const override;

private:
    void pump();
    struct State;
    std::unique_ptr<State> m_state;
};

class FakeHotkeyGrabber : public HotkeyGrabbing {
    Q_OBJECT
public:
    using HotkeyGrabbing::HotkeyGrabbing;
    std::optional<Shortcut> grabbed;
    // Refuses every grab with this reason while set.
    std::optional<GrabRefusal> refuse;
    // Shortcuts that another application holds: their grabs are refused.
    std::vector<Shortcut> heldElsewhere;
    // The key each native key code names (any symbol, any state).
    std::map<quint32, int> keysByCode;
    int grabs = 0;  // every grab asked for, held or refused
    std::optional<GrabRefusal> grab(const Shortcut& shortcut) override;
    void ungrab() override { grabbed.reset(); }
    std::optional<int> pressedKey(quint32 keycode, quint32, quint32) const override {
        const auto it = keysByCode.find(keycode);
        if (it == keysByCode.end()) return std::nullopt;
        return it->second;
    }
    void press() { emit released(); }
};

class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    static const QString cleanSelection;
    static Shortcut defaultShortcut(const QString& name);

    // settings may be null (nothing stored); the grabber is owned.
    GlobalShortcuts(HotkeyGrabbing* grabber, QSettings* settings, QObject* parent = nullptr);

    Shortcut shortcut(const QString& name) const;
    // The key a press names in a shortcut: with Shift, a symbol key's own
    // unshifted symbol (Ctrl+Shift+1, not Ctrl+Shift+!), as the keyboard map says.
    int recordedKey(const QKeyEvent& event) const;
    QString description(const QString& name) const { return shortcut(name).description(); }
    // Makes the user's choice (none: back to the default) the shortcut of the
    // name. While a handler is registered the new shortcut is grabbed first:
    // when that grab is refused nothing is stored, the old shortcut is grabbed
    // again (its refusal() says whether it holds), shortcutRefused is sent and
    // false returned with the reason.
    bool setShortcut(const QString& name, std::optional<Shortcut> shortcut,
                     std::optional<GrabRefusal>* refusal = nullptr);
    // Registers the key-up handler and grabs the shortcut.
    bool onKeyUp(const QString& name, std::function<void()> handler);
    // Why the last grab of the name's shortcut failed; nothing while it holds
    // (or before a handler was registered).
    std::optional<GrabRefusal> refusal(const QString& name) const;

    // Lets go of every grab, so that another copy of the app can take the
    // shortcuts (refusal() stays as it was); the handlers stay registered.
    void releaseGrabs();
    // Grabs the shortcut of every registered name again, as onKeyUp() does.
    void reclaimGrabs();
    // For a copy started by an earlier copy of the app that is quitting, which
    // may hold the keys a moment longer: until `patienceMs` have passed from
    // this call, a grab refused because another client holds the keys is
    // tried again every `intervalMs` and nothing is reported; past that, the
    // refusal is reported as usual. Other refusals are reported at once.
    void awaitEarlierCopy(int patienceMs, int intervalMs = 200);

signals:
    void shortcutChanged(const QString& name);
    // A new shortcut for the name was refused; the old one stays.
    void shortcutRefused(const QString& name, const Parvelle::Shortcut& refused, Parvelle::GrabRefusal refusal);
    // Whether the name's shortcut holds (or why not) changed: see refusal().
    void registrationChanged(const QString& name);

private:
    bool regrab(const QString& name);
    // Grabs the shortcut for the name and records the outcome in refusal().
    std::optional<GrabRefusal> grab(const QString& name, const Shortcut& shortcut);
    // The grab alone, with nothing recorded.
    std::optional<GrabRefusal> attempt(const Shortcut& shortcut);
    void record(const QString& name, const Shortcut& shortcut, std::optional<GrabRefusal> refused);
    void retryWaiting();
    // Sends registrationChanged when refusal() differs from before.
    void announceRegistration(const QString& name, std::optional<GrabRefusal> before);
    static QString settingsKey(const QString& name);

    HotkeyGrabbing* m_grabber;
    QSettings* m_settings;
    std::map<QString, std::function<void()>> m_handlers;
    std::map<QString, GrabRefusal> m_refusals;
    // Names whose keys an earlier copy of the app may still hold, tried again
    // when m_retry fires, until m_earlierCopyGone has passed.
    std::set<QString> m_waiting;
    QTimer m_retry;
    QDeadlineTimer m_earlierCopyGone;  // expired unless awaitEarlierCopy() runs
};

}  // namespace Parvelle
