// Where synthesised keys reach: an X11 session, XWayland inside a Wayland
// session, a Wayland session without X, or no XTEST at all.
#include <gtest/gtest.h>

#include "Parvelle/Platform/Accessibility.h"
#include "Parvelle/Platform/fake/FakeAccessibility.h"

using namespace Parvelle;

// isWaylandSession turns the session type and the Wayland display into a single flag, and
// classifyTrust combines that flag with XTEST support. Traced through the cases: XTEST with any
// sign of Wayland gives xwayland, so a capitalised "Wayland" counts, and "x11" with a Wayland
// display also counts. XTEST without any sign of Wayland gives x11. No XTEST with Wayland gives
// wayland, and no XTEST otherwise gives noXTest. Only x11 and xwayland are trusted.
TEST(TrustSituation, FromTheDisplayAndTheSession) {
    struct Case {
        bool xtestDisplay;
        QString sessionType;
        QString waylandDisplay;
        TrustSituation situation;
        bool trusted;
    };
    const Case cases[] = {
        {true, QStringLiteral("x11"), QString(), TrustSituation::x11, true},
        {true, QString(), QString(), TrustSituation::x11, true},
        {true, QStringLiteral("wayland"), QStringLiteral("wayland-0"), TrustSituation::xwayland, true},
        {true, QStringLiteral("Wayland"), QString(), TrustSituation::xwayland, true},
        {true, QStringLiteral("x11"), QStringLiteral("wayland-1"), TrustSituation::xwayland, true},
        {false, QStringLiteral("wayland"), QStringLiteral("wayland-0"), TrustSituation::wayland, false},
        {false, QStringLiteral("x11"), QString(), TrustSituation::noXTest, false},
        {false, QStringLiteral("tty"), QString(), TrustSituation::noXTest, false},
    };
    for (const Case& c : cases) {
        const TrustSituation s = classifyTrust(c.xtestDisplay, isWaylandSession(c.sessionType, c.waylandDisplay));
        // Failures print the session type and display, so the failing case can be identified.
        EXPECT_EQ(s, c.situation) << c.sessionType.toStdString() << " " << c.waylandDisplay.toStdString();
        EXPECT_EQ(isTrusted(s), c.trusted);
    }
}

// The service's bool argument alone picks x11 or noXTest here. The fake counts calls to
// requestTrust, and setSituation changes what isTrusted reports without adding to that count.
TEST(TrustSituation, TheServiceAndItsFake) {
    EXPECT_EQ(AccessibilityService(true).situation(), TrustSituation::x11);
    EXPECT_EQ(AccessibilityService(false).situation(), TrustSituation::noXTest);
    FakeAccessibility fake(TrustSituation::wayland);
    EXPECT_FALSE(fake.isTrusted());
    // There is no prompt: asking answers the current state.
    EXPECT_FALSE(fake.requestTrust());
    fake.setSituation(TrustSituation::xwayland);
    EXPECT_TRUE(fake.isTrusted());
    EXPECT_EQ(fake.requests, 1);
}
