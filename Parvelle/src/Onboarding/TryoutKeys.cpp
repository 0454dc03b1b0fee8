/*
 * Translates between Qt's keyboard modifiers, modifier key codes and the text of a shortcut, all
 * through the one kModifiers table that pairs each modifier's name, glyph, TryoutModifiers value
 * and Qt flag. keysOf splits a shortcut's label into key names, the constructor turns each name
 * into a key cap, and requiredModifiers combines the caps that are modifiers into the set the
 * shortcut needs held.
 */
#include "Parvelle/Onboarding/TryoutKeys.h"

namespace Parvelle {

namespace {

// One row of the table: a modifier is recognised in a label by its name followed by "+" or by its
// single glyph.
struct ModifierName {
    const char* name;  // as the shortcut's text writes it, without the "+"
    char16_t glyph;
    TryoutModifiers modifiers;
    Qt::KeyboardModifier qt;
};

const ModifierName kModifiers[] = {
    {"Ctrl", u'\u2318', TryoutModifiers::command, Qt::ControlModifier},
    {"Alt", u'\u2325', TryoutModifiers::option, Qt::AltModifier},
    {"Shift", u'\u21E7', TryoutModifiers::shift, Qt::ShiftModifier},
    {"Meta", u'\u2303', TryoutModifiers::control, Qt::MetaModifier},
};

}  // namespace

// Flags with no row in kModifiers, such as the keypad flag, are dropped; no flags gives an empty
// set.
TryoutModifiers TryoutModifiers::fromQt(Qt::KeyboardModifiers modifiers) {
    TryoutModifiers result;
    for (const auto& m : kModifiers)
        if (modifiers.testFlag(m.qt)) result = result | m.modifiers;
    return result;
}

// Only the modifier keys themselves map to a set; AltGr joins Alt, both Super keys join Meta, and
// any other key gives the empty set.
TryoutModifiers TryoutModifiers::ofKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Control: return command;
        case Qt::Key_Alt:
        case Qt::Key_AltGr: return option;
        case Qt::Key_Shift: return shift;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R: return control;
        default: return {};
    }
}

// A name matches by its exact text or, when one character long, by its glyph; anything else, "K"
// included, is a plain key cap.
TryoutKeyCap TryoutKeyCap::named(const QString& name) {
    for (const auto& m : kModifiers) {
        if (name == QLatin1String(m.name) || (name.size() == 1 && name.at(0) == QChar(m.glyph)))
            return modifier(m.modifiers);
    }
    return key();
}

// Peels modifiers off the front until none matches, then the rest is one key: "Ctrl+Shift+K" gives
// Ctrl, Shift, K, and "Ctrl++" gives Ctrl, "+".
QStringList TryoutShortcut::keysOf(const QString& label) {
    QStringList keys;
    QString rest = label;
    while (!rest.isEmpty()) {
        bool took = false;
        for (const auto& m : kModifiers) {
            const QString prefix = QLatin1String(m.name) + QLatin1Char('+');
            // The size test keeps a prefix from swallowing the whole label: "Ctrl+" alone has
            // nothing after the "+", so it is left to be the final key.
            if (rest.size() > prefix.size() && rest.startsWith(prefix)) {
                keys << QLatin1String(m.name);
                rest = rest.mid(prefix.size());
                took = true;
            } else if (rest.at(0) == QChar(m.glyph)) {
                keys << rest.left(1);
                rest = rest.mid(1);
                took = true;
            }
            if (took) break;
        }
        if (took) continue;
        keys << rest;
        break;
    }
    return keys;
}

TryoutShortcut::TryoutShortcut(const QString& label, std::optional<int> keyCode)
    : label(label), keys(keysOf(label)), keyCode(keyCode) {
    for (const QString& name : keys) caps.push_back(TryoutKeyCap::named(name));
}

TryoutModifiers TryoutShortcut::requiredModifiers() const {
    TryoutModifiers required;
    for (const auto& cap : caps)
        if (cap.kind == TryoutKeyCap::Kind::modifier) required = required | cap.modifiers;
    return required;
}

}  // namespace Parvelle
