// The keyboard map behind the global hotkey: which keys and modifiers a
// shortcut is grabbed on (symbols that need Shift or AltGr, the keypad, a
// second layout), which key a press names in a shortcut, and, against the X
// server's own map, that every key a user can press is grabbed where it was
// pressed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeySequence>

#include <algorithm>

#include "Platform/x11/KeyboardMap.h"
#include "QtTestSupport.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon-keysyms.h>

using namespace Parvelle;
using namespace Parvelle::X11;

namespace {

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr unsigned kLevel3 = Mod5Mask;  // AltGr
constexpr unsigned kNumLock = Mod2Mask;

// A few keys of a US keyboard with a Russian second layout, the keypad and
// the German Q key with its AltGr levels, as the X server describes them:
// each key's type looks at some modifiers and chooses a level by them.
KeyboardMap fixture() {
    constexpr unsigned twoLevel = ShiftMask;
    constexpr unsigned alphabetic = ShiftMask | LockMask;
    constexpr unsigned fourLevel = ShiftMask | kLevel3;
    constexpr unsigned keypad = ShiftMask | kNumLock;
    return KeyboardMap(
        {
            {10, 0, 0, XKB_KEY_1, 0, twoLevel},
            {10, 0, 1, XKB_KEY_exclam, ShiftMask, twoLevel},
            {21, 0, 0, XKB_KEY_equal, 0, twoLevel},
            {21, 0, 1, XKB_KEY_plus, ShiftMask, twoLevel},
            {24, 0, 0, XKB_KEY_q, 0, fourLevel},
            {24, 0, 1, XKB_KEY_Q, ShiftMask, fourLevel},
            {24, 0, 2, XKB_KEY_at, kLevel3, fourLevel},
            {24, 0, 3, XKB_KEY_Greek_OMEGA, ShiftMask | kLevel3, fourLevel},
            {38, 0, 0, XKB_KEY_a, 0, alphabetic},
            {38, 0, 1, XKB_KEY_A, ShiftMask, alphabetic},
            {38, 0, 1, XKB_KEY_A, LockMask, alphabetic},
            {55, 0, 0, XKB_KEY_v, 0, alphabetic},
            {55, 0, 1, XKB_KEY_V, ShiftMask, alphabetic},
            {55, 0, 1, XKB_KEY_V, LockMask, alphabetic},
            {55, 1, 0, XKB_KEY_Cyrillic_em, 0, alphabetic},
            {55, 1, 1, XKB_KEY_Cyrillic_EM, ShiftMask, alphabetic},
            {55, 1, 1, XKB_KEY_Cyrillic_EM, LockMask, alphabetic},
            {86, 0, 0, XKB_KEY_KP_Add, 0, 0},
            {87, 0, 0, XKB_KEY_KP_End, 0, keypad},
            {87, 0, 0, XKB_KEY_KP_End, ShiftMask | kNumLock, keypad},
            {87, 0, 1, XKB_KEY_KP_1, ShiftMask, keypad},
            {87, 0, 1, XKB_KEY_KP_1, kNumLock, keypad},
            {107, 0, 0, XKB_KEY_Print, 0, Mod1Mask},
            {107, 0, 1, XKB_KEY_Sys_Req, Mod1Mask, Mod1Mask},
            {127, 0, 0, XKB_KEY_Pause, 0, ControlMask},
            {127, 0, 1, XKB_KEY_Break, ControlMask, ControlMask},
            {148, 0, 0, XKB_KEY_XF86Calculator, 0, 0},
        },
        kNumLock, kLevel3);
}

// The key with the modifiers, and with each lock on.
std::vector<KeyGrab> withLocks(unsigned keycode, unsigned modifiers) {
    return {{keycode, modifiers},
            {keycode, modifiers | LockMask},
            {keycode, modifiers | kNumLock},
            {keycode, modifiers | LockMask | kNumLock}};
}

std::vector<KeyGrab> sorted(std::vector<KeyGrab> grabs) {
    std::sort(grabs.begin(), grabs.end(), [](const KeyGrab& a, const KeyGrab& b) {
        return std::pair(a.keycode, a.modifiers) < std::pair(b.keycode, b.modifiers);
    });
    return grabs;
}

}  // namespace

TEST(KeyboardMap, GrabsExactlyThePressesThatRecordingNamesSo) {
    const unsigned ctrlAlt = ControlMask | Mod1Mask;
    struct Case {
        const char* shortcut;
        std::vector<KeyGrab> grabs;
    };
    const Case cases[] = {
        // Shift+1 gives "!", and is named Ctrl+Shift+1.
        {"Ctrl+Shift+1", withLocks(10, ControlMask | ShiftMask)},
        {"Ctrl+Shift+!", {}},
        // Plus on the keypad (on the main keys it is Shift+=, named so).
        {"Ctrl+Alt++", withLocks(86, ctrlAlt)},
        {"Ctrl+Alt+Shift+=", withLocks(21, ctrlAlt | ShiftMask)},
        // Alt makes Print give Sys_Req, Ctrl makes Pause give Break.
        {"Ctrl+Print", withLocks(107, ControlMask)},
        {"Ctrl+Alt+Print", withLocks(107, ctrlAlt)},
        {"Ctrl+Alt+Pause", withLocks(127, ctrlAlt)},
        {"Ctrl+Alt+V", withLocks(55, ctrlAlt)},
        {"Meta+A", withLocks(38, Mod4Mask)},
        // A letter of the second layout is the same key.
        {"Ctrl+Alt+\u041c", withLocks(55, ctrlAlt)},
        // The digit on the main keys, and on the keypad while Num Lock is on.
        {"Ctrl+Alt+1",
         [&] {
             auto grabs = withLocks(10, ctrlAlt);
             grabs.insert(grabs.end(), {{87, ctrlAlt | kNumLock}, {87, ctrlAlt | kNumLock | LockMask}});
             return grabs;
         }()},
        // Symbols on AltGr levels.
        {"Ctrl+@", withLocks(24, ControlMask | kLevel3)},
        {"Ctrl+Shift+\u03a9", withLocks(24, ControlMask | ShiftMask | kLevel3)},
        {"Ctrl+Alt+Calculator", withLocks(148, ctrlAlt)},
        // Keys this keyboard truly lacks.
        {"Ctrl+Alt+\u00c7", {}},
        {"Ctrl+Alt+F13", {}},
    };
    const KeyboardMap map = fixture();
    for (const Case& c : cases) {
        const QKeySequence sequence = QKeySequence::fromString(QString::fromUtf8(c.shortcut), QKeySequence::PortableText);
        ASSERT_EQ(sequence.count(), 1) << c.shortcut;
        const QKeyCombination chord = sequence[0];
        EXPECT_EQ(sorted(map.grabsFor(chord.key(), chord.keyboardModifiers())), sorted(c.grabs)) << c.shortcut;
    }
}

TEST(KeyboardMap, APressNamesTheKeysFirstSymbolWhereTheChordsOwnModifiersChoseAnother) {
    struct Case {
        unsigned keycode;
        std::uint32_t keysym;
        unsigned state;
        int key;
    };
    const unsigned secondLayout = 1u << 13;
    const Case cases[] = {
        {10, XKB_KEY_exclam, ControlMask | ShiftMask, Qt::Key_1},
        {10, XKB_KEY_exclam, ControlMask | ShiftMask | LockMask | kNumLock, Qt::Key_1},
        {10, XKB_KEY_1, ControlMask, Qt::Key_1},
        {21, XKB_KEY_plus, ControlMask | Mod1Mask | ShiftMask, Qt::Key_Equal},
        {38, XKB_KEY_A, ControlMask | ShiftMask, Qt::Key_A},
        {86, XKB_KEY_KP_Add, ControlMask | Mod1Mask, Qt::Key_Plus},
        // Num Lock, not Shift, chose the keypad digit; with Shift instead it is the End key.
        {87, XKB_KEY_KP_1, ControlMask | kNumLock, Qt::Key_1},
        {87, XKB_KEY_KP_1, ControlMask | ShiftMask, Qt::Key_End},
        // Caps Lock chose the capital: the letter.
        {55, XKB_KEY_V, ControlMask | LockMask, Qt::Key_V},
        // AltGr chose the symbol: it stands, with Shift or without.
        {24, XKB_KEY_at, ControlMask | kLevel3, Qt::Key_At},
        {24, XKB_KEY_Greek_OMEGA, ControlMask | ShiftMask | kLevel3, 0x03a9},
        // The second layout's letter, in the second layout's group.
        {55, XKB_KEY_Cyrillic_EM, ControlMask | ShiftMask | secondLayout, 0x041c},
        {107, XKB_KEY_Print, ControlMask, Qt::Key_Print},
        // Alt makes Print give Sys_Req, Ctrl makes Pause give Break: still the keys' own names.
        {107, XKB_KEY_Sys_Req, ControlMask | Mod1Mask, Qt::Key_Print},
        {127, XKB_KEY_Break, ControlMask | Mod1Mask, Qt::Key_Pause},
    };
    const KeyboardMap map = fixture();
    for (const Case& c : cases) EXPECT_EQ(map.keyOf(c.keycode, c.keysym, c.state), c.key) << c.keycode << " " << c.keysym;
}

TEST(KeyboardMap, KeysymsNameTheKeysQtNamesThem) {
    const std::pair<std::uint32_t, int> cases[] = {
        {XKB_KEY_a, Qt::Key_A},
        {XKB_KEY_exclam, Qt::Key_Exclam},
        {XKB_KEY_plus, Qt::Key_Plus},
        {XKB_KEY_KP_Add, Qt::Key_Plus},
        {XKB_KEY_KP_5, Qt::Key_5},
        {XKB_KEY_KP_Enter, Qt::Key_Enter},
        {XKB_KEY_KP_Home, Qt::Key_Home},
        {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
        {XKB_KEY_F24, Qt::Key_F24},
        {XKB_KEY_Print, Qt::Key_Print},
        {XKB_KEY_Pause, Qt::Key_Pause},
        {XKB_KEY_XF86AudioPlay, Qt::Key_MediaPlay},
        {XKB_KEY_dead_acute, Qt::Key_Dead_Acute},
        {XKB_KEY_dead_greek, Qt::Key_Dead_Greek},
        {XKB_KEY_dead_longsolidusoverlay, Qt::Key_Dead_Longsolidusoverlay},
        {XKB_KEY_ssharp, Qt::Key_ssharp},  // no single upper-case letter
        {XKB_KEY_eacute, Qt::Key_Eacute},
        {XKB_KEY_Cyrillic_em, 0x041c},
        {0x100263a, 0x263a},  // a Unicode keysym
        {XKB_KEY_NoSymbol, 0},
        {XKB_KEY_Break, 0},
    };
    for (const auto& [keysym, key] : cases) EXPECT_EQ(qtKeyOf(keysym), key) << std::hex << keysym;
}

// Against the X server's map (Xvfb's in CI): whatever a user presses with
// Ctrl, to reach any symbol of any key, is grabbed where it was pressed once
// recorded (AltGr counts where it chooses the symbol).
TEST(KeyboardMap, EveryKeyOfTheServersMapIsGrabbedWhereItWasPressed) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const KeyboardMap map = KeyboardMap::read(display);
    XCloseDisplay(display);
    ASSERT_FALSE(map.symbols().empty());

    int checked = 0;
    for (const KeySymbol& s : map.symbols()) {
        const unsigned held = ControlMask | s.modifiers;
        const KeySymbol* pressed = map.chosen(s.keycode, s.group, held);
        ASSERT_NE(pressed, nullptr);
        const int key = map.keyOf(s.keycode, pressed->keysym, held | (static_cast<unsigned>(s.group) << 13));
        if (key == 0) continue;  // a symbol that names no key is never recorded
        const Qt::Key qtKey = static_cast<Qt::Key>(key);
        if (qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt || qtKey == Qt::Key_Meta ||
            qtKey == Qt::Key_Super_L || qtKey == Qt::Key_Super_R || qtKey == Qt::Key_AltGr)
            continue;
        // AltGr held where the key needs none is not grabbed.
        if (held & map.level3()) {
            const unsigned without = held & ~map.level3();
            const KeySymbol* plain = map.chosen(s.keycode, s.group, without);
            if (map.keyOf(s.keycode, plain->keysym, without | (static_cast<unsigned>(s.group) << 13)) == key) continue;
        }
        // The chord as a recorder takes it: the modifiers among Shift, Ctrl, Alt and Meta held.
        Qt::KeyboardModifiers chord = Qt::ControlModifier;
        if (held & ShiftMask) chord |= Qt::ShiftModifier;
        if (held & Mod1Mask) chord |= Qt::AltModifier;
        if (held & Mod4Mask) chord |= Qt::MetaModifier;
        const std::vector<KeyGrab> grabs = map.grabsFor(key, chord);
        const bool found = std::find(grabs.begin(), grabs.end(), KeyGrab{s.keycode, held}) != grabs.end();
        EXPECT_TRUE(found) << "keycode " << s.keycode << " group " << s.group << " modifiers 0x" << std::hex
                           << s.modifiers << " keysym 0x" << pressed->keysym << " names 0x" << key;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}
