// The shortcut as key caps and the modifiers the key watch reports.
#include <gtest/gtest.h>

#include "Parvelle/Onboarding/TryoutKeyWatch.h"
#include "Parvelle/Onboarding/TryoutKeys.h"

using namespace Parvelle;

namespace {
// Every label word in the cases maps to one of these caps: Ctrl to the command modifier, Alt to
// option, Shift to shift and Meta to control, while key is the single cap of the non-modifier
// part.
const TryoutKeyCap ctrl = TryoutKeyCap::modifier(TryoutModifiers::command);
const TryoutKeyCap alt = TryoutKeyCap::modifier(TryoutModifiers::option);
const TryoutKeyCap shift = TryoutKeyCap::modifier(TryoutModifiers::shift);
const TryoutKeyCap meta = TryoutKeyCap::modifier(TryoutModifiers::control);
const TryoutKeyCap key = TryoutKeyCap::key();
}  // namespace

TEST(TryoutShortcut, OneCapPerKeyOfTheLabel) {
    struct Case {
        QString label;
        QStringList keys;
        std::vector<TryoutKeyCap> caps;
    };
    // "Ctrl++" shows a trailing plus read as the key rather than a separator; the two glyph labels
    // carry no separator and still split one cap per glyph before the key name; an empty label
    // gives no keys and no caps.
    const Case cases[] = {
        {QStringLiteral("Ctrl+Alt+V"), {"Ctrl", "Alt", "V"}, {ctrl, alt, key}},
        {QStringLiteral("Ctrl+Shift+Meta+F12"), {"Ctrl", "Shift", "Meta", "F12"}, {ctrl, shift, meta, key}},
        {QStringLiteral("Ctrl++"), {"Ctrl", "+"}, {ctrl, key}},
        {QStringLiteral("Alt+Space"), {"Alt", "Space"}, {alt, key}},
        {QStringLiteral("F5"), {"F5"}, {key}},
        {QStringLiteral("\u2325\u2318V"), {"\u2325", "\u2318", "V"}, {alt, ctrl, key}},
        {QStringLiteral("\u2303\u21E7Return"), {"\u2303", "\u21E7", "Return"}, {meta, shift, key}},
        {QString(), {}, {}},
    };
    for (const Case& c : cases) {
        // Qt::Key_V goes in for every label, F5 included, so keys and caps here come from the
        // label text alone; streaming the label names the failing case.
        const TryoutShortcut shortcut(c.label, Qt::Key_V);
        EXPECT_EQ(shortcut.keys, c.keys) << c.label.toStdString();
        EXPECT_EQ(shortcut.caps, c.caps) << c.label.toStdString();
    }
    // The required modifiers are the union of the modifier caps, so a key-only shortcut like F5
    // needs none.
    EXPECT_EQ(TryoutShortcut(QStringLiteral("Ctrl+Alt+V"), Qt::Key_V).requiredModifiers(),
              TryoutModifiers::command | TryoutModifiers::option);
    EXPECT_TRUE(TryoutShortcut(QStringLiteral("F5"), Qt::Key_F5).requiredModifiers().isEmpty());
    // none() is the empty shortcut: no caps and no key code.
    EXPECT_TRUE(TryoutShortcut::none().caps.empty());
    EXPECT_FALSE(TryoutShortcut::none().keyCode.has_value());
}

TEST(TryoutModifiers, FromQtAndAfterAKeyEvent) {
    // Qt's keypad flag is dropped, and Ctrl and Meta cross over to command and control, as in the
    // caps above.
    EXPECT_EQ(TryoutModifiers::fromQt(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier),
              TryoutModifiers::command | TryoutModifiers::option);
    EXPECT_EQ(TryoutModifiers::fromQt(Qt::MetaModifier | Qt::ShiftModifier),
              TryoutModifiers::control | TryoutModifiers::shift);
    struct Case {
        bool press;
        int key;
        Qt::KeyboardModifiers reported;
        TryoutModifiers after;
    };
    const Case cases[] = {
        // X11 reports the state before the event: a modifier's own press adds it...
        {true, Qt::Key_Control, Qt::NoModifier, TryoutModifiers::command},
        {true, Qt::Key_Alt, Qt::ControlModifier, TryoutModifiers::command | TryoutModifiers::option},
        // ...and its release takes it away.
        {false, Qt::Key_Control, Qt::ControlModifier | Qt::AltModifier, TryoutModifiers::option},
        {false, Qt::Key_Super_L, Qt::MetaModifier, {}},
        // Already reported either way: the same result.
        {true, Qt::Key_Shift, Qt::ShiftModifier, TryoutModifiers::shift},
        {false, Qt::Key_Shift, Qt::NoModifier, {}},
        // Any other key: what the event reports.
        {true, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, TryoutModifiers::command | TryoutModifiers::option},
    };
    // Each case calls the static modifiersAfter on its own; the key and press flag streamed out
    // name a failure.
    for (const Case& c : cases)
        EXPECT_EQ(TryoutKeyWatch::modifiersAfter(c.press, c.key, c.reported), c.after) << c.key << " " << c.press;
}
