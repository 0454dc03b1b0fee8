// Notices under the tray icon: the center's timing with a manual clock (an old
// expiry never hides a newer notice, dismissal hides at once), the placement
// under the icon and its fallback, the bubble's outline and hit area, and the
// continue notice end to end with its panel.
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "Parvelle/MenuBar/ContinueNotice.h"
#include "Parvelle/MenuBar/MenuBarNoticeCenter.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "QtTestSupport.h"

using namespace Parvelle;

namespace {

// A clock that runs scheduled work when told the time has come.
struct ManualClock {
    double now = 0;
    std::multimap<double, std::function<void()>> pending;

    MenuBarNoticeCenter<int>::Schedule schedule() {
        return [this](double delay, std::function<void()> work) { pending.emplace(now + delay, std::move(work)); };
    }
    void advance(double seconds) {
        const double until = now + seconds;
        while (!pending.empty() && pending.begin()->first <= until) {
            auto node = pending.extract(pending.begin());
            now = node.key();
            node.mapped()();
        }
        now = until;
    }
};

struct Recorder {
    std::vector<int> presented;
    int withdrawn = 0;
};

std::unique_ptr<MenuBarNoticeCenter<int>> makeCenter(ManualClock& clock, Recorder& rec) {
    return std::make_unique<MenuBarNoticeCenter<int>>(
        MenuBarNotices::visibleDuration, clock.schedule(), [&rec](const int& n) { rec.presented.push_back(n); },
        [&rec] { ++rec.withdrawn; });
}

using Presentation = MenuBarNoticeCenter<int>::Presentation;

}  // namespace

TEST(NoticeCenter, ExpiresAfterItsDurationOnce) {
    ManualClock clock;
    Recorder rec;
    auto center = makeCenter(clock, rec);
    EXPECT_EQ(center->announce(1), Presentation::shown);
    EXPECT_TRUE(center->isShowing());
    EXPECT_EQ(rec.presented, std::vector<int>{1});
    clock.advance(4.49);
    EXPECT_EQ(rec.withdrawn, 0);
    clock.advance(0.01);
    EXPECT_EQ(rec.withdrawn, 1);
    EXPECT_FALSE(center->isShowing());
    clock.advance(100);
    EXPECT_EQ(rec.withdrawn, 1);
}

TEST(NoticeCenter, AnOldExpiryNeverHidesANewerNotice) {
    ManualClock clock;
    Recorder rec;
    auto center = makeCenter(clock, rec);
    center->announce(1);
    clock.advance(3);
    EXPECT_EQ(center->announce(2), Presentation::extended);
    EXPECT_EQ(rec.presented, (std::vector<int>{1, 2}));
    clock.advance(1.5);  // the first expiry (at 4.5 s) runs and must do nothing
    EXPECT_EQ(rec.withdrawn, 0);
    EXPECT_TRUE(center->isShowing());
    clock.advance(2.99);
    EXPECT_EQ(rec.withdrawn, 0);
    clock.advance(0.01);  // 4.5 s after the second announcement
    EXPECT_EQ(rec.withdrawn, 1);
    EXPECT_FALSE(center->isShowing());
}

TEST(NoticeCenter, DismissHidesAtOnceAndDisarmsTheExpiry) {
    ManualClock clock;
    Recorder rec;
    auto center = makeCenter(clock, rec);
    center->dismiss();  // nothing up: nothing happens
    EXPECT_EQ(rec.withdrawn, 0);
    EXPECT_EQ(center->generation(), 0);

    center->announce(1);
    clock.advance(1);
    center->dismiss();
    EXPECT_EQ(rec.withdrawn, 1);
    EXPECT_FALSE(center->isShowing());
    center->dismiss();
    EXPECT_EQ(rec.withdrawn, 1);

    // Announce after dismiss: shown again, and only its own expiry hides it.
    clock.advance(1);
    EXPECT_EQ(center->announce(2), Presentation::shown);
    clock.advance(2.5);  // the first expiry is due now and must not hide the new notice
    EXPECT_EQ(rec.withdrawn, 1);
    EXPECT_TRUE(center->isShowing());
    clock.advance(2);
    EXPECT_EQ(rec.withdrawn, 2);
    EXPECT_EQ(center->generation(), 3);
}

TEST(NoticeCenter, AnExpiryOfAReleasedCenterDoesNothing) {
    ManualClock clock;
    Recorder rec;
    auto center = makeCenter(clock, rec);
    center->announce(1);
    center.reset();
    clock.advance(10);
    EXPECT_EQ(rec.withdrawn, 0);
}

TEST(NoticeCenter, MainQueueScheduleRunsOnTheEventLoop) {
    ParvelleTest::app();
    bool ran = false;
    MenuBarNotices::mainQueueSchedule(0.01, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return ran; }));
}

TEST(NoticeAnchor, PlacesTheCardUnderTheIconWithinTheScreen) {
    const QRectF screen(0, 0, 1440, 900);
    struct Case {
        std::optional<double> anchor;
        double x;
        double arrow;
    };
    const std::vector<Case> cases{
        {1000, 726, 274},            // right edge 26 points right of the icon
        {100, 12, 88},               // kept 12 points from the left
        {1430, 1128, 277},           // kept 12 points from the right, arrow clamped
        {std::nullopt, 1128, 274},   // no icon: right edge, arrow 26 points in
    };
    for (const auto& c : cases) {
        const auto placement = MenuBarNoticePanel::placement(300, true, c.anchor, screen);
        EXPECT_EQ(placement.x, c.x);
        ASSERT_TRUE(placement.arrowX.has_value());
        EXPECT_EQ(*placement.arrowX, c.arrow);
        EXPECT_EQ(placement.visibleFrame, screen);
    }
    const auto origin = NoticeAnchor::origin(QSizeF(300, 50), 1000, QRectF(0, 30, 1440, 870));
    EXPECT_EQ(origin.y(), 38);  // hangs 8 below the top of the visible area
    EXPECT_EQ(NoticeAnchor::origin(QSizeF(300, 0), 1000.5, screen).x(), 727);  // halves away from zero
    // A panel too narrow for the arrow beside its corners: the middle.
    EXPECT_EQ(NoticeAnchor::arrowX(40, 0, 30, 14), 20);
    // Not pointing: no arrow.
    EXPECT_FALSE(MenuBarNoticePanel::placement(300, false, 1000.0, screen).arrowX.has_value());
    // No screen: the zero rectangle, nothing fails.
    EXPECT_EQ(MenuBarNoticePanel::placement(300, true, std::nullopt, QRectF()).x, -312);
}

TEST(NoticeAnchor, UsesTheTrayIconGeometryOrFallsBack) {
    ParvelleTest::app();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect icon(available.left() + 500, available.top(), 22, 22);
    const auto placed = MenuBarNoticePanel::placement(300, true, std::optional<QRect>(icon));
    EXPECT_EQ(placed.x, std::round(QRectF(icon).center().x() + 26 - 300));
    const auto fallback = MenuBarNoticePanel::placement(300, true, std::optional<QRect>(QRect()));
    EXPECT_EQ(fallback.x, available.right() + 1 - 300 - 12);
    EXPECT_EQ(*fallback.arrowX, 274);
}

TEST(NoticeBubble, ArrowJoinsTheBodyAndTakesClicks) {
    const QRectF rect(0, 0, 300, 80);
    const auto plain = NoticeBubble::path(rect, std::nullopt, 8, 14);
    EXPECT_TRUE(plain.contains(QPointF(150, 2)));
    const auto withArrow = NoticeBubble::path(rect, 100.0, 8, 14);
    EXPECT_TRUE(withArrow.contains(QPointF(100, 2)));    // inside the arrow
    EXPECT_FALSE(withArrow.contains(QPointF(150, 2)));   // above the body, beside the arrow
    EXPECT_TRUE(withArrow.contains(QPointF(100, 8.5)));  // no seam between arrow and body
    EXPECT_FALSE(withArrow.contains(QPointF(1, 9)));     // the transparent rounded corner
    EXPECT_TRUE(withArrow.contains(QPointF(150, 40)));
    // Pointing down at an icon on a bottom panel: the same outline upside down.
    const auto below = NoticeBubble::path(rect, 100.0, 8, 14, true);
    EXPECT_TRUE(below.contains(QPointF(100, 78)));
    EXPECT_FALSE(below.contains(QPointF(150, 78)));
    EXPECT_TRUE(below.contains(QPointF(150, 2)));  // the body's top edge is straight
    EXPECT_TRUE(below.contains(QPointF(150, 40)));
}

TEST(ContinueNotice, OnABottomPanelTheCardStandsAboveTheIcon) {
    ParvelleTest::app();
    ManualClock clock;
    auto panel = std::make_shared<ContinueNoticePanel>();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect icon(available.left() + 600, screen.bottom() - 24, 24, 24);
    panel->setAnchorProvider([icon] { return std::optional<QRect>(icon); });
    ContinueNoticeCenter center(panel, MenuBarNotices::visibleDuration, clock.schedule());
    center.announce(ContinueNotice::Reason::closedMidSetup);
    QWidget* window = panel->panel().window();
    ASSERT_NE(window, nullptr);
    ContinueNoticeView* view = panel->view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isArrowBelow());
    EXPECT_EQ(window->x(), std::lround(QRectF(icon).center().x() + 26 - 300));
    EXPECT_EQ(window->geometry().bottom() + 1, available.bottom() + 1 - 8);
    // The arrow is at the bottom, under the icon, and takes clicks there.
    EXPECT_TRUE(view->bubblePath().contains(QPointF(*view->arrowX(), view->height() - 2)));
    EXPECT_FALSE(view->bubblePath().contains(QPointF(*view->arrowX() + 40, view->height() - 2)));
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        Theme::setScheme(view, scheme);
        const QString dir = QDir::tempPath() + QStringLiteral("/parvelle-panel-renders");
        QDir().mkpath(dir);
        view->grab().toImage().save(dir + (scheme == ColorScheme::dark ? QStringLiteral("/notice-bottom-dark.png")
                                                                       : QStringLiteral("/notice-bottom-light.png")));
    }
    center.dismiss();
}

TEST(ContinueNotice, InTheDarkSchemeTheCardAndItsArrowStandOutAndItsTextReads) {
    ParvelleTest::app();
    // WCAG contrast of two opaque colours.
    auto contrast = [](const QColor& a, const QColor& b) {
        auto luminance = [](const QColor& c) {
            auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double x = luminance(a), y = luminance(b);
        return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
    };
    ContinueNoticeView card(ContinueNotice(ContinueNotice::Reason::closedMidSetup), 150.0);
    Theme::setScheme(&card, ColorScheme::dark);
    card.adjustSize();
    // Drawn over a dark desktop: the app's dark paper and its raised paper.
    for (const QColor desktop : {Palette::dark().paper, Palette::dark().paper2, QColor(Qt::black)}) {
        QImage image(card.size(), QImage::Format_RGB32);
        image.fill(desktop);
        card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor fill = image.pixelColor(card.width() / 2, card.height() - 5);
        EXPECT_GE(contrast(fill, desktop), 1.2) << desktop.name().toStdString();
        // The edge, the arrow's included, is lighter than the card: its outline shows.
        double edge = 0;
        for (int y = 0; y < 8; ++y)
            edge = std::max(edge, contrast(image.pixelColor(150 + 5 + y / 2, y), desktop));
        EXPECT_GE(edge, 1.5) << desktop.name().toStdString();
        double bottom = 0;
        for (int y = card.height() - 4; y < card.height(); ++y)
            bottom = std::max(bottom, contrast(image.pixelColor(card.width() / 2, y), desktop));
        EXPECT_GE(bottom, contrast(fill, desktop) + 0.2) << desktop.name().toStdString();
        // Both lines of text stay readable on the card.
        EXPECT_GE(contrast(Tokens::Notice::ink().dark, fill), 4.5);
        EXPECT_GE(contrast(Palette::dark().ink, fill), 7.0);
    }
}

TEST(ContinueNotice, TextsAndRawValues) {
    const ContinueNotice closed(ContinueNotice::Reason::closedMidSetup);
    EXPECT_EQ(closed.title, QStringLiteral("Parvelle lives up here."));
    EXPECT_EQ(closed.message, QStringLiteral("Click the tray icon to finish setting up."));
    const ContinueNotice granted(ContinueNotice::Reason::permissionGrantedWhileClosed);
    EXPECT_EQ(granted.title, QStringLiteral("Accessibility is on."));
    EXPECT_EQ(granted.message, closed.message);
    EXPECT_EQ(ContinueNotice(ContinueNotice::Reason::closedMidSetup), closed);
    EXPECT_NE(closed, granted);
    EXPECT_EQ(fromRaw<ContinueNotice::Reason>("closedMidSetup"), ContinueNotice::Reason::closedMidSetup);
    EXPECT_EQ(fromRaw<ContinueNotice::Reason>("permissionGrantedWhileClosed"),
              ContinueNotice::Reason::permissionGrantedWhileClosed);
    EXPECT_FALSE(fromRaw<ContinueNotice::Reason>("closed").has_value());
}

namespace {
struct FakePresenter : ContinueNoticePresenting {
    std::vector<ContinueNotice> shown;
    int hidden = 0;
    void show(const ContinueNotice& notice) override { shown.push_back(notice); }
    void hide() override { ++hidden; }
};
}  // namespace

TEST(ContinueNotice, CenterAnnouncesExtendsAndDismisses) {
    ManualClock clock;
    auto presenter = std::make_shared<FakePresenter>();
    ContinueNoticeCenter center(presenter, MenuBarNotices::visibleDuration, clock.schedule());
    EXPECT_FALSE(center.isShowing());
    EXPECT_EQ(center.announce(ContinueNotice::Reason::closedMidSetup), ContinueNoticeCenter::Presentation::shown);
    clock.advance(2);
    EXPECT_EQ(center.announce(ContinueNotice::Reason::permissionGrantedWhileClosed),
              ContinueNoticeCenter::Presentation::extended);
    ASSERT_EQ(presenter->shown.size(), 2u);
    EXPECT_EQ(presenter->shown[1].title, QStringLiteral("Accessibility is on."));
    clock.advance(4.4);
    EXPECT_EQ(presenter->hidden, 0);
    center.dismiss();
    EXPECT_EQ(presenter->hidden, 1);
    clock.advance(10);
    EXPECT_EQ(presenter->hidden, 1);
}

TEST(ContinueNotice, PanelShowsUnderTheAnchorAndAClickHidesIt) {
    ParvelleTest::app();
    ManualClock clock;
    auto panel = std::make_shared<ContinueNoticePanel>();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect icon(available.left() + 600, available.top(), 24, 24);
    panel->setAnchorProvider([icon] { return std::optional<QRect>(icon); });
    ContinueNoticeCenter center(panel, MenuBarNotices::visibleDuration, clock.schedule());

    center.announce(ContinueNotice::Reason::closedMidSetup);
    QWidget* window = panel->panel().window();
    ASSERT_NE(window, nullptr);
    ContinueNoticeView* view = panel->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->notice().title, QStringLiteral("Parvelle lives up here."));
    EXPECT_EQ(view->accessibleName(),
              QStringLiteral("Parvelle lives up here. Click the tray icon to finish setting up."));
    EXPECT_EQ(window->x(), std::lround(QRectF(icon).center().x() + 26 - 300));
    EXPECT_EQ(window->y(), available.top() + 8);
    ASSERT_TRUE(view->arrowX().has_value());
    EXPECT_DOUBLE_EQ(*view->arrowX(), 274);
    EXPECT_EQ(window->width(), 300);

    // A second announcement replaces the content in the same window.
    center.announce(ContinueNotice::Reason::permissionGrantedWhileClosed);
    EXPECT_EQ(panel->panel().window(), window);
    ParvelleTest::waitUntil([&] { return panel->view() && panel->view()->notice().title == QStringLiteral("Accessibility is on."); }, 500);
    ASSERT_NE(panel->view(), nullptr);
    EXPECT_EQ(panel->view()->notice().title, QStringLiteral("Accessibility is on."));

    // Render it light and dark for a look.
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        Theme::setScheme(panel->view(), scheme);
        QImage image = panel->view()->grab().toImage();
        const QString dir = QDir::tempPath() + QStringLiteral("/parvelle-panel-renders");
        QDir().mkpath(dir);
        image.save(dir + (scheme == ColorScheme::dark ? QStringLiteral("/notice-dark.png") : QStringLiteral("/notice-light.png")));
    }

    // A click on the card hides the panel; the center still counts it as up.
    QTest::mouseClick(panel->view(), Qt::LeftButton, {}, QPoint(150, 40));
    EXPECT_EQ(panel->panel().window(), nullptr);
    EXPECT_TRUE(center.isShowing());
    // Its expiry then withdraws a panel that is already gone.
    clock.advance(5);
    EXPECT_FALSE(center.isShowing());
    EXPECT_EQ(panel->panel().window(), nullptr);

    // Withdrawing hides at once.
    center.announce(ContinueNotice::Reason::closedMidSetup);
    ASSERT_NE(panel->panel().window(), nullptr);
    center.dismiss();
    EXPECT_EQ(panel->panel().window(), nullptr);
}
