#include "Parvelle/Platform/GlobalShortcuts.h"

#include <QKeySequence>

namespace Parvelle {

const QString GlobalShortcuts::cleanSelection = QStringLiteral("cleanSelection");

QString Shortcut::description() const {
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))).toString(QKeySequence::PortableText);
}

std::optional<Shortcut> Shortcut::fromDescription(const QString& text) {
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1) return std::nullopt;
    const QKeyCombination combination = sequence[0];
    if (combination.key() == Qt::Key_unknown || combination.key() == 0) return std::nullopt;
    return Shortcut{combination.key(), combination.keyboardModifiers()};
}

bool FakeHotkeyGrabber::grab(const Shortcut& shortcut, QString* error) {
    if (refuse) {
        if (error) *error = QStringLiteral("the shortcut is taken");
        return false;
    }
    grabbed = shortcut;
    return true;
}

Shortcut GlobalShortcuts::defaultShortcut(const QString&) {
    return Shortcut{Qt::Key_V, Qt::ControlModifier | Qt::AltModifier};
}

GlobalShortcuts::GlobalShortcuts(HotkeyGrabbing* grabber, QSettings* settings, QObject* parent)
    : QObject(parent), m_grabber(grabber), m_settings(settings) {
    m_grabber->setParent(this);
    connect(m_grabber, &HotkeyGrabbing::released, this, [this] {
        const auto it = m_handlers.find(cleanSelection);
        if (it != m_handlers.end() && it->second) it->second();
    });
}

QString GlobalShortcuts::settingsKey(const QString& name) { return QStringLiteral("KeyboardShortcuts/") + name; }

Shortcut GlobalShortcuts::shortcut(const QString& name) const {
    if (m_settings) {
        const QVariant stored = m_settings->value(settingsKey(name));
        if (stored.isValid()) {
            if (auto parsed = Shortcut::fromDescription(stored.toString())) return *parsed;
        }
    }
    return defaultShortcut(name);
}

bool GlobalShortcuts::setShortcut(const QString& name, std::optional<Shortcut> choice) {
    if (m_settings) {
        if (choice)
            m_settings->setValue(settingsKey(name), choice->description());
        else
            m_settings->remove(settingsKey(name));
    }
    emit shortcutChanged(name);
    return m_handlers.count(name) ? regrab(name) : true;
}

bool GlobalShortcuts::onKeyUp(const QString& name, std::function<void()> handler) {
    m_handlers[name] = std::move(handler);
    return regrab(name);
}

bool GlobalShortcuts::regrab(const QString& name) {
    m_grabber->ungrab();
    QString error;
    if (m_grabber->grab(shortcut(name), &error)) {
        m_lastError.clear();
        return true;
    }
    m_lastError = error;
    qWarning("global shortcut %s (%s) not registered: %s", qPrintable(name), qPrintable(shortcut(name).description()),
             qPrintable(error));
    return false;
}

}  // namespace Parvelle
