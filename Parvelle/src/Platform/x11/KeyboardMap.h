#pragma once
// The keyboard map as the global hotkey needs it: which symbol each key gives
// in each group and level, and the modifiers that choose that level. From it
// come the key a press names (as a shortcut stores it) and the keys and
// modifiers to grab for a shortcut, whatever the layout: Ctrl+Shift+1,
// Ctrl+Alt+Plus on the keypad, Ctrl+@ through AltGr. A shortcut is grabbed on
// exactly the presses that recording would name so.

#include <Qt>
#include <cstdint>
#include <vector>

struct _XDisplay;

namespace Parvelle::X11 {

// One symbol of the map: `keycode` gives `keysym` in `group` at `level` when,
// of the modifiers its key type looks at (`typeModifiers`), exactly
// `modifiers` are held. A level that several modifier sets choose appears once
// per set; level 0 also appears with no modifiers.
struct KeySymbol {
    unsigned keycode = 0;
    int group = 0;
    int level = 0;
    std::uint32_t keysym = 0;
    unsigned modifiers = 0;
    unsigned typeModifiers = 0;
};

// A passive grab: the key and the exact core modifiers held with it.
struct KeyGrab {
    unsigned keycode = 0;
    unsigned modifiers = 0;
    bool operator==(const KeyGrab& other) const { return keycode == other.keycode && modifiers == other.modifiers; }
};

class KeyboardMap {
public:
    // The symbols in order of key, group and level; the modifiers that Num
    // Lock and AltGr (the third level) set, 0 where the map has none.
    KeyboardMap(std::vector<KeySymbol> symbols, unsigned numLock, unsigned level3)
        : m_symbols(std::move(symbols)), m_numLock(numLock), m_level3(level3) {}
    // The server's current map; empty when it cannot be read.
    static KeyboardMap read(_XDisplay* display);

    // The key a press names in a shortcut (`state` is the core state of the
    // press, its group included): the pressed symbol's key, except that a
    // symbol that the chord's own modifiers chose names the key's first symbol
    // (Ctrl+Shift+1 rather than Ctrl+Shift+!, Ctrl+Pause rather than Break).
    // 0 when the symbol names no key.
    int keyOf(unsigned keycode, std::uint32_t keysym, unsigned state) const;

    // The presses that make the shortcut: exactly those that keyOf() names
    // with the shortcut's key while the shortcut's modifiers are held, with
    // Caps Lock and Num Lock on or off, and with AltGr where the key needs it.
    // Empty when no key of this map makes it.
    std::vector<KeyGrab> grabsFor(int key, Qt::KeyboardModifiers modifiers) const;

    const std::vector<KeySymbol>& symbols() const { return m_symbols; }
    unsigned level3() const { return m_level3; }
    // The symbol the key gives in the group with the modifiers held; none for
    // a key the map does not have.
    const KeySymbol* chosen(unsigned keycode, int group, unsigned modifiers) const;

private:
    std::vector<KeySymbol> m_symbols;
    unsigned m_numLock = 0;
    unsigned m_level3 = 0;
};

// The key a keysym names, numbered as Qt numbers keys (a symbol with text
// names its upper-case character); 0 when it names none.
int qtKeyOf(std::uint32_t keysym);

// The core modifier mask of a shortcut's modifiers (Alt is Mod1, Meta Mod4).
unsigned modifierMask(Qt::KeyboardModifiers modifiers);

}  // namespace Parvelle::X11
