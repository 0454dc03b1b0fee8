#pragma once
// The shortcut as the try-out draws it: the modifier keys (an option set), one
// key cap per key of the shortcut, the shortcut with its key code, and the
// feedback of a press.
//
// The modifiers keep the names of the shortcut component's key glyphs, mapped
// as Qt maps them on this desktop: command is Ctrl, option is Alt, control is
// Meta (the Super key) and shift is Shift.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <Qt>

namespace Parvelle {

struct TryoutModifiers {
    std::int64_t rawValue = 0;

    static const TryoutModifiers control, option, shift, command;

    // The Qt modifiers held; keypad and group switch are ignored.
    static TryoutModifiers fromQt(Qt::KeyboardModifiers modifiers);
    // The modifier a modifier key stands for (none for any other key).
    static TryoutModifiers ofKey(int qtKey);

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(TryoutModifiers other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr TryoutModifiers operator|(TryoutModifiers other) const { return {rawValue | other.rawValue}; }
    constexpr TryoutModifiers without(TryoutModifiers other) const { return {rawValue & ~other.rawValue}; }
    bool operator==(const TryoutModifiers&) const = default;
};

inline constexpr TryoutModifiers TryoutModifiers::control{1};
inline constexpr TryoutModifiers TryoutModifiers::option{2};
inline constexpr TryoutModifiers TryoutModifiers::shift{4};
inline constexpr TryoutModifiers TryoutModifiers::command{8};

// One key cap of the shortcut: a modifier, or the shortcut's own key.
struct TryoutKeyCap {
    enum class Kind { modifier, key };
    Kind kind = Kind::key;
    TryoutModifiers modifiers;  // modifier caps only

    static TryoutKeyCap modifier(TryoutModifiers modifiers) { return {Kind::modifier, modifiers}; }
    static TryoutKeyCap key() { return {Kind::key, {}}; }
    // A key name of the shortcut's text ("Ctrl", "Alt", "Shift", "Meta") or one
    // of the four modifier glyphs (U+2303, U+2325, U+21E7, U+2318) is a modifier
    // cap; anything else is the key.
    static TryoutKeyCap named(const QString& name);

    bool operator==(const TryoutKeyCap&) const = default;
};

struct TryoutShortcut {
    QString label;                 // as the shortcut component writes it: "Ctrl+Alt+V"
    QStringList keys;              // one name per cap: "Ctrl", "Alt", "V"
    std::vector<TryoutKeyCap> caps;
    std::optional<int> keyCode;    // the Qt key of the shortcut's key; none without a shortcut

    TryoutShortcut() = default;
    TryoutShortcut(const QString& label, std::optional<int> keyCode);

    static TryoutShortcut none() { return {}; }
    // The keys of a label, modifiers first: "Ctrl+Alt+V" gives Ctrl, Alt, V;
    // "Ctrl++" gives Ctrl, +; a glyph label splits at each modifier glyph.
    static QStringList keysOf(const QString& label);

    TryoutModifiers requiredModifiers() const;

    bool operator==(const TryoutShortcut&) const = default;
};

struct HotkeyPressFeedback {
    bool isLit = false;
    std::int64_t count = 0;
    bool isAnimated = true;

    bool operator==(const HotkeyPressFeedback&) const = default;
};

}  // namespace Parvelle
