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

QString describe(GrabRefusal refusal, const Shortcut& shortcut) {
    const QString keys = shortcut.description();
    switch (refusal) {
        case GrabRefusal::noDisplay: return QStringLiteral("no X display");
        case GrabRefusal::noKey: return QStringLiteral("the keyboard has no key for %1").arg(keys);
        case GrabRefusal::heldElsewhere: return QStringLiteral("another application holds %1").arg(keys);
        case GrabRefusal::refused: break;
    }
    return QStringLiteral("the X server refused the grab of %1").arg(keys);
}

std::optional<GrabRefusal> FakeHotkeyGrabber::grab(const Shortcut& shortcut) {
    if (refuse) return refuse;
    grabbed = shortcut;
    return std::nullopt;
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

std::optional<GrabRefusal> GlobalShortcuts::refusal(const QString& name) const {
    const auto it = m_refusals.find(name);
    if (it == m_refusals.end()) return std::nullopt;
    return it->second;
}

bool GlobalShortcuts::regrab(const QString& name) {
    m_grabber->ungrab();
    const Shortcut wanted = shortcut(name);
    const std::optional<GrabRefusal> refused = m_grabber->grab(wanted);
    if (refused) {
        m_refusals[name] = *refused;
        qWarning("global shortcut %s (%s) not registered: %s", qPrintable(name), qPrintable(wanted.description()),
                 qPrintable(describe(*refused, wanted)));
    } else {
        m_refusals.erase(name);
    }
    emit registrationChanged(name);
    return !refused;
}

}  // namespace Parvelle
