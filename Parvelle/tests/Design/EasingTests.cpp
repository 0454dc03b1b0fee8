// The shared ease: out of where the value stands to its target over the time
// given, stepped through its progress here; at once for no time; the colour
// blend that eased looks are drawn with.
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

#include "Parvelle/Design/Easing.h"
#include "Parvelle/Design/Theme.h"
#include "QtTestSupport.h"

using namespace Parvelle;

namespace {

// Holds the ease still at a point of its run, whatever the event loop does.
void stepTo(const EasedValue& value, int milliseconds) {
    QVariantAnimation* ease = value.ease();
    ASSERT_NE(ease, nullptr);
    ease->pause();
    ease->setCurrentTime(milliseconds);
}

}  // namespace

TEST(EasedValue, EasesOutFromWhereItStandsAndSettlesOnItsTarget) {
    ParvelleTest::app();
    EasedValue value(0);
    QSignalSpy changes(&value, &EasedValue::valueChanged);
    value.moveTo(1, 0.15);
    ASSERT_TRUE(value.isEasing());
    EXPECT_EQ(value.ease()->duration(), 150);
    EXPECT_EQ(value.value(), 0.0);
    EXPECT_EQ(value.target(), 1.0);

    // Ease-out: past half way at half the time, not there yet.
    stepTo(value, 75);
    const double half = value.value();
    EXPECT_GT(half, 0.6);
    EXPECT_LT(half, 1.0);

    // A newer move turns back from where the value stands, not from an end.
    value.moveTo(0, 0.2);
    EXPECT_EQ(value.value(), half);
    EXPECT_EQ(value.ease()->duration(), 200);
    stepTo(value, 100);
    EXPECT_LT(value.value(), half);
    EXPECT_GT(value.value(), 0.0);
    stepTo(value, 200);
    EXPECT_EQ(value.value(), 0.0);
    EXPECT_FALSE(value.isEasing());
    EXPECT_EQ(value.ease(), nullptr);

    // No time sets it at once, also in the middle of an ease.
    value.moveTo(1, 0.15);
    stepTo(value, 30);
    value.moveTo(0.25, 0);
    EXPECT_EQ(value.value(), 0.25);
    EXPECT_FALSE(value.isEasing());
    // Moving to where it stands starts nothing and says nothing.
    changes.clear();
    value.moveTo(0.25, 0.15);
    EXPECT_FALSE(value.isEasing());
    EXPECT_TRUE(changes.isEmpty());
}

TEST(EasedValue, BlendGoesChannelByChannelWithAlpha) {
    const QColor from = QColor::fromRgb(0, 100, 200, 255);
    const QColor to = QColor::fromRgb(200, 100, 0, 55);
    EXPECT_EQ(blend(from, to, 0).rgba(), from.rgba());
    EXPECT_EQ(blend(from, to, 1).rgba(), to.rgba());
    const QColor half = blend(from, to, 0.5);
    EXPECT_EQ(half.red(), 100);
    EXPECT_EQ(half.green(), 100);
    EXPECT_EQ(half.blue(), 100);
    EXPECT_EQ(half.alpha(), 155);
}

TEST(EasedValue, OnlyAShownWidgetOutsideDesignRendersMovesAndNeverUnderReducedMotion) {
    ParvelleTest::app();
    QWidget widget;
    EXPECT_FALSE(mayAnimate(&widget));
    widget.show();
    EXPECT_TRUE(mayAnimate(&widget));
    SystemAppearance::instance().setReduceMotion(true);
    EXPECT_FALSE(mayAnimate(&widget));
    SystemAppearance::instance().setReduceMotion(false);
    Theme::setDesignRender(&widget, true);
    EXPECT_FALSE(mayAnimate(&widget));
}
