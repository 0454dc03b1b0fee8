// The move offer: its states, the window that turns closing into a decline,
// the view's texts, colours and keys in each state, and renders in light and
// dark (saved under $PARVELLE_RENDER_DIR, default /tmp/parvelle-install-renders).
#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <memory>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Install/RelocationOffer.h"
#include "Parvelle/Install/RelocationView.h"
#include "Parvelle/Install/RelocationWindowController.h"
#include "QtTestSupport.h"

using namespace Parvelle;
using State = RelocationOffer::State;

namespace {

// Records each move; the test decides when (and whether) it fails.
struct MoveLog {
    int moves = 0;
    std::function<void()> fail;
    RelocationOffer::Move move() {
        return [this](const QString&, const QString&, std::function<void()> failed) {
            ++moves;
            fail = std::move(failed);
        };
    }
};

QString renderDir() { return ParvelleTest::renderDirectory(QStringLiteral("parvelle-install-renders")); }

QImage render(QWidget& widget, const QString& name) {
    widget.ensurePolished();
    widget.adjustSize();
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(renderDir() + u'/' + name + QStringLiteral(".png"));
    return image;
}

void press(QWidget& widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

}  // namespace

TEST(RelocationOffer, MovesOnceAndDeclinesOnce) {
    ParvelleTest::app();
    MoveLog log;
    int declines = 0;
    RelocationOffer offer(QStringLiteral("/tmp/P"), QStringLiteral("/home/me/Applications/P"), [&] { ++declines; },
                          log.move());
    EXPECT_EQ(offer.state(), State::offering);
    offer.move();
    offer.move();
    EXPECT_EQ(offer.state(), State::moving);
    EXPECT_EQ(log.moves, 1);
    log.fail();
    EXPECT_EQ(offer.state(), State::failed);
    offer.move();  // after a failure: nothing
    EXPECT_EQ(log.moves, 1);
    EXPECT_EQ(offer.state(), State::failed);

    offer.decline();
    offer.decline();
    EXPECT_EQ(declines, 1);
    EXPECT_TRUE(offer.didDecline());

    // A failure reported after the offer is gone changes nothing.
    std::function<void()> late;
    {
        RelocationOffer gone(QStringLiteral("/a"), QStringLiteral("/b"), {}, log.move());
        gone.move();
        late = log.fail;
    }
    late();
}

TEST(RelocationWindow, PresentingTwiceKeepsTheFirstOfferAndClosingDeclinesOnce) {
    ParvelleTest::app();
    MoveLog log;
    RelocationWindowController controller(log.move());
    EXPECT_EQ(controller.window(), nullptr);  // nothing is built before it is presented

    int first = 0, second = 0;
    controller.present(QStringLiteral("/tmp/P"), QStringLiteral("/home/me/Applications/P"), [&] { ++first; });
    RelocationView* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), AppStrings::Relocation::windowTitle);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->width(), 460);
    controller.present(QStringLiteral("/other"), QStringLiteral("/elsewhere"), [&] { ++second; });
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(controller.offer()->bundle(), QStringLiteral("/tmp/P"));

    // "Not now": the callback once, then the window closes; the close adds nothing.
    window->notNowButton()->click();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(controller.offer(), nullptr);

    // Closing with the window's own button, while open or after a failure, declines once.
    for (bool failFirst : {false, true}) {
        int declines = 0;
        controller.present(QStringLiteral("/tmp/P"), QStringLiteral("/d"), [&] { ++declines; });
        if (failFirst) {
            controller.offer()->move();
            log.fail();
            ASSERT_EQ(controller.offer()->state(), State::failed);
        }
        controller.window()->close();
        EXPECT_EQ(declines, 1) << failFirst;
        EXPECT_EQ(controller.window(), nullptr);
        ParvelleTest::waitUntil([] { return false; }, 20);  // the dropped window goes
    }
}

TEST(RelocationWindow, AClosingWhileTheMoveRunsIsNoDeclineAndAFailureShowsAgain) {
    ParvelleTest::app();
    MoveLog log;
    RelocationWindowController controller(log.move());
    int declines = 0;
    controller.present(QStringLiteral("/tmp/P"), QStringLiteral("/home/me/Applications/P"), [&] { ++declines; });
    ASSERT_NE(controller.window(), nullptr);
    controller.offer()->move();
    ASSERT_EQ(controller.offer()->state(), State::moving);

    // The close button while the copy runs: the window goes, nothing is declined, the move goes on.
    EXPECT_TRUE(controller.window()->close());
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(declines, 0);
    ASSERT_NE(controller.offer(), nullptr);
    EXPECT_FALSE(controller.offer()->didDecline());
    EXPECT_EQ(controller.offer()->state(), State::moving);
    ParvelleTest::waitUntil([] { return false; }, 20);  // the closed window goes

    // The move fails: the window comes back to say so, for the same offer.
    log.fail();
    RelocationView* again = controller.window();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(&again->offer(), controller.offer());
    EXPECT_EQ(again->title()->text(), AppStrings::Relocation::failedTitle);
    EXPECT_EQ(again->detail()->text(), AppStrings::Relocation::failed);
    EXPECT_EQ(log.moves, 1);
    // Only closing the failed move's window declines, once.
    EXPECT_TRUE(again->close());
    EXPECT_EQ(declines, 1);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(controller.offer(), nullptr);
    ParvelleTest::waitUntil([] { return false; }, 20);

    // Presented again while a move whose window was closed still runs: its window comes back, moving.
    int later = 0;
    controller.present(QStringLiteral("/tmp/P"), QStringLiteral("/d"), [&] { ++later; });
    controller.offer()->move();
    RelocationOffer* running = controller.offer();
    controller.window()->close();
    controller.present(QStringLiteral("/other"), QStringLiteral("/elsewhere"), [] {});
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.offer(), running);
    EXPECT_EQ(controller.window()->detail()->text(), AppStrings::Relocation::moving);
    EXPECT_EQ(later, 0);
}

// At quit the owner goes with the window still open: the window and the offer
// go too, and the owner hears nothing from the view while it is being taken
// apart (under the sanitizers, a look at the half-deleted view is a report).
TEST(RelocationWindow, DestroyedWithItsWindowOpenTakesTheWindowAlong) {
    ParvelleTest::app();
    MoveLog log;
    auto controller = std::make_unique<RelocationWindowController>(log.move());
    controller->present(QStringLiteral("/tmp/P"), QStringLiteral("/d"), [] {});
    QPointer<RelocationView> window = controller->window();
    QPointer<RelocationOffer> offer = controller->offer();
    ASSERT_TRUE(window && offer);
    controller.reset();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(offer.isNull());
}

TEST(RelocationWindow, AMinimisedWindowComesBackWhenOfferedAgain) {
    ParvelleTest::app();
    MoveLog log;
    RelocationWindowController controller(log.move());
    controller.present(QStringLiteral("/tmp/P"), QStringLiteral("/home/me/Applications/P"), [] {});
    RelocationView* window = controller.window();
    ASSERT_NE(window, nullptr);
    window->showMinimized();
    controller.present(QStringLiteral("/tmp/P"), QStringLiteral("/home/me/Applications/P"), [] {});
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

TEST(RelocationView, FollowsTheOfferInEachState) {
    ParvelleTest::app();
    MoveLog log;
    int declines = 0;
    RelocationOffer offer(QStringLiteral("/tmp/P"), QStringLiteral("/d"), [&] { ++declines; }, log.move());
    RelocationView view(offer);
    Theme::setScheme(&view, ColorScheme::light);
    const Palette& light = Palette::light();

    EXPECT_EQ(view.title()->text(), AppStrings::Relocation::title);
    EXPECT_EQ(view.detail()->text(), AppStrings::Relocation::how);
    EXPECT_EQ(view.detail()->resolvedColor(), light.ink3);
    EXPECT_EQ(view.symbol()->symbolName(), QStringLiteral("arrow.down.app"));
    EXPECT_EQ(view.symbol()->resolvedColor(), light.primary);
    EXPECT_FALSE(view.moveButton()->isHidden());
    EXPECT_FALSE(view.notNowButton()->isHidden());
    EXPECT_TRUE(view.closeButton()->isHidden());

    // Escape is "Not now".
    press(view, Qt::Key_Escape);
    EXPECT_EQ(declines, 1);
    // Return is "Move to Applications".
    press(view, Qt::Key_Return);
    EXPECT_EQ(offer.state(), State::moving);
    EXPECT_EQ(log.moves, 1);
    EXPECT_EQ(view.detail()->text(), AppStrings::Relocation::moving);
    EXPECT_EQ(view.title()->text(), AppStrings::Relocation::title);
    // While moving, nothing can be pressed, by mouse or key.
    EXPECT_FALSE(view.moveButton()->isEnabled());
    EXPECT_FALSE(view.notNowButton()->isEnabled());
    QTest::mouseClick(view.notNowButton(), Qt::LeftButton);
    press(view, Qt::Key_Escape);
    press(view, Qt::Key_Return);
    EXPECT_EQ(declines, 1);
    EXPECT_EQ(log.moves, 1);
    EXPECT_EQ(view.width(), 460);

    log.fail();
    EXPECT_EQ(view.title()->text(), AppStrings::Relocation::failedTitle);
    EXPECT_EQ(view.detail()->text(), AppStrings::Relocation::failed);
    EXPECT_EQ(view.detail()->resolvedColor(), light.ink2);
    EXPECT_EQ(view.symbol()->symbolName(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(view.symbol()->resolvedColor(), light.clay);
    EXPECT_TRUE(view.moveButton()->isHidden());
    EXPECT_TRUE(view.notNowButton()->isHidden());
    EXPECT_FALSE(view.closeButton()->isHidden());
    EXPECT_TRUE(view.closeButton()->isEnabled());
    EXPECT_EQ(view.width(), 460);
}

TEST(RelocationView, FailedCloseAnswersToReturnAndDeclines) {
    ParvelleTest::app();
    MoveLog log;
    int declines = 0;
    RelocationOffer offer(QStringLiteral("/tmp/P"), QStringLiteral("/d"), [&] { ++declines; }, log.move());
    RelocationView view(offer);
    offer.move();
    log.fail();
    press(view, Qt::Key_Escape);  // no cancel button when failed
    EXPECT_EQ(declines, 0);
    press(view, Qt::Key_Return);
    EXPECT_EQ(declines, 1);
}

TEST(RelocationView, RendersEveryStateInLightAndDark) {
    ParvelleTest::app();
    for (State state : {State::offering, State::moving, State::failed}) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            MoveLog log;
            RelocationOffer offer(QStringLiteral("/tmp/P"), QStringLiteral("/d"), {}, log.move());
            if (state != State::offering) offer.move();
            if (state == State::failed) log.fail();
            RelocationView view(offer);
            Theme::setScheme(&view, scheme);
            const char* names[] = {"offering", "moving", "failed"};
            const QImage image = render(view, QStringLiteral("relocation-%1-%2")
                                                  .arg(QString::fromLatin1(names[static_cast<int>(state)]),
                                                       scheme == ColorScheme::dark ? QStringLiteral("dark")
                                                                                   : QStringLiteral("light")));
            const Palette& palette = Palette::of(scheme);
            EXPECT_EQ(image.width(), 460);
            EXPECT_GT(image.height(), 150);
            // The paper reaches every edge.
            EXPECT_EQ(image.pixelColor(2, 2), palette.paper);
            EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), palette.paper);
        }
    }
}
