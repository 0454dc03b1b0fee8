/*
 * Keeps one global keyboard shortcut per name: it is read from QSettings under
 * KeyboardShortcuts/<name>, falls back to Ctrl+Alt+V when nothing parseable is stored, and is
 * handed to a HotkeyGrabbing object that answers with a GrabRefusal when the grab fails. Grabs go
 * through attempt(), which first ungrabs whatever the grabber held. record() keeps the per-name
 * refusal map that refusal() reads and registrationChanged reports on. A heldElsewhere refusal
 * counts as transient while the awaitEarlierCopy() deadline runs: the name waits in m_waiting and
 * the single-shot m_retry timer tries it again.
 */
#include "Parvelle/Platform/GlobalShortcuts.h"

#include <QKeySequence>

#include <algorithm>
#include <utility>

namespace Parvelle {

// The name whose handler the constructor wires to the grabber's released signal.
const QString GlobalShortcuts::cleanSelection = QStringLiteral("cleanSelection");

QString Shortcut::description() const {
    // Formats the chord as Qt portable text; for example, key V with Ctrl and Alt becomes
    // "Ctrl+Alt+V". setShortcut() stores this text and fromDescription() reads it back.
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))).toString(QKeySequence::PortableText);
}

// Splits the chord into one name per part, modifiers first; for example, Ctrl+Alt+V gives ["Ctrl",
// "Alt", "V"].
QStringList Shortcut::keyNames() const {
    QStringList names;
    // The order of description().
    const std::pair<Qt::KeyboardModifier, QString> order[] = {
        {Qt::MetaModifier, QStringLiteral("Meta")},
        {Qt::ControlModifier, QStringLiteral("Ctrl")},
        {Qt::AltModifier, QStringLiteral("Alt")},
        {Qt::ShiftModifier, QStringLiteral("Shift")},
    };
    for (const auto& [modifier, name] : order)
        if (modifiers & modifier) names << name;
    names << QKeySequence(key).toString(QKeySequence::PortableText);
    return names;
}

// Gives indexes into keyNames() for the shortcut's modifiers that are in held. Only the shortcut's
// own modifiers advance position, so for Ctrl+Alt+V with Alt and Shift held the result is {1}: Alt
// is the second name and Shift is not in the chord.
std::set<int> Shortcut::heldPositions(Qt::KeyboardModifiers held) const {
    std::set<int> positions;
    int position = 0;
    for (Qt::KeyboardModifier modifier : {Qt::MetaModifier, Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier}) {
        if (!(modifiers & modifier)) continue;
        if (held & modifier) positions.insert(position);
        ++position;
    }
    return positions;
}

// Text that is not exactly one chord, such as "Ctrl+A, Ctrl+B", or whose key is unknown or zero
// gives nullopt.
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
        // Falls through so that refused, and any value outside the listed cases, get the generic
        // message below.
        case GrabRefusal::refused: break;
    }
    return QStringLiteral("the X server refused the grab of %1").arg(keys);
}

// Counts every call. It answers with the forced refusal when one is set, then refuses shortcuts
// listed in heldElsewhere, and otherwise remembers the shortcut as grabbed.
std::optional<GrabRefusal> FakeHotkeyGrabber::grab(const Shortcut& shortcut) {
    ++grabs;
    if (refuse) return refuse;
    if (std::find(heldElsewhere.begin(), heldElsewhere.end(), shortcut) != heldElsewhere.end())
        return GrabRefusal::heldElsewhere;
    grabbed = shortcut;
    return std::nullopt;
}

// The name is ignored: every name gets Ctrl+Alt+V.
Shortcut GlobalShortcuts::defaultShortcut(const QString&) {
    return Shortcut{Qt::Key_V, Qt::ControlModifier | Qt::AltModifier};
}

GlobalShortcuts::GlobalShortcuts(HotkeyGrabbing* grabber, QSettings* settings, QObject* parent)
    : QObject(parent), m_grabber(grabber), m_settings(settings) {
    // As a child, the grabber is destroyed with this object.
    m_grabber->setParent(this);
    // A release runs only the cleanSelection handler, and only when one is registered and
    // non-empty.
    connect(m_grabber, &HotkeyGrabbing::released, this, [this] {
        const auto it = m_handlers.find(cleanSelection);
        if (it != m_handlers.end() && it->second) it->second();
    });
    // Started from regrab() while a name waits; awaitEarlierCopy() sets the interval.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &GlobalShortcuts::retryWaiting);
}

QString GlobalShortcuts::settingsKey(const QString& name) { return QStringLiteral("KeyboardShortcuts/") + name; }

Shortcut GlobalShortcuts::shortcut(const QString& name) const {
    if (m_settings) {
        const QVariant stored = m_settings->value(settingsKey(name));
        if (stored.isValid()) {
            // A stored value that does not parse is ignored rather than reported, so the default
            // applies until a valid one is written.
            if (auto parsed = Shortcut::fromDescription(stored.toString())) return *parsed;
        }
    }
    return defaultShortcut(name);
}

// The grabber maps the event's native scan code, virtual key and modifiers to a key; when it has
// no answer, the key Qt reported is used.
int GlobalShortcuts::recordedKey(const QKeyEvent& event) const {
    return m_grabber->pressedKey(event.nativeScanCode(), event.nativeVirtualKey(), event.nativeModifiers())
        .value_or(event.key());
}

// Changes the grab first and the settings only once the grab succeeded, so a refused shortcut is
// never stored.
bool GlobalShortcuts::setShortcut(const QString& name, std::optional<Shortcut> choice,
                                  std::optional<GrabRefusal>* refusalOut) {
    const Shortcut previous = shortcut(name);
    const Shortcut next = choice ? *choice : defaultShortcut(name);
    if (refusalOut) refusalOut->reset();
    // Only names with a handler hold a grab. The grab is skipped when the shortcut is unchanged
    // and registered, but redone when it is unchanged and refused, which gives a refused name a
    // fresh try.
    if (m_handlers.count(name) && !(next == previous && !refusal(name))) {
        // Taken before both grabs, so the announcement compares against the state the caller last
        // saw.
        const std::optional<GrabRefusal> before = refusal(name);
        if (const auto refused = grab(name, next)) {
            // The old shortcut stays the name's shortcut: hold it again.
            grab(name, previous);
            announceRegistration(name, before);
            if (refusalOut) *refusalOut = refused;
            emit shortcutRefused(name, next, *refused);
            return false;
        }
        announceRegistration(name, before);
    }
    if (m_settings) {
        // An explicit choice is stored even when it equals the default; nullopt removes the key so
        // shortcut() falls back to the default again.
        if (choice)
            m_settings->setValue(settingsKey(name), choice->description());
        else
            m_settings->remove(settingsKey(name));
    }
    // Resetting a stored Ctrl+Alt+V to the default Ctrl+Alt+V rewrites settings but emits nothing,
    // since the effective shortcut is unchanged.
    if (!(next == previous)) emit shortcutChanged(name);
    return true;
}

// Replaces any earlier handler for the name. The result is false both for a refusal and for a wait
// on an earlier copy.
bool GlobalShortcuts::onKeyUp(const QString& name, std::function<void()> handler) {
    m_handlers[name] = std::move(handler);
    return regrab(name);
}

std::optional<GrabRefusal> GlobalShortcuts::refusal(const QString& name) const {
    const auto it = m_refusals.find(name);
    if (it == m_refusals.end()) return std::nullopt;
    return it->second;
}

// Waiting names and the timer are cleared first, so no pending retry grabs again after the
// release.
void GlobalShortcuts::releaseGrabs() {
    m_waiting.clear();
    m_retry.stop();
    m_grabber->ungrab();
}

void GlobalShortcuts::reclaimGrabs() {
    for (const auto& handler : m_handlers) regrab(handler.first);
}

// Opens a patienceMs window in which a heldElsewhere refusal is taken as an earlier copy still
// exiting; retries are spaced intervalMs apart.
void GlobalShortcuts::awaitEarlierCopy(int patienceMs, int intervalMs) {
    m_earlierCopyGone.setRemainingTime(patienceMs);
    m_retry.setInterval(intervalMs);
}

// A heldElsewhere refusal inside the awaitEarlierCopy() window is neither recorded nor announced:
// the name waits and false is returned. Any other outcome is recorded, announced if the refusal
// state changed, and returned.
bool GlobalShortcuts::regrab(const QString& name) {
    const std::optional<GrabRefusal> before = refusal(name);
    const Shortcut wanted = shortcut(name);
    m_waiting.erase(name);
    const std::optional<GrabRefusal> refused = attempt(wanted);
    if (refused == GrabRefusal::heldElsewhere && !m_earlierCopyGone.hasExpired()) {
        // Most likely the earlier copy on its way out: nothing is said yet.
        m_waiting.insert(name);
        m_retry.start();
        return false;
    }
    record(name, wanted, refused);
    announceRegistration(name, before);
    return !refused;
}

void GlobalShortcuts::retryWaiting() {
    // The set is taken out before looping, so regrab() can queue names again for the next round
    // without touching the set being iterated.
    const std::set<QString> waiting = std::exchange(m_waiting, {});
    for (const QString& name : waiting) regrab(name);
}

// Signals only a change of refusal state, such as from heldElsewhere to registered; the same
// refusal twice stays silent.
void GlobalShortcuts::announceRegistration(const QString& name, std::optional<GrabRefusal> before) {
    if (refusal(name) != before) emit registrationChanged(name);
}

std::optional<GrabRefusal> GlobalShortcuts::grab(const QString& name, const Shortcut& wanted) {
    // This grab decides: a wait for an earlier copy ends with it.
    m_waiting.erase(name);
    // Unlike regrab(), a heldElsewhere refusal is recorded at once, whatever the
    // awaitEarlierCopy() window says.
    const std::optional<GrabRefusal> refused = attempt(wanted);
    record(name, wanted, refused);
    return refused;
}

std::optional<GrabRefusal> GlobalShortcuts::attempt(const Shortcut& wanted) {
    m_grabber->ungrab();
    return m_grabber->grab(wanted);
}

// A refusal is stored and logged with the shortcut and its reason; success clears any earlier
// refusal for the name.
void GlobalShortcuts::record(const QString& name, const Shortcut& wanted, std::optional<GrabRefusal> refused) {
    if (refused) {
        m_refusals[name] = *refused;
        qWarning("global shortcut %s (%s) not registered: %s", qPrintable(name), qPrintable(wanted.description()),
                 qPrintable(describe(*refused, wanted)));
    } else {
        m_refusals.erase(name);
    }
}

}  // namespace Parvelle
