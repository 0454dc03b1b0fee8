#pragma once
// The fixed visual vocabulary: twenty colours in a light and a dark variant,
// numeric tokens, tones, the resume row and the severity accents.

#include <cstdint>
#include <optional>

#include <QColor>
#include <QString>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Cleaning/ProseHabits.h"

namespace Parvelle {

enum class ColorScheme { light, dark };

struct Palette {
    QColor paper, paper2, card, ink, ink2, ink3, line, line2, controlBorder, primary, primaryHover, onPrimary,
        primarySoft, primaryInk, amber, amberSoft, amberInk, clay, claySoft, focus;

    static const Palette& light();
    static const Palette& dark();
    // dark for the dark scheme, light otherwise.
    static const Palette& of(ColorScheme scheme);

    bool operator==(const Palette&) const = default;
};

// A colour that follows the scheme of whatever draws it, rather than a palette
// handed down the widget tree (notice cards in stand-alone windows use these).
struct DynamicColor {
    QString name;
    QColor light;
    QColor dark;

    // The dark value for the dark scheme; the light one for light or no scheme at all.
    QColor resolve(std::optional<ColorScheme> scheme) const;
    // Resolved against the desktop's current scheme.
    QColor current() const;
};

namespace Tokens {
inline constexpr double s1 = 4, s2 = 8, s3 = 12, s4 = 16, s5 = 20, s6 = 24;
inline constexpr double tMicro = 10.5, tEyebrow = 10.5, tSmall = 11.5, tBody = 13, tHeading = 15, tLead = 16.5,
                        tNumber = 28;
inline constexpr double rSm = 8, rMd = 14, rLg = 22, corner = 8;
inline constexpr double motion = 0.15, motionReveal = 0.2;
inline constexpr double popoverWidth = 400, contentSpacing = 12, sectionSpacing = 16, popoverText = 368;
inline constexpr double habitValueColumn = 62, habitLabelColumn = 282, habitBucketColumn = 78;
inline constexpr double batchWidth = 620, batchHeight = 640, batchMinHeight = 420, batchText = 580;
inline constexpr double voiceWidth = 760, voiceHeight = 620, voiceMinHeight = 460, voiceScroller = 16,
                        voiceText = 704, voicePicker = 520, voiceUserPicker = 260, voiceSenderPicker = 380,
                        voicePasteHeight = 160;
inline constexpr double settingsWidth = 520, settingsHeight = 460, settingsText = 459;
inline constexpr double relocationWidth = 460, relocationText = 420;
inline constexpr double noticeWidth = 300, noticeCorner = 14, noticeInset = 14, noticeGlyph = 15,
                        noticeGlyphGap = 10, noticeText = 247;
inline constexpr double onboardingWidth = 660, onboardingHeight = 690, onboardingRailWidth = 196,
                        permissionPanelText = 177.5, onboardingScreenText = 415, onboardingSetupCaption = 391,
                        onboardingStatusText = 369, onboardingPrimaryLabel = 88;

namespace Tile {
const DynamicColor& kept();  // "parvelle.primary"
}
namespace Notice {
const DynamicColor& ink();  // "parvelle.ink2"
}
}  // namespace Tokens

enum class Tone { changed, kept, untouched };

namespace Tones {
QColor fill(Tone tone, const Palette& palette);
QColor ink(Tone tone, const Palette& palette);
QColor border(Tone tone, const Palette& palette);
Tone of(CleanAction action);
}  // namespace Tones

namespace ResumeRow {
inline constexpr double rule = 3;
QColor fill(const Palette& palette);
QColor border(const Palette& palette);
QColor accent(const Palette& palette);
QColor ink(const Palette& palette);
}  // namespace ResumeRow

// Selected text: the text in onPrimary on a primary fill, which stands out
// from every surface text sits on (card, paper, paper2) in both schemes.
namespace Selection {
QColor fill(const Palette& palette);
QColor ink(const Palette& palette);
}  // namespace Selection

// The accent colour of a prose-habit severity.
QColor accent(HabitSeverity severity, const Palette& palette);

}  // namespace Parvelle
