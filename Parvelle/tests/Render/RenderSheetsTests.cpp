// The views that exist only for the renders: the notice sheet, the tray-mark
// sheet and the fixed frame, drawn by the writer as the catalogue draws them.
#include <memory>

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Parvelle/Design/BrandMark.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/MenuBar/ContinueNotice.h"
#include "Parvelle/Render/DesignRenders.h"
#include "Parvelle/Render/RenderSheets.h"
#include "QtTestSupport.h"
#include "RenderSupport.h"

using namespace Parvelle;
namespace DR = Parvelle::DesignRenders;

namespace {

QImage render(QWidget& view, const QString& name, ColorScheme scheme) {
    const QString dir = ParvelleTest::renderDirectory(QStringLiteral("parvelle-render-sheets"));
    DR::write(view, dir, name, scheme);
    return QImage(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A view of a fixed ideal size.
class Sized : public QWidget {
public:
    explicit Sized(QSize size, bool fixed = false) : size_(size) {
        if (fixed) setFixedSize(size);
    }
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

// A view whose height follows its width (area 24000).
class Wrapping : public QWidget {
public:
    QSize sizeHint() const override { return {100, 240}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return 24000 / width; }
};

}  // namespace

TEST(MenuBarSheet, TwoStripsOfTwoBadgesAtOneWidthInBothSchemes) {
    ParvelleTest::app();
    EXPECT_EQ(DR::sheetBadges, (std::array{MenuBarBadge::none, MenuBarBadge::setupUnfinished}));
    EXPECT_EQ(DR::sheetLabel(MenuBarBadge::none), QStringLiteral("normal"));
    EXPECT_EQ(DR::sheetLabel(MenuBarBadge::setupUnfinished), QStringLiteral("setup unfinished"));

    QImage images[2];
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        std::unique_ptr<QWidget> sheet(DR::menuBarSheet(scheme));
        auto* title = sheet->findChild<TextLabel*>(QStringLiteral("title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Menu bar icon"));
        EXPECT_EQ(title->resolvedColor(), Palette::of(scheme).ink);
        const QImage image = render(*sheet, QStringLiteral("menubar-") + ParvelleTest::schemeName(scheme), scheme);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), 360);
        // The backdrop is the scheme's paper; the strips lie on white, then black.
        EXPECT_EQ(image.pixelColor(3, 3), Palette::of(scheme).paper);
        images[scheme == ColorScheme::dark] = image;
    }
    ASSERT_EQ(images[0].size(), images[1].size());
    // The strips (70 high, 16 apart, above the bottom padding) look the same in both schemes.
    const int bottom = images[0].height() - 20;
    const QRect lightStrip(20, bottom - 156, 320, 70), darkStrip(20, bottom - 70, 320, 70);
    // (All but the rounded corners, which blend into the backdrop.)
    for (const QRect& strip : {lightStrip, darkStrip})
        for (const QRect& part : {strip.adjusted(12, 0, -12, 0), strip.adjusted(0, 12, 0, -12)})
            EXPECT_EQ(images[0].copy(part), images[1].copy(part));
    EXPECT_EQ(images[0].pixelColor(lightStrip.topLeft() + QPoint(8, 8)), QColor(Qt::white));
    EXPECT_EQ(images[0].pixelColor(darkStrip.topLeft() + QPoint(8, 8)), QColor(Qt::black));
    // Black marks on the light strip, white ones on the dark strip, in the first cell.
    const QRect cell(12, 12, 84, 46);
    EXPECT_TRUE(ParvelleTest::contains(images[0], Qt::black, cell.translated(lightStrip.topLeft())));
    EXPECT_TRUE(ParvelleTest::contains(images[0], Qt::white, cell.translated(darkStrip.topLeft())));
}

TEST(NoticeSheet, TheCardWithTwentyPointsAroundItOnPaper2) {
    ParvelleTest::app();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        auto* card = new ContinueNoticeView(ContinueNotice(ContinueNotice::Reason::closedMidSetup), 274.0);
        const QSize cardSize(card->sizeHint().width(), card->heightForWidth(card->sizeHint().width()));
        std::unique_ptr<QWidget> sheet(DR::noticeSheet(card, scheme));
        const QImage image = render(*sheet, QStringLiteral("notice-") + ParvelleTest::schemeName(scheme), scheme);
        EXPECT_EQ(image.size(), cardSize + QSize(40, 40));
        EXPECT_EQ(image.pixelColor(5, 5), Palette::of(scheme).paper2);
        EXPECT_EQ(card->geometry().topLeft(), QPoint(20, 20));
    }
    // Any card: a plain view of 50 by 30 gives 90 by 70.
    std::unique_ptr<QWidget> sheet(DR::noticeSheet(new Sized(QSize(50, 30), true), ColorScheme::light));
    EXPECT_EQ(render(*sheet, QStringLiteral("notice-plain"), ColorScheme::light).size(), QSize(90, 70));
}

TEST(RenderFrame, FixesTheGivenSidesAndCentresTheView) {
    ParvelleTest::app();
    // Both sides: the frame's size whatever the view asks for; a view that
    // can grow fills it, a fixed one sits in the middle.
    {
        DR::RenderFrame frame(new Sized(QSize(100, 50)), 520, 240);
        EXPECT_EQ(render(frame, QStringLiteral("frame-fill"), ColorScheme::light).size(), QSize(520, 240));
        EXPECT_EQ(frame.view()->geometry(), QRect(0, 0, 520, 240));
    }
    {
        DR::RenderFrame frame(new Sized(QSize(100, 50), true), 520, 240);
        render(frame, QStringLiteral("frame-centred"), ColorScheme::light);
        EXPECT_EQ(frame.view()->geometry(), QRect(210, 95, 100, 50));
    }
    // Width only: the height the view needs at that width.
    {
        DR::RenderFrame frame(new Wrapping, 300, std::nullopt);
        EXPECT_EQ(render(frame, QStringLiteral("frame-width"), ColorScheme::light).size(), QSize(300, 80));
        EXPECT_EQ(frame.view()->geometry(), QRect(0, 0, 300, 80));
    }
    // Neither: the view's own size.
    {
        DR::RenderFrame frame(new Wrapping, std::nullopt, std::nullopt);
        EXPECT_EQ(render(frame, QStringLiteral("frame-own"), ColorScheme::light).size(), QSize(100, 240));
    }
}
