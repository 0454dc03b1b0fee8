// The shortcut as key caps: split by key (Ctrl, Alt, V), lit while pressed or
// held, lit caps the size of unlit ones, following a change of the shortcut;
// drawn offscreen in light and dark; a cap that lights or darkens eases
// between its two looks, stepped through the ease's progress.
#include <QSettings>
#include <QTemporaryDir>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include "Parvelle/Design/Easing.h"
#include "Parvelle/Design/KeyCaps.h"
#include "Parvelle/Design/Theme.h"
#include "QtTestSupport.h"
#include "RenderSupport.h"

using namespace Parvelle;
using ParvelleTest::near;

TEST(KeyCaps, AShortcutSplitsByKeyNotByCharacter) {
    struct Case {
        Shortcut shortcut;
        QStringList keys;
        QString text;
    };
    const Case cases[] = {
        {{Qt::Key_V, Qt::ControlModifier | Qt::AltModifier}, {"Ctrl", "Alt", "V"}, "Ctrl+Alt+V"},
        // Modifiers always come in the order Meta, Ctrl, Alt, Shift.
        {{Qt::Key_K, Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier}, {"Meta", "Ctrl", "Shift", "K"},
         "Meta+Ctrl+Shift+K"},
        // Keys whose names are words stay one cap each.
        {{Qt::Key_Space, Qt::AltModifier}, {"Alt", "Space"}, "Alt+Space"},
        {{Qt::Key_F12, Qt::NoModifier}, {"F12"}, "F12"},
        // A key that is itself "+" is one cap, not a separator.
        {{Qt::Key_Plus, Qt::ControlModifier}, {"Ctrl", "+"}, "Ctrl++"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shortcut.keyNames(), c.keys) << c.text.toStdString();
        EXPECT_EQ(c.shortcut.description(), c.text);
    }
    // Held modifiers by their cap positions; the key itself is never "held".
    const Shortcut ctrlShiftK{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier};
    EXPECT_EQ(ctrlShiftK.heldPositions(Qt::ShiftModifier), (std::set<int>{1}));
    EXPECT_EQ(ctrlShiftK.heldPositions(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier),
              (std::set<int>{0, 1}));
    EXPECT_TRUE(ctrlShiftK.heldPositions(Qt::AltModifier).empty());
}

TEST(KeyCaps, LitWhilePressedOrHeld) {
    EXPECT_TRUE(KeyCaps::isLit(0, true, {}));
    EXPECT_TRUE(KeyCaps::isLit(2, true, {0}));
    EXPECT_FALSE(KeyCaps::isLit(0, false, {}));
    EXPECT_TRUE(KeyCaps::isLit(1, false, {1}));
    EXPECT_FALSE(KeyCaps::isLit(0, false, {1}));

    ParvelleTest::app();
    ShortcutKeyCaps row(13);
    ASSERT_EQ(row.keys(), (QStringList{"Ctrl", "Alt", "V"}));
    // Positions past the last key light nothing.
    row.setHeldCaps({3, 7});
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(row.isLit(i));
    row.setPressed(true);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(row.isLit(i));
}

TEST(KeyCaps, CapsFollowTheShortcutAndLitCapsKeepTheirSize) {
    ParvelleTest::app();
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    GlobalShortcuts shortcuts(new FakeHotkeyGrabber, &settings);
    ShortcutKeyCaps row(13, &shortcuts);
    ShortcutKeyCap cap(13, &shortcuts);
    EXPECT_EQ(cap.text(), QStringLiteral("Ctrl+Alt+V"));
    EXPECT_EQ(row.accessibleName(), QStringLiteral("Ctrl+Alt+V"));

    // Every cap is at least size + 16 points wide and 3 points from the next.
    const QList<QRectF> rects = row.capRects();
    ASSERT_EQ(rects.size(), 3);
    for (const QRectF& r : rects) EXPECT_GE(r.width(), 29);
    EXPECT_DOUBLE_EQ(rects[1].left() - rects[0].right(), 3);

    shortcuts.setShortcut(GlobalShortcuts::cleanSelection, Shortcut{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier});
    EXPECT_EQ(row.keys(), (QStringList{"Ctrl", "Shift", "K"}));
    EXPECT_EQ(row.accessibleName(), QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(cap.text(), QStringLiteral("Ctrl+Shift+K"));

    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const Palette& p = Palette::of(scheme);
        QWidget host;
        Theme::setScheme(&host, scheme);
        host.setAutoFillBackground(true);
        ShortcutKeyCaps caps(13, &shortcuts, GlobalShortcuts::cleanSelection, &host);
        caps.resize(caps.sizeHint());
        caps.move(10, 10);
        caps.setHeldCaps({1});
        host.resize(caps.width() + 20, caps.height() + 20);
        const QSize before = caps.sizeHint();
        const QImage image =
            ParvelleTest::renderAsIs(host, QStringLiteral("parvelle-settings-renders"),
                                     QStringLiteral("keycaps-held-shift-") + ParvelleTest::schemeName(scheme));
        EXPECT_EQ(caps.sizeHint(), before);
        const QList<QRectF> r = caps.capRects();
        // The held cap is filled primarySoft, the others card.
        auto centreOf = [&](int i) { return image.pixelColor(QPoint(10 + int(r[i].left()) + 3, 10 + int(r[i].center().y()))); };
        EXPECT_TRUE(near(centreOf(1), p.primarySoft)) << centreOf(1).name().toStdString();
        EXPECT_TRUE(near(centreOf(0), p.card)) << centreOf(0).name().toStdString();
        EXPECT_TRUE(near(centreOf(2), p.card));
    }
}

TEST(KeyCaps, ACapEasesIntoItsLitLookAndBackFromWhereItStands) {
    ParvelleTest::app();
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    GlobalShortcuts shortcuts(new FakeHotkeyGrabber, &settings);
    const auto step = [](const ShortcutKeyCaps& row, int position, int milliseconds) {
        QVariantAnimation* ease = row.litEase(position)->ease();
        ASSERT_NE(ease, nullptr) << position;
        ease->pause();  // the event loop leaves it where the test puts it
        ease->setCurrentTime(milliseconds);
    };
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const Palette& p = Palette::of(scheme);
        QWidget host;
        Theme::setScheme(&host, scheme);
        host.setAutoFillBackground(true);
        ShortcutKeyCaps row(13, &shortcuts, GlobalShortcuts::cleanSelection, &host);
        row.resize(row.sizeHint());
        row.move(10, 10);
        host.resize(row.width() + 20, row.height() + 20);
        const QList<QRectF> r = row.capRects();
        auto fillOf = [&](const QImage& image, int i) {
            return image.pixelColor(QPoint(10 + int(r[i].left()) + 3, 10 + int(r[i].center().y())));
        };

        // Holding the second key starts its cap on the way in; the others stay dark.
        row.setHeldCaps({1}, 0.15);
        EXPECT_TRUE(row.isLit(1));
        ASSERT_TRUE(row.litEase(1)->isEasing());
        EXPECT_EQ(row.litEase(1)->ease()->duration(), 150);
        EXPECT_EQ(row.litLevel(1), 0.0);
        EXPECT_FALSE(row.litEase(0)->isEasing());
        EXPECT_FALSE(row.litEase(2)->isEasing());

        // Half way through, its fill lies between card and primarySoft.
        step(row, 1, 75);
        const double level = row.litLevel(1);
        EXPECT_GT(level, 0.5);
        EXPECT_LT(level, 1.0);
        QImage image = ParvelleTest::renderAsIs(host, QStringLiteral("parvelle-settings-renders"),
                                                QStringLiteral("keycaps-easing-in-") + ParvelleTest::schemeName(scheme));
        EXPECT_TRUE(near(fillOf(image, 1), blend(p.card, p.primarySoft, level), 3)) << fillOf(image, 1).name().toStdString();
        EXPECT_TRUE(near(fillOf(image, 0), p.card));

        // Letting go half way darkens it from where it stands.
        row.setHeldCaps({}, 0.15);
        EXPECT_EQ(row.litLevel(1), level);
        step(row, 1, 150);
        EXPECT_EQ(row.litLevel(1), 0.0);
        EXPECT_FALSE(row.litEase(1)->isEasing());

        // A press lights every cap over its own time; at once with no time.
        row.setPressed(true, 0.2);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(row.litEase(i)->ease()->duration(), 200) << i;
        row.setPressed(false, 0);
        row.setPressed(true, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(row.litLevel(i), 1.0) << i;
            EXPECT_FALSE(row.litEase(i)->isEasing()) << i;
        }
        image = ParvelleTest::renderAsIs(host, QStringLiteral("parvelle-settings-renders"),
                                         QStringLiteral("keycaps-pressed-") + ParvelleTest::schemeName(scheme));
        EXPECT_TRUE(near(fillOf(image, 2), p.primarySoft));

        // A new shortcut's caps show their look at once, one per key.
        row.setPressed(false, 0.2);
        row.setHeldCaps({0}, 0.15);
        shortcuts.setShortcut(GlobalShortcuts::cleanSelection, Shortcut{Qt::Key_F5, Qt::ControlModifier});
        ASSERT_EQ(row.keys(), (QStringList{"Ctrl", "F5"}));
        EXPECT_EQ(row.litLevel(0), 1.0);
        EXPECT_EQ(row.litLevel(1), 0.0);
        EXPECT_EQ(row.litEase(2), nullptr);
        EXPECT_EQ(row.litLevel(2), 0.0);
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(row.litEase(i)->isEasing()) << i;
        shortcuts.setShortcut(GlobalShortcuts::cleanSelection, Shortcut{Qt::Key_V, Qt::ControlModifier | Qt::AltModifier});
    }
}
