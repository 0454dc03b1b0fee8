/*
 * Tests the design layer: the two palettes and their stored tokens, how tones, accents and
 * selection colours are drawn from a palette, colours resolved per scheme, reading system
 * appearance from portal values, per-tree theming, fonts, the thin scroll bar and themed tooltips.
 * Most tests build a throwaway root widget, set or follow a scheme on it, and then read palettes,
 * colours or grabbed pixels back from its children. SystemAppearance::instance() is shared, so the
 * test that drives it first sets a known scheme before spying on its signals. Widget tests call
 * ParvelleTest::app() before creating any widgets.
 */
#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QImage>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolTip>
#include <QSignalSpy>
#include <QWidget>

#include "Parvelle/Design/Palette.h"
#include "Parvelle/Design/ScrollBar.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/ToolTips.h"
#include "QtTestSupport.h"
#include "RenderSupport.h"

using namespace Parvelle;

// Palettes come back by reference: EXPECT_EQ and EXPECT_NE compare values, and the address checks
// at the end show that Palette::of returns the same objects that light() and dark() return.
TEST(PaletteTest, ValuesAndEquality) {
    const Palette& light = Palette::light();
    const Palette& dark = Palette::dark();
    EXPECT_EQ(light, Palette::light());
    EXPECT_NE(light, dark);
    EXPECT_EQ(light.paper, QColor(0xFB, 0xF7, 0xEE));
    EXPECT_EQ(light.primaryHover, light.primaryInk);
    EXPECT_EQ(light.focus, light.primary);
    EXPECT_EQ(light.card, QColor(Qt::white));
    EXPECT_EQ(dark.paper, QColor(0x12, 0x16, 0x11));
    EXPECT_EQ(dark.focus, QColor(0x7B, 0xE3, 0xAF));
    EXPECT_EQ(dark.claySoft, QColor(0x3A, 0x21, 0x1A));
    // Every dark role must be opaque and differ from every other. The inner loop starts after i,
    // so each pair is compared once: 20 colours give 190 comparisons.
    const QColor darkColors[] = {dark.paper, dark.paper2, dark.card, dark.ink, dark.ink2, dark.ink3, dark.line,
                                 dark.line2, dark.controlBorder, dark.primary, dark.primaryHover, dark.onPrimary,
                                 dark.primarySoft, dark.primaryInk, dark.amber, dark.amberSoft, dark.amberInk,
                                 dark.clay, dark.claySoft, dark.focus};
    for (std::size_t i = 0; i < std::size(darkColors); ++i) {
        EXPECT_EQ(darkColors[i].alphaF(), 1.0f);
        for (std::size_t j = i + 1; j < std::size(darkColors); ++j) EXPECT_NE(darkColors[i], darkColors[j]) << i << " " << j;
    }
    EXPECT_EQ(&Palette::of(ColorScheme::dark), &dark);
    EXPECT_EQ(&Palette::of(ColorScheme::light), &light);
}

// Equality here is exact, even for doubles such as 177.5 and 0.2, so any token that is rounded or
// computed differently fails.
TEST(PaletteTest, TokensAreStoredValues) {
    EXPECT_EQ(Tokens::settingsText, 459);
    EXPECT_EQ(Tokens::permissionPanelText, 177.5);
    EXPECT_EQ(Tokens::tLead, 16.5);
    EXPECT_EQ(Tokens::motionReveal, 0.2);
    EXPECT_EQ(ResumeRow::rule, 3);
}

// The four clean actions fold into three tones, with removed and replaced both reading as changed.
// Untouched borders are opaque line2, while changed and kept borders are translucent, near 0.4 and
// 0.35 alpha; the changed border keeps amber's rgb and differs only in alpha.
TEST(PaletteTest, TonesAndAccents) {
    const Palette& p = Palette::light();
    EXPECT_EQ(Tones::of(CleanAction::removed), Tone::changed);
    EXPECT_EQ(Tones::of(CleanAction::replaced), Tone::changed);
    EXPECT_EQ(Tones::of(CleanAction::keptLoadBearing), Tone::kept);
    EXPECT_EQ(Tones::of(CleanAction::foundNotTargeted), Tone::untouched);
    EXPECT_EQ(Tones::fill(Tone::changed, p), p.amberSoft);
    EXPECT_EQ(Tones::ink(Tone::kept, p), p.primaryInk);
    EXPECT_EQ(Tones::border(Tone::untouched, p), p.line2);
    EXPECT_EQ(Tones::border(Tone::untouched, p).alphaF(), 1.0f);
    EXPECT_NEAR(Tones::border(Tone::changed, p).alphaF(), 0.4, 0.01);
    EXPECT_EQ(Tones::border(Tone::changed, p).rgb(), p.amber.rgb());
    EXPECT_NEAR(Tones::border(Tone::kept, p).alphaF(), 0.35, 0.01);
    EXPECT_EQ(accent(HabitSeverity::high, p), p.clay);
    EXPECT_EQ(accent(HabitSeverity::medium, p), p.amberInk);
    EXPECT_EQ(accent(HabitSeverity::low, p), p.ink3);
    EXPECT_EQ(ResumeRow::fill(p), p.card);
    EXPECT_EQ(ResumeRow::border(p), p.controlBorder);
}

// Selected text stands out from every surface text sits on (at least 3:1)
// and stays readable on its fill (at least 4.5:1), in both schemes; the Qt
// palette of a themed tree selects in the same colours.
TEST(PaletteTest, ASelectionStandsOutFromTheSurfaceAndKeepsItsTextReadable) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const Palette& p = Palette::of(scheme);
        const char* name = ParvelleTest::schemeName(scheme);
        for (const QColor& surface : {p.card, p.paper, p.paper2})
            EXPECT_GE(ParvelleTest::contrastRatio(Selection::fill(p), surface), 3.0) << name << " " << surface.name().toStdString();
        EXPECT_GE(ParvelleTest::contrastRatio(Selection::ink(p), Selection::fill(p)), 4.5) << name;
        const QPalette qt = Theme::qtPalette(p);
        // Checking both the Active and the Inactive groups keeps a selection the same colour when
        // its window loses focus.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(qt.color(group, QPalette::Highlight), Selection::fill(p)) << name;
            EXPECT_EQ(qt.color(group, QPalette::HighlightedText), Selection::ink(p)) << name;
        }
    }
}

// A DynamicColor pairs a name with a colour per scheme. Resolving with no scheme (nullopt) falls
// back to the light palette's colour.
TEST(PaletteTest, DynamicColors) {
    const DynamicColor& kept = Tokens::Tile::kept();
    EXPECT_EQ(kept.name, "parvelle.primary");
    EXPECT_EQ(kept.resolve(ColorScheme::light), Palette::light().primary);
    EXPECT_EQ(kept.resolve(ColorScheme::dark), Palette::dark().primary);
    EXPECT_EQ(kept.resolve(std::nullopt), Palette::light().primary);
    EXPECT_EQ(Tokens::Notice::ink().resolve(ColorScheme::dark), Palette::dark().ink2);
    EXPECT_EQ(Tokens::Notice::ink().name, "parvelle.ink2");
}

TEST(ThemeTest, PortalValues) {
    // Only the value 1 means dark; 0, 2 and an empty variant all give light.
    EXPECT_EQ(SystemAppearance::schemeFromPortal(QVariant::fromValue(uint(1))), ColorScheme::dark);
    EXPECT_EQ(SystemAppearance::schemeFromPortal(QVariant::fromValue(uint(0))), ColorScheme::light);
    EXPECT_EQ(SystemAppearance::schemeFromPortal(QVariant::fromValue(uint(2))), ColorScheme::light);
    EXPECT_EQ(SystemAppearance::schemeFromPortal(QVariant()), ColorScheme::light);
    // Read wraps the value in two variants.
    QVariant wrapped = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(1))))));
    // The value arrives nested in two QDBusVariant layers, and schemeFromPortal must unwrap both
    // to reach the 1.
    EXPECT_EQ(SystemAppearance::schemeFromPortal(wrapped), ColorScheme::dark);
    // The portal's animation setting is inverted: false means reduce motion, true means don't, and
    // a missing value does not reduce motion.
    EXPECT_TRUE(SystemAppearance::reduceMotionFromPortal(QVariant(false)));
    EXPECT_FALSE(SystemAppearance::reduceMotionFromPortal(QVariant(true)));
    EXPECT_FALSE(SystemAppearance::reduceMotionFromPortal(QVariant()));
}

TEST(ThemeTest, EnvironmentDefaultsAndForcedScheme) {
    QWidget root;
    auto* child = new QLabel(&root);
    // A tree with no scheme set falls back to the light palette, and design render is off.
    EXPECT_EQ(&Theme::palette(child), &Palette::light());
    EXPECT_FALSE(Theme::isDesignRender(child));

    Theme::setScheme(&root, ColorScheme::dark);
    Theme::setDesignRender(&root, true);
    // Setting the scheme on the root reaches the child, including its Qt palette roles for Window
    // and Highlight.
    EXPECT_EQ(&Theme::palette(child), &Palette::dark());
    EXPECT_TRUE(Theme::isDesignRender(child));
    EXPECT_EQ(child->palette().color(QPalette::Window), Palette::dark().paper);
    EXPECT_EQ(child->palette().color(QPalette::Highlight), Palette::dark().primary);
}

TEST(ThemeTest, FollowingTheSystemSwitchesWithoutReopening) {
    // Setting light first fixes the starting point of the shared instance, so the spy counts only
    // changes made in this test.
    SystemAppearance& appearance = SystemAppearance::instance();
    appearance.setColorScheme(ColorScheme::light);
    QSignalSpy spy(&appearance, &SystemAppearance::colorSchemeChanged);

    QWidget root;
    auto* child = new QLabel(&root);
    Theme::followSystem(&root);
    EXPECT_EQ(&Theme::palette(child), &Palette::light());

    // A colour-scheme key in the appearance group switches every following tree at once, with
    // exactly one signal; DynamicColor::current() follows too.
    appearance.applyPortalSetting(PortalAppearanceWatcher::appearanceGroup, PortalAppearanceWatcher::colorSchemeKey,
                                  QVariant::fromValue(uint(1)));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(&Theme::palette(child), &Palette::dark());
    EXPECT_EQ(child->palette().color(QPalette::Text), Palette::dark().ink);
    EXPECT_EQ(Tokens::Tile::kept().current(), Palette::dark().primary);

    appearance.setColorScheme(ColorScheme::dark);  // same value: no signal
    EXPECT_EQ(spy.count(), 1);

    // A forced scheme no longer follows.
    QWidget forced;
    // setScheme after followSystem overrides following: the forced tree stays dark while the
    // following child goes back to light.
    Theme::followSystem(&forced);
    Theme::setScheme(&forced, ColorScheme::dark);
    appearance.setColorScheme(ColorScheme::light);
    EXPECT_EQ(&Theme::palette(&forced), &Palette::dark());
    EXPECT_EQ(&Theme::palette(child), &Palette::light());

    QSignalSpy motion(&appearance, &SystemAppearance::reduceMotionChanged);
    // The first call (animations off) turns reduce motion on. A key from another group is ignored,
    // so reduce motion stays on, and setReduceMotion(false) makes the second change, hence a count
    // of 2.
    appearance.applyPortalSetting(PortalAppearanceWatcher::interfaceGroup, PortalAppearanceWatcher::animationsKey,
                                  QVariant(false));
    EXPECT_TRUE(appearance.reduceMotion());
    appearance.applyPortalSetting(QStringLiteral("org.other"), PortalAppearanceWatcher::animationsKey, QVariant(true));
    EXPECT_TRUE(appearance.reduceMotion());
    appearance.setReduceMotion(false);
    EXPECT_EQ(motion.count(), 2);
}

TEST(ThemeTest, Fonts) {
    // The body token gives a 13-pixel font. The small token is fractional, so QFontInfo reports
    // the pixel size actually matched, checked within 0.6 of 11.5.
    QFont body = Fonts::ui(Tokens::tBody);
    EXPECT_EQ(body.family(), "Inter");
    EXPECT_EQ(body.pixelSize(), 13);
    QFont small = Fonts::ui(Tokens::tSmall, QFont::DemiBold);
    EXPECT_NEAR(QFontInfo(small).pixelSize(), 11.5, 0.6);
    EXPECT_EQ(small.weight(), QFont::DemiBold);
    EXPECT_EQ(Fonts::mono(12).family(), "JetBrains Mono");
}

TEST(ScrollBarTest, AThinHandleInThePaletteWhereTheStylePlacesIt) {
    ParvelleTest::app();
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget root;
        Theme::setScheme(&root, scheme);
        root.setAutoFillBackground(true);
        auto* bar = new ScrollBar(Qt::Vertical, &root);
        // A range of 300 with a page of 100 over a 200-pixel bar gives a handle shorter than the
        // bar, so the track below it is clear.
        bar->setRange(0, 300);
        bar->setPageStep(100);
        bar->setGeometry(0, 0, ScrollBar::thickness, 200);
        EXPECT_EQ(bar->sizeHint().width(), ScrollBar::thickness);
        const QRect handle = bar->handleRect();
        ASSERT_FALSE(handle.isEmpty());
        EXPECT_TRUE(bar->rect().contains(handle));
        // Grabbing the root rather than the bar includes the root's auto-filled paper behind any
        // clear track.
        const QImage image = root.grab(QRect(0, 0, ScrollBar::thickness, 200)).toImage();
        // The handle's middle is drawn in the palette's control edge colour; the track is clear.
        EXPECT_EQ(QColor(image.pixel(handle.center())), Palette::of(scheme).controlBorder);
        // It stands out from the paper it lies on (the platform's bar was nearly invisible in dark).
        EXPECT_GE(ParvelleTest::contrastRatio(Palette::of(scheme).controlBorder, Palette::of(scheme).paper), 3.0);
        // Row 199 is below the handle, which sits at the top for value 0, so it shows the paper.
        EXPECT_EQ(QColor(image.pixel(ScrollBar::thickness / 2, 199)), Palette::of(scheme).paper);
        // A drag moves the value with the handle.
        bar->setValue(200);
        // Raising the value moves the handle down.
        EXPECT_GT(bar->handleRect().top(), handle.top());
    }
}

// An area with the handle: nothing to scroll shows no bar; something to scroll
// shows the handle over the content's trailing edge, which keeps its full
// width either way.
TEST(ScrollBarTest, AnAreaShowsTheHandleOverItsContentOnlyWhenItScrolls) {
    ParvelleTest::app();
    QScrollArea area;
    Theme::setScheme(&area, ColorScheme::dark);
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cast below must succeed, so after useScrollHandle the area's vertical bar is a
    // ScrollBar.
    useScrollHandle(&area);
    auto* content = new QWidget;
    content->setMinimumHeight(100);
    area.setWidget(content);
    area.resize(300, 200);
    area.show();
    QCoreApplication::processEvents();
    auto* bar = qobject_cast<ScrollBar*>(area.verticalScrollBar());
    ASSERT_NE(bar, nullptr);
    // 100 points of content in a 200-point viewport leave nothing to scroll, so the bar is hidden.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(content->width(), 300);

    content->setMinimumHeight(600);
    // Processing events lets the layout react to the new minimum height before the bar's
    // visibility is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(content->width(), 300);
    EXPECT_EQ(area.viewport()->width(), 300);
    // The bar's right edge maps to x = 300, the area's own right edge: it lies over the content
    // instead of taking width from the viewport.
    EXPECT_EQ(bar->mapTo(&area, QPoint(bar->width(), 0)).x(), 300);
    // Wheel and value still scroll the content.
    bar->setValue(bar->maximum());
    // 600 points of content in a 200-point viewport give a scroll range of 400, so at the maximum
    // the content's top sits at -400.
    EXPECT_EQ(content->mapTo(&area, QPoint(0, 0)).y(), -400);
}

// A tooltip takes the palette of the tree its widget sits in: the card colour
// with ink text and a hairline edge in the line colour, in the app's font.
TEST(ToolTipsTest, ATooltipWearsThePaletteOfItsWidgetsTree) {
    ParvelleTest::app();
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const Palette& p = Palette::of(scheme);
        QWidget root;
        Theme::setScheme(&root, scheme);
        auto* button = new QLabel(QStringLiteral("gear"), &root);
        button->setToolTip(QStringLiteral("Settings"));
        root.resize(200, 100);
        root.show();
        // A ToolTip help event sent straight to the label stands in for hovering. waitUntil then
        // polls the top-level widgets for Qt's visible label named qtooltip_label.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(button, &help);
        QWidget* tip = nullptr;
        ASSERT_TRUE(ParvelleTest::waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible()) tip = w;
            return tip != nullptr;
        }));
        // The tip must use the shared panel style and carry card and ink in its tooltip roles.
        EXPECT_EQ(tip->style(), ToolTips::panelStyle());
        EXPECT_EQ(tip->palette().color(QPalette::ToolTipBase), p.card);
        EXPECT_EQ(tip->palette().color(QPalette::ToolTipText), p.ink);
        EXPECT_EQ(tip->font().family(), QStringLiteral("Inter"));
        const QImage image = tip->grab().toImage();
        // The top-centre pixel is the hairline edge in line2, and a pixel 2 in from the left at
        // mid-height is card fill, so the edge is one thin line.
        EXPECT_EQ(QColor(image.pixel(image.width() / 2, 0)), p.line2) << ParvelleTest::schemeName(scheme);
        EXPECT_EQ(QColor(image.pixel(2, image.height() / 2)), p.card) << ParvelleTest::schemeName(scheme);
        ParvelleTest::renderAsIs(*tip, QStringLiteral("parvelle-tooltip-renders"),
                                 QStringLiteral("tooltip-") + ParvelleTest::schemeName(scheme));
        // A hidden tooltip deletes itself soon after: it is watched through a
        // guard, never read once gone.
        QPointer<QWidget> shown = tip;
        // After hideText the wait lasts at most 500 ms. The QPointer turns null once the tip
        // deletes itself, so the lambda never touches a freed widget.
        QToolTip::hideText();
        ParvelleTest::waitUntil([&] { return !shown || !shown->isVisible(); }, 500);
    }
}
