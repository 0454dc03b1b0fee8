#include <gtest/gtest.h>

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <QScreen>
#include <QWidget>

#include "Parvelle/Design/BrandMark.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/WindowCentering.h"
#include "RenderSupport.h"

using namespace Parvelle;

namespace {

constexpr double kScale = 8;  // probe at 8 pixels a point

// Alpha of the pixel under the point (x, y), in points from the top-left corner.
int alphaAt(const QImage& image, double x, double y) {
    const double ratio = image.devicePixelRatio();
    return qAlpha(image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)));
}

}  // namespace

TEST(BrandMarkTest, TrayImageWithoutBadge) {
    QImage image = BrandMark::menuBarImage(MenuBarBadge::none, Qt::black, kScale);
    ASSERT_EQ(image.width(), 144);
    const double s = 18;
    // Line centres are opaque.
    for (std::size_t i = 0; i < 3; ++i) {
        const double y = BrandMark::Geometry::lineYs[i] * s;
        const double midX = (8.0 / 26 + BrandMark::Geometry::lineLengths[i] / 2) * s;
        EXPECT_EQ(alphaAt(image, midX, y), 255) << "line " << i;
    }
    // The outline runs along each edge: its centre line is w/2 inside.
    const double w = 17.0 / 260 * s;
    EXPECT_EQ(alphaAt(image, 9, w / 2), 255);
    EXPECT_EQ(alphaAt(image, w / 2, 9), 255);
    EXPECT_EQ(alphaAt(image, s - w / 2, 9), 255);
    EXPECT_EQ(alphaAt(image, 9, s - w / 2), 255);
    // Rounded corners leave the corners transparent; so is the space between outline and lines.
    EXPECT_EQ(alphaAt(image, 0.2, 0.2), 0);
    EXPECT_EQ(alphaAt(image, 17.8, 17.8), 0);
    EXPECT_EQ(alphaAt(image, 3, 9), 0);
    EXPECT_EQ(alphaAt(image, 15, 9), 0);
    // Drawn in the colour given.
    QImage red = BrandMark::menuBarImage(MenuBarBadge::none, QColor(200, 0, 0), kScale);
    EXPECT_EQ(QColor(red.pixel(9 * 8, 9 * 8)), QColor(200, 0, 0));
}

TEST(BrandMarkTest, TrayImageWithSetupBadge) {
    QImage image = BrandMark::menuBarImage(MenuBarBadge::setupUnfinished, Qt::black, kScale);
    const double m = 14;
    const double top = 18 - m;  // the mark sits in the bottom-left corner
    const double w = 17.0 / 260 * 18;
    EXPECT_EQ(alphaAt(image, 7, top + BrandMark::Geometry::lineYs[1] * m), 255);
    EXPECT_EQ(alphaAt(image, (8.0 / 26 + 5.0 / 52) * m, top + BrandMark::Geometry::lineYs[2] * m), 255);
    EXPECT_EQ(alphaAt(image, w / 2, 11), 255);      // left edge of the mark
    EXPECT_EQ(alphaAt(image, 7, top + w / 2), 255);  // top edge of the mark, clear of the badge
    EXPECT_EQ(alphaAt(image, 7, 1), 0);              // above the mark: the 4-point margin
    EXPECT_EQ(alphaAt(image, 17, 11), 0);            // right of the mark
    // The ring: 6 points across, centred on (15, 3), hollow.
    EXPECT_EQ(alphaAt(image, 15, 0.7), 255);
    EXPECT_EQ(alphaAt(image, 17.3, 3), 255);
    EXPECT_EQ(alphaAt(image, 15, 3), 0);
    // The knock-out: the mark's top edge is cut away where it runs under the 8-point circle.
    EXPECT_EQ(alphaAt(image, 12, top + w / 2), 0);
    QImage unbadged = BrandMark::menuBarImage(MenuBarBadge::none, Qt::black, kScale);
    EXPECT_EQ(alphaAt(image, 0.2, 17.8), 0);  // corner of the small mark
    (void)unbadged;
    // A one-point gap between ring (radius 3) and mark.
    EXPECT_EQ(alphaAt(image, 15 - 3.5 * 0.7071, 3 + 3.5 * 0.7071), 0);
}

// The tray's panel has a colour of its own: the mark in either scheme's ink,
// with its contrasting edge, stands out from light, middle and dark panels.
TEST(BrandMarkTest, TrayImageWithAnEdgeIsLegibleOnAnyPanel) {
    auto lightness = [](QColor c) { return 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue(); };
    // The largest difference in lightness between the panel and the mark on it.
    auto contrast = [&](const QImage& mark, QColor panel) {
        QImage onPanel(mark.size(), QImage::Format_ARGB32_Premultiplied);
        onPanel.fill(panel);
        QPainter p(&onPanel);
        p.drawImage(0, 0, mark);
        p.end();
        double most = 0;
        for (int y = 0; y < onPanel.height(); ++y)
            for (int x = 0; x < onPanel.width(); ++x)
                most = std::max(most, std::abs(lightness(onPanel.pixelColor(x, y)) - lightness(panel)));
        return most;
    };
    const QColor panels[] = {QColor(255, 255, 255), QColor(236, 236, 236), QColor(128, 128, 128),
                             QColor(40, 40, 40), QColor(0, 0, 0)};
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QColor ink = Palette::of(scheme).ink;
        for (MenuBarBadge badge : {MenuBarBadge::none, MenuBarBadge::setupUnfinished}) {
            const QImage mark = BrandMark::menuBarImage(badge, ink, 1.0, BrandMark::contrastingEdge(ink));
            for (const QColor& panel : panels)
                EXPECT_GE(contrast(mark, panel), 100) << ink.name().toStdString() << " on " << panel.name().toStdString();
        }
        // Without the edge the ink vanishes on a panel of its own lightness.
        const QColor alike = scheme == ColorScheme::light ? QColor(0, 0, 0) : QColor(255, 255, 255);
        EXPECT_LT(contrast(BrandMark::menuBarImage(MenuBarBadge::none, ink, 1.0), alike), 100);
    }
    // Edges: light around dark, dark around light.
    EXPECT_GT(BrandMark::contrastingEdge(Qt::black).lightness(), 200);
    EXPECT_LT(BrandMark::contrastingEdge(Qt::white).lightness(), 50);

    // Renders of the tray on light and dark panels, in both schemes' ink.
    const QString dir = qEnvironmentVariable("PARVELLE_RENDER_DIR", QDir::tempPath() + QStringLiteral("/parvelle-tray-renders"));
    QDir().mkpath(dir);
    QImage strip(4 * 48, 2 * 48, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&strip);
    int column = 0;
    for (const QColor& panel : {QColor(240, 240, 240), QColor(30, 30, 30)}) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QColor ink = Palette::of(scheme).ink;
            p.fillRect(QRect(column * 48, 0, 48, 96), panel);
            p.drawImage(QPoint(column * 48 + 6, 6), BrandMark::menuBarImage(MenuBarBadge::none, ink, 2.0,
                                                                            BrandMark::contrastingEdge(ink)));
            p.drawImage(QPoint(column * 48 + 6, 54), BrandMark::menuBarImage(MenuBarBadge::setupUnfinished, ink, 2.0,
                                                                             BrandMark::contrastingEdge(ink)));
            ++column;
        }
    }
    p.end();
    EXPECT_TRUE(strip.save(dir + QStringLiteral("/tray-mark-on-panels.png")));
}

// At the sizes trays draw icons at, the mark's three lines stay apart: down a
// column through all three, the outline and each line are solid runs of ink
// with at least one clear pixel between any two, with and without the badge and
// the contrasting edge. The icon carries each tray size drawn at that size.
TEST(BrandMarkTest, TheLinesStayApartAtTraySizes) {
    const QColor ink = Palette::light().ink;
    for (const int pixels : {16, 22, 24, 32}) {
        for (const MenuBarBadge badge : {MenuBarBadge::none, MenuBarBadge::setupUnfinished}) {
            for (const bool edged : {false, true}) {
                const std::optional<QColor> edge = edged ? std::optional<QColor>(BrandMark::contrastingEdge(ink)) : std::nullopt;
                QImage image = BrandMark::menuBarImage(badge, ink, pixels / 18.0, edge);
                ASSERT_EQ(image.width(), pixels);
                image.setDevicePixelRatio(1);
                const std::string what = std::to_string(pixels) + (badge == MenuBarBadge::none ? " plain" : " badged") +
                                         (edged ? " edged" : "");
                // The mark's side and left edge in pixels, and a column through the short line.
                const double k = pixels / 18.0;
                const double e = edged ? BrandMark::trayEdgeWidth : 0.0;
                const double side = ((badge == MenuBarBadge::none ? 18.0 : 14.0) - 2 * e) * k;
                const int x = static_cast<int>(e * k + (8.0 + 2.5) / 26.0 * side);
                // Ink is the mark's colour, fully laid; anything else parts two runs.
                std::vector<int> runs;
                bool inRun = false;
                int clearSinceRun = 0;
                for (int y = 0; y < pixels; ++y) {
                    const QColor c = image.pixelColor(x, y);
                    const bool isInk = c.alpha() >= 200 && ParvelleTest::near(c, ink, 40);
                    if (isInk && !inRun) {
                        if (!runs.empty()) {
                            EXPECT_GE(clearSinceRun, 1) << what << " at row " << y;
                        }
                        runs.push_back(y);
                    }
                    clearSinceRun = isInk ? 0 : clearSinceRun + 1;
                    inRun = isInk;
                }
                EXPECT_EQ(runs.size(), 5u) << what << ": outline, three lines, outline";
            }
        }
    }
    // The icon holds each tray size as drawn for it, not a scaled neighbour.
    const QIcon icon = BrandMark::menuBarIcon(MenuBarBadge::setupUnfinished, ink);
    for (const int pixels : BrandMark::trayIconSizes) {
        QImage drawn = BrandMark::menuBarImage(MenuBarBadge::setupUnfinished, ink, pixels / 18.0);
        drawn.setDevicePixelRatio(1);
        const QImage fromIcon =
            icon.pixmap(QSize(pixels, pixels)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(fromIcon.size(), QSize(pixels, pixels));
        EXPECT_EQ(fromIcon, drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied)) << pixels;
    }
}

TEST(BrandMarkTest, AccessibilityDescriptionsAndBadges) {
    EXPECT_EQ(accessibilityDescription(MenuBarBadge::none), "Parvelle");
    EXPECT_EQ(accessibilityDescription(MenuBarBadge::setupUnfinished), "Parvelle, setup not finished");
    EXPECT_EQ(menuBarBadgeOf(true), MenuBarBadge::setupUnfinished);
    EXPECT_EQ(menuBarBadgeOf(false), MenuBarBadge::none);
    EXPECT_EQ(fromRaw<MenuBarBadge>("setupUnfinished"), MenuBarBadge::setupUnfinished);
    EXPECT_FALSE(fromRaw<MenuBarBadge>("unfinished"));
}

TEST(BrandMarkTest, NoActivePainterDrawsNothing) {
    EXPECT_FALSE(BrandMark::paintMenuBarImage(nullptr, MenuBarBadge::none, Qt::black));
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter inactive;
    EXPECT_FALSE(BrandMark::paintMenuBarImage(&inactive, MenuBarBadge::setupUnfinished, Qt::black));
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
}

TEST(BrandMarkTest, FilledMarkAt26) {
    QWidget root;
    Theme::setScheme(&root, ColorScheme::light);
    auto* mark = new BrandMark::Filled(26, &root);
    EXPECT_EQ(mark->size(), QSize(26, 26));
    QImage image(26 * 4, 26 * 4, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(4);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        BrandMark::paintFilled(painter, QRectF(0, 0, 26, 26), Theme::palette(mark));
    }
    const Palette& p = Palette::light();
    EXPECT_EQ(alphaAt(image, 0.5, 0.5), 0);            // outside the 8-point corner
    EXPECT_EQ(QColor(image.pixel(4 * 4, 4 * 4)), p.primary);  // inside the corner arc
    EXPECT_EQ(QColor(image.pixel(4 * 4, 13 * 4)), p.primary);
    // Lines: 2 points wide at 8.5, 13 and 17.5, from x = 8, lengths 10, 10, 5.
    for (double y : {8.5, 13.0, 17.5}) {
        QColor line(image.pixel(static_cast<int>(12 * 4), static_cast<int>(y * 4)));
        EXPECT_GT(line.green(), 200) << y;  // onPrimary (white) at 0.85 over green
        QColor below(image.pixel(12 * 4, static_cast<int>((y + 1.4) * 4)));
        EXPECT_EQ(below, p.primary) << y;
    }
    QColor afterShort(image.pixel(static_cast<int>(14.5 * 4), static_cast<int>(17.5 * 4)));
    EXPECT_EQ(afterShort, p.primary);  // line 3 ends at 13 (+1 cap)
    QColor onShort(image.pixel(static_cast<int>(12.5 * 4), static_cast<int>(17.5 * 4)));
    EXPECT_NE(onShort, p.primary);
}

TEST(BrandMarkTest, FilledViewTakesThePaletteOfItsTree) {
    QWidget root;
    root.resize(40, 40);
    Theme::setScheme(&root, ColorScheme::dark);
    auto* mark = new BrandMark::Filled(26, &root);
    mark->move(0, 0);
    QImage image = mark->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(4, 13)), Palette::dark().primary);
    Theme::setScheme(&root, ColorScheme::light);
    image = mark->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(4, 13)), Palette::light().primary);
}

TEST(BrandMarkTest, OutlineEdgeOnTheSquareEdge) {
    QImage image(40 * 4, 40 * 4, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(4);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        BrandMark::paintOutline(painter, QRectF(0, 0, 40, 40), Qt::black);
    }
    const double w = 17.0 / 260 * 40;  // 2.6
    EXPECT_EQ(alphaAt(image, 20, 0.1), 255);
    EXPECT_EQ(alphaAt(image, 20, w - 0.2), 255);
    EXPECT_EQ(alphaAt(image, 20, w + 0.3), 0);
    EXPECT_EQ(alphaAt(image, 0.3, 0.3), 0);
}

TEST(WindowCenteringTest, CenteredOrigin) {
    struct Case { QRectF frame; QSizeF size; QPointF expected; };
    const Case cases[] = {
        {{0, 0, 1000, 800}, {620, 640}, {190, 80}},
        {{0, 0, 1001, 800}, {620, 640}, {191, 80}},          // 190.5 rounds away from zero
        {{-1440, 25, 1440, 875}, {620, 640}, {-1030, 143}},  // a screen left of the primary one
        {{0, 0, 1000, 800}, {1200, 400}, {0, 200}},          // wider than the frame: left edge wins
        {{0, 0, 1000, 800}, {620, 900}, {190, 0}},           // taller: top edge on the frame's top
        {{100, 50, 1000, 800}, {1200, 900}, {100, 50}},
        {{0, 0, 1000, 801}, {620, 640}, {190, 81}},          // 80.5 rounds away from zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowCentering::centeredOrigin(c.size, c.frame), c.expected)
            << c.frame.x() << "," << c.frame.y() << " " << c.size.width() << "x" << c.size.height();
    }
}

TEST(WindowCenteringTest, CenterMovesTheWindowOntoItsScreen) {
    QWidget window;
    window.resize(300, 200);
    QPointF origin = WindowCentering::center(&window);
    ASSERT_NE(window.screen(), nullptr);
    const QRect area = window.screen()->availableGeometry();
    EXPECT_EQ(origin, WindowCentering::centeredOrigin(QSizeF(window.frameGeometry().size()), QRectF(area)));
    EXPECT_EQ(QPointF(window.frameGeometry().topLeft()), origin);
}

TEST(BrandMarkTest, ContinuousCorners) {
    const QRectF square(0, 0, 26, 26);
    QPainterPath path = BrandMark::continuousRoundedRect(square, 8);
    // Edges are straight in the middle; the corner eases in from 1.6 r along each edge.
    EXPECT_TRUE(path.contains(QPointF(13, 0.01)));
    EXPECT_TRUE(path.contains(QPointF(0.01, 13)));
    EXPECT_TRUE(path.contains(QPointF(25.99, 13)));
    EXPECT_TRUE(path.contains(QPointF(13, 25.99)));
    // On the diagonal it meets the circle of radius 8, as a circular corner does.
    const double onCircle = 8 - 8 / std::sqrt(2.0);
    EXPECT_TRUE(path.contains(QPointF(onCircle + 0.1, onCircle + 0.1)));
    EXPECT_FALSE(path.contains(QPointF(onCircle - 0.1, onCircle - 0.1)));
    EXPECT_TRUE(path.contains(QPointF(25.9 - onCircle, 25.9 - onCircle)));
    EXPECT_FALSE(path.contains(QPointF(26 - onCircle + 0.1, onCircle - 0.1)));
    // Where a circular corner is already straight again (x = 8), the continuous one still curves.
    QPainterPath circular;
    circular.addRoundedRect(square, 8, 8);
    auto edgeY = [](const QPainterPath& shape, double x) {
        double y = 0;
        while (!shape.contains(QPointF(x, y)) && y < 13) y += 0.001;
        return y;
    };
    EXPECT_LT(edgeY(circular, 8.5), 0.002);
    EXPECT_GT(edgeY(path, 8.5), 0.05);
    EXPECT_LT(edgeY(path, 13), 0.002);
    EXPECT_NEAR(path.boundingRect().width(), 26, 1e-6);
    EXPECT_NEAR(path.boundingRect().height(), 26, 1e-6);
    // No smoothing is the circular corner.
    QPainterPath plain = BrandMark::continuousRoundedRect(square, 8, 0);
    EXPECT_LT(edgeY(plain, 8.5), 0.002);
    EXPECT_NEAR(edgeY(plain, 4), edgeY(circular, 4), 0.01);
}
