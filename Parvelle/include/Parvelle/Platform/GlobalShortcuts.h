#pragma once
// The global keyboard-shortcut component: named shortcuts with a default, the
// user's stored choice, a key-up handler and a description of the current
// shortcut. The app has one name, "cleanSelection" (default Ctrl+Alt+V).

#include <QObject>
#include <QSettings>
#include <QString>
#include <Qt>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Parvelle {

struct Shortcut {
    int key = 0;  // a Qt::Key
    Qt::KeyboardModifiers modifiers;

    // "Ctrl+Alt+V"
    QString description() const;
    static std::optional<Shortcut> fromDescription(const QString& text);
    bool operator==(const Shortcut& other) const { return key == other.key && modifiers == other.modifiers; }
};

// A system-wide grab of one shortcut that reports each press once, on release.
class HotkeyGrabbing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False, with a reason, when the shortcut could not be grabbed (no display,
    // a key the keyboard lacks, or another client holds it).
    virtual bool grab(const Shortcut& shortcut, QString* error) = 0;
    virtual void ungrab() = 0;
signals:
    void released();
};

class X11HotkeyGrabber : public HotkeyGrabbing {
    Q_OBJECT
public:
    explicit X11HotkeyGrabber(QObject* parent = nullptr);
    ~X11HotkeyGrabber() override;
    bool grab(const Shortcut& shortcut, QString* error) override;
    void ungrab() override;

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
    bool refuse = false;
    bool grab(const Shortcut& shortcut, QString* error) override;
    void ungrab() override { grabbed.reset(); }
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
    QString description(const QString& name) const { return shortcut(name).description(); }
    // Stores the user's choice (none: back to the default) and grabs it.
    bool setShortcut(const QString& name, std::optional<Shortcut> shortcut);
    // Registers the key-up handler and grabs the shortcut.
    bool onKeyUp(const QString& name, std::function<void()> handler);
    QString lastError() const { return m_lastError; }

signals:
    void shortcutChanged(const QString& name);

private:
    bool regrab(const QString& name);
    static QString settingsKey(const QString& name);

    HotkeyGrabbing* m_grabber;
    QSettings* m_settings;
    std::map<QString, std::function<void()>> m_handlers;
    QString m_lastError;
};

}  // namespace Parvelle
