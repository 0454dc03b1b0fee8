// The views that exist only for the renders: the notice sheet, the tray-mark
// sheet and the fixed frame, drawn by the writer as the catalogue draws them.
#include <cmath>
#include <memory>

#include <QFontMetricsF>

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Parvelle/Design/BrandMark.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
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

// The tray-mark sheet as the tray gets the mark: no pixel of the picture is
// transparent (the gap cleared around the badge stays inside the mark's own
// image), the badge is a hollow ring on both strips, the dark strip is the
// light one's negative where the marks are, and the two cells line up, each
// label on one line.
TEST(MenuBarSheet, TheBadgeIsAHollowRingAndTheCellsLineUp) {
    ParvelleTest::app();
    std::unique_ptr<QWidget> sheet(DR::menuBarSheet(ColorScheme::light));
    const QImage image = render(*sheet, QStringLiteral("menubar-cells"), ColorScheme::light);
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixelColor(x, y).alpha(), 255) << x << "," << y;

    const int bottom = image.height() - 20;
    const QPoint lightStrip(20, bottom - 156), darkStrip(20, bottom - 70);
    constexpr int padding = 12, cellWidth = 84, cellSpacing = 20, stripHeight = 70;
    // The rows of a cell that hold anything but the strip's ground (a label may reach past the cell).
    const auto inkRows = [&](QPoint strip, QColor ground, int cell) {
        const int left = strip.x() + padding + cell * (cellWidth + cellSpacing) - cellSpacing / 2;
        std::pair<int, int> rows{-1, -1};
        for (int y = strip.y() + 4; y < strip.y() + stripHeight - 4; ++y)
            for (int x = left; x < left + cellWidth + cellSpacing; ++x)
                if (image.pixelColor(x, y) != ground) {
                    if (rows.first < 0) rows.first = y;
                    rows.second = y;
                    break;
                }
        return rows;
    };
    const QFontMetricsF label(Fonts::ui(Tokens::tMicro));
    const int oneLine = static_cast<int>(BrandMark::Geometry::trayImageSize + 6 + std::ceil(label.height()));
    for (const auto& [strip, ground] : {std::pair{lightStrip, QColor(Qt::white)}, std::pair{darkStrip, QColor(Qt::black)}}) {
        const auto normal = inkRows(strip, ground, 0), unfinished = inkRows(strip, ground, 1);
        EXPECT_EQ(normal.first, unfinished.first) << "the marks' tops line up";
        EXPECT_LE(unfinished.second - unfinished.first, oneLine) << "\"setup unfinished\" on one line";
        EXPECT_LE(normal.second - normal.first, oneLine);
    }

    // The second cell's mark: 18 points wide, centred in the cell, its top on the row found above.
    const int markLeft = padding + cellWidth + cellSpacing + cellWidth / 2 - 9;
    const int lightTop = inkRows(lightStrip, Qt::white, 1).first;
    const int darkTop = inkRows(darkStrip, Qt::black, 1).first;
    ASSERT_EQ(lightTop - lightStrip.y(), darkTop - darkStrip.y());
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            const QColor light = image.pixelColor(lightStrip.x() + markLeft + x, lightTop + y);
            const QColor dark = image.pixelColor(darkStrip.x() + markLeft + x, darkTop + y);
            EXPECT_NEAR(light.lightness() + dark.lightness(), 255, 8) << x << "," << y;
        }
    // The ring (6 points across, centred 3 points in from the mark's top-right corner) is hollow.
    const QPoint ringCentre(markLeft + 15, 3);
    EXPECT_EQ(image.pixelColor(lightStrip.x() + ringCentre.x(), lightTop + ringCentre.y()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(darkStrip.x() + ringCentre.x(), darkTop + ringCentre.y()), QColor(Qt::black));
    EXPECT_LT(image.pixelColor(lightStrip.x() + ringCentre.x(), lightTop).lightness(), 128);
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
