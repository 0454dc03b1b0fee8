// The clean-options panel: presets and single switches change the options
// exactly as intended, NFC held on while NFKC is on, the level shown for each
// preset and for custom options, and "Reset to Standard".
#include <QAbstractButton>
#include <memory>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QGlyphRun>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Copy/CleanOptionCopy.h"
#include "Parvelle/Design/SegmentedPicker.h"
#include "Parvelle/Design/SelectableText.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/MenuBar/CleanOptionsPanel.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Support/RawEnum.h"
#include "Parvelle/Design/Theme.h"
#include "QtTestSupport.h"
#include "RenderSupport.h"

using namespace Parvelle;

namespace {

// Clicks the segment of the level picker that bears the title.
void choose(CleanOptionsPanel& panel, const QString& title) {
    const QRect segment = panel.segmentRect(title);
    ASSERT_FALSE(segment.isEmpty()) << title.toStdString();
    QTest::mouseClick(panel.picker(), Qt::LeftButton, {}, segment.center());
}

}  // namespace

TEST(CleanLevel, PresetsAndCustom) {
    EXPECT_EQ(CleanLevel::of(CleanOptions::none()), CleanLevel::of(CleanPreset::standard));
    EXPECT_EQ(CleanLevel::of(CleanOptions::max()), CleanLevel::of(CleanPreset::maximum));
    CleanOptions nfcOnly;
    nfcOnly.nfc = true;
    EXPECT_TRUE(CleanLevel::of(nfcOnly).isCustom());
    CleanOptions everything = CleanOptions::max();
    everything.nfc = true;  // turned on before NFKC was
    EXPECT_TRUE(CleanLevel::of(everything).isCustom());
    EXPECT_EQ(fromRaw<CleanPreset>("standard"), CleanPreset::standard);
    EXPECT_EQ(fromRaw<CleanPreset>("maximum"), CleanPreset::maximum);
    EXPECT_FALSE(fromRaw<CleanPreset>("custom").has_value());
}

TEST(NFCLock, FollowsNFKC) {
    CleanOptions options;
    EXPECT_FALSE(NFCLock::isLocked(options));
    EXPECT_FALSE(NFCLock::caption(options).has_value());
    NFCLock::apply(true, options);
    EXPECT_TRUE(options.nfc);
    options.nfkc = true;
    EXPECT_TRUE(NFCLock::isLocked(options));
    EXPECT_EQ(NFCLock::caption(options), std::optional<QString>(QStringLiteral("Included in compatibility normalisation (NFKC)")));
    NFCLock::apply(false, options);  // ignored while NFKC is on
    EXPECT_TRUE(options.nfc);
    CleanOptions maxed = CleanOptions::max();
    EXPECT_TRUE(NFCLock::displayedValue(maxed));
    NFCLock::apply(true, maxed);
    EXPECT_FALSE(maxed.nfc);
}

TEST(CleanOptionsEdit, EverySwitchChangesOnlyItsOwnField) {
    for (const auto& [key, name] : RawEnumTable<CleanOptionKey>::cases) {
        CleanOptions expected;
        expected[key] = true;
        EXPECT_EQ(CleanOptionsEdit::setSwitch(CleanOptions::none(), key, true), expected) << name;
        EXPECT_EQ(CleanOptionsEdit::setSwitch(expected, key, false), CleanOptions::none()) << name;
    }
    // Custom changes nothing; a preset replaces all thirteen.
    CleanOptions some;
    some.punct = true;
    EXPECT_EQ(CleanOptionsEdit::choosePreset(some, std::nullopt), some);
    EXPECT_EQ(CleanOptionsEdit::choosePreset(some, CleanPreset::maximum), CleanOptions::max());
    EXPECT_EQ(CleanOptionsEdit::choosePreset(some, CleanPreset::standard), CleanOptions::none());
}

TEST(CleanOptionsPanel, PresetsSwitchesAndTheLock) {
    ParvelleTest::app();
    CleanOptionsPanel panel;
    QSignalSpy edited(&panel, &CleanOptionsPanel::optionsEdited);
    auto last = [&] { return edited.last()[0].value<CleanOptions>(); };

    // All off: Standard, no Custom segment, reset disabled.
    EXPECT_EQ(panel.segmentTitles(), (QStringList{"Standard", "Maximum"}));
    EXPECT_EQ(panel.selectedSegment(), QStringLiteral("Standard"));
    EXPECT_EQ(panel.levelText(), QStringLiteral("Standard"));
    EXPECT_FALSE(panel.resetButton()->isEnabled());

    // Maximum: every switch on but nfc; NFC shows on, locked, with the caption.
    choose(panel, QStringLiteral("Maximum"));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(last(), CleanOptions::max());
    EXPECT_FALSE(last().nfc);
    EXPECT_EQ(panel.levelText(), QStringLiteral("Maximum"));
    EXPECT_EQ(panel.selectedSegment(), QStringLiteral("Maximum"));
    EXPECT_TRUE(panel.toggle(CleanOptionKey::nfc)->isChecked());
    EXPECT_FALSE(panel.toggle(CleanOptionKey::nfc)->isEnabled());
    ASSERT_NE(panel.lockCaption(CleanOptionKey::nfc), nullptr);
    EXPECT_EQ(panel.lockCaption(CleanOptionKey::nfc)->text(), AppStrings::Advanced::nfcIncluded);

    // One switch off: Custom appears and is selected.
    panel.toggle(CleanOptionKey::punct)->click();
    CleanOptions expected = CleanOptions::max();
    expected.punct = false;
    EXPECT_EQ(last(), expected);
    EXPECT_EQ(panel.segmentTitles(), (QStringList{"Standard", "Maximum", "Custom"}));
    EXPECT_EQ(panel.selectedSegment(), QStringLiteral("Custom"));
    EXPECT_EQ(panel.levelText(), QStringLiteral("Custom"));
    // Choosing Custom changes nothing.
    const int before = edited.count();
    choose(panel, QStringLiteral("Custom"));
    EXPECT_EQ(edited.count(), before);
    EXPECT_EQ(panel.options(), expected);

    // NFKC off shows the stored nfc again (off after Maximum).
    panel.toggle(CleanOptionKey::nfkc)->click();
    EXPECT_FALSE(last().nfkc);
    EXPECT_FALSE(last().nfc);
    EXPECT_FALSE(panel.toggle(CleanOptionKey::nfc)->isChecked());
    EXPECT_TRUE(panel.toggle(CleanOptionKey::nfc)->isEnabled());
    EXPECT_EQ(panel.lockCaption(CleanOptionKey::nfc), nullptr);

    // Turning NFC on, then NFKC on, hides the stored nfc behind the lock; Reset clears both.
    panel.toggle(CleanOptionKey::nfc)->click();
    EXPECT_TRUE(last().nfc);
    panel.toggle(CleanOptionKey::nfkc)->click();
    EXPECT_TRUE(last().nfc && last().nfkc);
    EXPECT_TRUE(panel.resetButton()->isEnabled());
    panel.resetButton()->click();
    EXPECT_EQ(last(), CleanOptions::none());
    EXPECT_EQ(panel.segmentTitles(), (QStringList{"Standard", "Maximum"}));
    EXPECT_FALSE(panel.resetButton()->isEnabled());

    // Options set from outside show at once, without an edit.
    const int count = edited.count();
    panel.setOptions(CleanOptions::max());
    EXPECT_EQ(edited.count(), count);
    EXPECT_EQ(panel.levelText(), QStringLiteral("Maximum"));

    const QString dir = QDir::tempPath() + QStringLiteral("/parvelle-panel-renders");
    QDir().mkpath(dir);
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        Theme::setScheme(&panel, scheme);
        panel.resize(459, panel.heightForWidth(459));
        panel.grab().toImage().save(dir + (scheme == ColorScheme::dark ? QStringLiteral("/options-dark.png")
                                                                        : QStringLiteral("/options-light.png")));
    }
}

// The chosen level reads as chosen in both schemes: its segment's fill stands
// out from the others by at least 3:1, and its title from that fill by 4.5:1,
// for Standard, Maximum and Custom alike.
TEST(CleanOptionsPanel, TheChosenLevelStandsOutInBothSchemes) {
    ParvelleTest::app();
    CleanOptions custom = CleanOptions::max();
    custom.punct = false;
    struct Case {
        CleanOptions options;
        QString chosen;
    };
    const Case cases[] = {{CleanOptions::none(), QStringLiteral("Standard")},
                          {CleanOptions::max(), QStringLiteral("Maximum")},
                          {custom, QStringLiteral("Custom")}};
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const Case& c : cases) {
            const std::string what = c.chosen.toStdString() + " " + ParvelleTest::schemeName(scheme);
            CleanOptionsPanel panel(c.options);
            Theme::setScheme(&panel, scheme);
            panel.resize(459, panel.heightForWidth(459));
            ASSERT_EQ(panel.selectedSegment(), c.chosen);
            SegmentedPicker* picker = panel.picker();
            const QImage image = picker->grab().toImage();
            // Inside a segment, clear of its title: near its top-left corner.
            const auto fillOf = [&](const QString& title) {
                const QRect r = panel.segmentRect(title);
                return image.pixelColor(r.left() + 6, r.top() + 3);
            };
            const QColor chosen = fillOf(c.chosen);
            for (const QString& title : panel.segmentTitles()) {
                if (title == c.chosen) continue;
                EXPECT_GE(ParvelleTest::contrastRatio(chosen, fillOf(title)), 3.0) << what << " against " << title.toStdString();
            }
            const Palette& p = Palette::of(scheme);
            EXPECT_GE(ParvelleTest::contrastRatio(SegmentedPicker::titleColor(true, p), SegmentedPicker::segmentFill(true, p)), 4.5)
                << what;
            EXPECT_GE(ParvelleTest::contrastRatio(SegmentedPicker::titleColor(false, p), SegmentedPicker::segmentFill(false, p)), 4.5)
                << what;
            ParvelleTest::renderAsIs(*picker, QStringLiteral("parvelle-panel-renders"),
                                     QStringLiteral("level-") + c.chosen.toLower() + QLatin1Char('-') + ParvelleTest::schemeName(scheme));
        }
    }
}

TEST(CleanOptionsPanel, EmojiInTheCopyDrawFromTheColourEmojiFont) {
    ParvelleTest::app();
    // Every code point of the family emoji in the joiner switch's copy is in
    // the colour emoji font, which the app's fonts name after their own family.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString why = CleanOptionCopy::why(CleanOptionKey::aggressive);
    ASSERT_TRUE(why.contains(family));
    const QFont font = Fonts::ui(Tokens::tSmall);
    ASSERT_TRUE(font.families().contains(QStringLiteral("Noto Color Emoji")));
    const QRawFont emoji = QRawFont::fromFont(QFont(QStringLiteral("Noto Color Emoji")));
    for (char32_t cp : family.toUcs4()) EXPECT_TRUE(emoji.supportsCharacter(cp)) << std::hex << static_cast<std::uint32_t>(cp);
    // The copy lays the family out as one joined glyph of the colour font
    // (which draws families as a grey pictogram: its own design).
    QTextLayout layout(why, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int emojiGlyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        if (run.rawFont().familyName() == QStringLiteral("Noto Color Emoji")) emojiGlyphs += run.glyphIndexes().size();
    EXPECT_EQ(emojiGlyphs, 1);

    // A face comes out in colour, not as a flat silhouette from a text font,
    // wherever the app draws text (a label, the paste box's editor, selectable
    // text), on the paper of either scheme.
    const QString face = QStringLiteral("\U0001F600");
    const QFont large = Fonts::ui(Tokens::tSmall * 2);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        auto editor = std::make_unique<PasteTextEditor>();
        editor->setFont(large);
        editor->setText(face.toStdString());
        const std::pair<const char*, std::unique_ptr<QWidget>> drawn[] = {
            {"label", std::make_unique<TextLabel>(face, large, paletteColor(&Palette::ink))},
            {"editor", std::move(editor)},
            {"selectable", std::make_unique<SelectableText>(face, large, &Palette::ink)},
        };
        for (const auto& [what, widget] : drawn) {
            Theme::setScheme(widget.get(), scheme);
            widget->setAutoFillBackground(true);
            widget->resize(96, 48);
            const QImage image = ParvelleTest::renderAsIs(
                *widget, QStringLiteral("parvelle-panel-renders"),
                QStringLiteral("emoji-") + what + QLatin1Char('-') + ParvelleTest::schemeName(scheme));
            int coloured = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80) ++coloured;
                }
            EXPECT_GT(coloured, 20) << what << " " << ParvelleTest::schemeName(scheme);
        }
    }
}
