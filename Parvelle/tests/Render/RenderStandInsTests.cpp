// Settings content the renders draw outside the settings window: the Cleaning
// tab on the model it is given (shown and written back), and the Updates
// section showing the model's own updater.
#include <memory>

#include <QCheckBox>

#include <gtest/gtest.h>

#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/MenuBar/CleanOptionsPanel.h"
#include "Parvelle/Render/RenderSheets.h"
#include "Parvelle/Settings/CleaningSettings.h"
#include "Parvelle/Updates/UpdatesSection.h"
#include "QtTestSupport.h"
#include "Render/RenderScenarios.h"

using namespace Parvelle;
using namespace Parvelle::DesignRenders;

TEST(RenderStandIns, TheCleaningTabShowsAndWritesTheOptionsOfTheModelItIsGiven) {
    ParvelleTest::app();
    RenderScenarios scenarios;
    AppModel& base = scenarios.model(Scenario::hiddenCharacters);
    AppModel& maximum = scenarios.buildMaximumCleaning();

    std::unique_ptr<QWidget> baseTab(cleaningTabStandIn(base));
    std::unique_ptr<QWidget> maximumTab(cleaningTabStandIn(maximum));
    auto* basePanel = baseTab->findChild<CleanOptionsPanel*>();
    auto* maximumPanel = maximumTab->findChild<CleanOptionsPanel*>();
    ASSERT_NE(basePanel, nullptr);
    ASSERT_NE(maximumPanel, nullptr);
    EXPECT_EQ(basePanel->options(), CleanOptions::none());
    EXPECT_EQ(maximumPanel->options(), CleanOptions::max());
    // Differing segments follow from the differing options, so each panel reflects its own model
    // rather than shared state.
    EXPECT_NE(basePanel->selectedSegment(), maximumPanel->selectedSegment());
    EXPECT_FALSE(basePanel->toggle(CleanOptionKey::punct)->isChecked());
    EXPECT_TRUE(maximumPanel->toggle(CleanOptionKey::punct)->isChecked());

    // A switch flipped in the stand-in changes that model's preferences only.
    basePanel->toggle(CleanOptionKey::punct)->click();
    EXPECT_TRUE(base.preferences().options.punct);
    EXPECT_EQ(maximum.preferences().options, CleanOptions::max());
    // A third scenario model still holds none, showing the write reached only the model behind the
    // clicked panel.
    EXPECT_EQ(scenarios.model(Scenario::cleanSentence).preferences().options, CleanOptions::none());
}

TEST(RenderStandIns, TheUpdatesSectionShowsTheModelsOwnUpdater) {
    ParvelleTest::app();
    RenderScenarios scenarios;
    struct Case {
        Scenario scenario;
        bool automatic;
    };
    // One scenario has automatic checks on and the other off, so the toggle state must come from
    // each model's own updater.
    for (const Case c : {Case{Scenario::hiddenCharacters, true}, Case{Scenario::updatesOff, false}}) {
        // Failures are tagged with the scenario's integer value to tell the two iterations apart.
        SCOPED_TRACE(static_cast<int>(c.scenario));
        std::unique_ptr<QWidget> form(updatesSectionStandIn(scenarios.model(c.scenario)));
        auto* section = form->findChild<UpdatesSection*>();
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->toggle()->isChecked(), c.automatic);
        // The toggle and check button stay enabled even when automatic checks are off.
        EXPECT_TRUE(section->toggle()->isEnabled());
        EXPECT_TRUE(section->checkNowButton()->isEnabled());
        EXPECT_TRUE(section->versionLine()->text().contains(QStringLiteral("1.0.0")));
        EXPECT_TRUE(section->lastCheckLine()->text().contains(QStringLiteral("2026")));
    }
}
