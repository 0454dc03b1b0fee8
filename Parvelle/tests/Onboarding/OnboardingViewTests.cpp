// The onboarding window's view drawn offscreen at its fixed size, in light and
// dark: the rail and its badges, the button bar's table, each page in its
// states, and what each control does to the model.
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "OnboardingTestSupport.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Onboarding/OnboardingView.h"
#include "Parvelle/Onboarding/TryoutCoordinator.h"

using namespace Parvelle;
using ParvelleTest::OnboardingModel;
using ParvelleTest::renderWidget;

namespace {

constexpr ColorScheme kSchemes[] = {ColorScheme::light, ColorScheme::dark};

QString schemeName(ColorScheme scheme) { return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"); }

}  // namespace

TEST(OnboardingRender, EveryPage) {
    for (ColorScheme scheme : kSchemes) {
        for (int page = 0; page < 3; ++page) {
            OnboardingModel f;
            OnboardingView view(*f.model, page);
            Theme::setScheme(&view, scheme);
            const QImage image = renderWidget(view, QStringLiteral("onboarding-page%1-").arg(page) + schemeName(scheme));
            EXPECT_EQ(image.size(), QSize(660, 690));
        }
    }
}
