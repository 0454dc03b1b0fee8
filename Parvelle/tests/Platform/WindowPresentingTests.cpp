// Presenting a window as every window owner does when it is asked for again:
// whatever state it was left in (never shown, closed, minimised, behind
// others), it ends shown, restored and active, and a window already on the
// desktop is first brought to the user's workspace.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

#include "Parvelle/Platform/WindowPresenting.h"
#include "Parvelle/Platform/fake/FakeWorkspaceActivation.h"
#include "QtTestSupport.h"

using namespace Parvelle;

TEST(WindowPresenting, AWindowInAnyStateEndsShownRestoredAndActive) {
    ParvelleTest::app();
    std::vector<QPointer<QWidget>> brought;
    setWorkspaceActivation(std::make_unique<FakeWorkspaceActivation>(&brought));
    struct Case {
        const char* state;
        std::function<void(QWidget&)> leave;
        bool onTheDesktop;  // already there: it may be on another workspace
    };
    const Case cases[] = {
        {"never shown", [](QWidget&) {}, false},
        {"closed", [](QWidget& w) { w.show(); w.close(); }, false},
        {"minimised", [](QWidget& w) { w.show(); w.showMinimized(); }, true},
        {"minimised from maximised",
         [](QWidget& w) {
             w.showMaximized();
             w.setWindowState(w.windowState() | Qt::WindowMinimized);
         },
         true},
        {"behind another window", [](QWidget& w) { w.show(); }, true},
    };
    for (const Case& c : cases) {
        brought.clear();
        QWidget window;
        window.resize(200, 100);
        c.leave(window);
        QWidget other;
        other.show();
        other.activateWindow();

        presentWindow(&window);
        EXPECT_TRUE(window.isVisible()) << c.state;
        EXPECT_FALSE(window.isMinimized()) << c.state;
        EXPECT_TRUE(ParvelleTest::waitUntil([&] { return window.isActiveWindow(); }, 2000)) << c.state;
        EXPECT_EQ(brought.size(), c.onTheDesktop ? 1u : 0u) << c.state;
        if (c.onTheDesktop && !brought.empty()) {
            EXPECT_EQ(brought.front(), &window) << c.state;
        }
    }
    // Maximised before it was minimised: maximised again.
    QWidget window;
    window.showMaximized();
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    presentWindow(&window);
    EXPECT_TRUE(window.isMaximized());
    presentWindow(nullptr);  // nothing to present: nothing happens
    setWorkspaceActivation(nullptr);
}
