/*
 * Defines the light and dark palettes as function-local statics built from packed RGB values. It
 * also maps roles onto a given Palette: tones for clean actions, resume-row and selection colours,
 * and an accent per habit severity. DynamicColor holds a light and dark pair and picks one by
 * scheme, taking the current scheme from SystemAppearance. Role functions take a Palette so each
 * caller passes the one for its widget.
 */
#include "Parvelle/Design/Palette.h"

#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {

// Unpacks 0xRRGGBB into opaque channels, ignoring the top byte.
QColor hex(std::uint32_t rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QColor withOpacity(QColor color, double opacity) {
    // The colour is taken by value, so the caller's palette entry is left unchanged.
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

DynamicColor pinned(const char* name, std::uint32_t light, std::uint32_t dark) {
    return DynamicColor{QString::fromLatin1(name), hex(light), hex(dark)};
}

}  // namespace

const Palette& Palette::light() {
    // Built once on first use. The values fill the Palette members in declaration order.
    static const Palette p{
        hex(0xFBF7EE), hex(0xF3ECDD), hex(0xFFFFFF), hex(0x17211B), hex(0x55635A), hex(0x636E66), hex(0xE4DBC8),
        hex(0xD3C7AE), hex(0x9B8454), hex(0x0E7A46), hex(0x0A5E36), hex(0xFFFFFF), hex(0xDEF0E5), hex(0x0A5E36),
        hex(0xB5730A), hex(0xFBE6B8), hex(0x784D05), hex(0xA93A22), hex(0xF7E1DA), hex(0x0E7A46),
    };
    return p;
}

const Palette& Palette::dark() {
    static const Palette p{
        hex(0x121611), hex(0x2A3128), hex(0x191E18), hex(0xECF1E8), hex(0xA6B3A7), hex(0x909E92), hex(0x2B3228),
        hex(0x3C463A), hex(0x5E6E5B), hex(0x47C98A), hex(0x6ADCA3), hex(0x081B10), hex(0x16301F), hex(0x8CE3B6),
        hex(0xE4B961), hex(0x3A2D10), hex(0xF4D492), hex(0xE88A70), hex(0x3A211A), hex(0x7BE3AF),
    };
    return p;
}

const Palette& Palette::of(ColorScheme scheme) { return scheme == ColorScheme::dark ? dark() : light(); }

QColor DynamicColor::resolve(std::optional<ColorScheme> scheme) const {
    // A scheme of nullopt, or anything other than dark, resolves to light.
    return scheme == ColorScheme::dark ? dark : light;
}

QColor DynamicColor::current() const { return resolve(SystemAppearance::instance().colorScheme()); }

const DynamicColor& Tokens::Tile::kept() {
    // These are fixed light and dark values rather than ones read from a Palette.
    static const DynamicColor c = pinned("parvelle.primary", 0x0E7A46, 0x47C98A);
    return c;
}

const DynamicColor& Tokens::Notice::ink() {
    static const DynamicColor c = pinned("parvelle.ink2", 0x55635A, 0xA6B3A7);
    return c;
}

QColor Tones::fill(Tone tone, const Palette& p) {
    switch (tone) {
    case Tone::changed: return p.amberSoft;
    case Tone::kept: return p.primarySoft;
    case Tone::untouched: return p.paper2;
    }
    // Reached only with a value outside the enum, which falls back to the untouched look.
    return p.paper2;
}

QColor Tones::ink(Tone tone, const Palette& p) {
    switch (tone) {
    case Tone::changed: return p.amberInk;
    case Tone::kept: return p.primaryInk;
    case Tone::untouched: return p.ink2;
    }
    return p.ink2;
}

QColor Tones::border(Tone tone, const Palette& p) {
    switch (tone) {
    // Borders are the accent at reduced opacity: 0.4 for changed and 0.35 for kept.
    case Tone::changed: return withOpacity(p.amber, 0.4);
    case Tone::kept: return withOpacity(p.primary, 0.35);
    case Tone::untouched: return p.line2;
    }
    return p.line2;
}

Tone Tones::of(CleanAction action) {
    switch (action) {
    case CleanAction::removed:
    // Both removal and replacement count as a change.
    case CleanAction::replaced: return Tone::changed;
    case CleanAction::keptLoadBearing: return Tone::kept;
    case CleanAction::foundNotTargeted: return Tone::untouched;
    }
    return Tone::untouched;
}

QColor ResumeRow::fill(const Palette& p) { return p.card; }
QColor ResumeRow::border(const Palette& p) { return p.controlBorder; }
QColor ResumeRow::accent(const Palette& p) { return p.primary; }
QColor ResumeRow::ink(const Palette& p) { return p.ink; }

QColor Selection::fill(const Palette& p) { return p.primary; }
QColor Selection::ink(const Palette& p) { return p.onPrimary; }

QColor accent(HabitSeverity severity, const Palette& p) {
    switch (severity) {
    case HabitSeverity::high: return p.clay;
    case HabitSeverity::medium: return p.amberInk;
    case HabitSeverity::low: return p.ink3;
    }
    return p.ink3;
}

}  // namespace Parvelle
