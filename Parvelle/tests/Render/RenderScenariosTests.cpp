// The render models: each scenario's model as the screens see it, built from
// its own record in the throw-away suite, without a mirror file, without
// touching the clipboard, with the trust and updater it names.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <set>

#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/Onboarding/OnboardingSample.h"
#include "Parvelle/Platform/Accessibility.h"
#include "Parvelle/Render/DesignRenders.h"
#include "QtTestSupport.h"
#include "Render/RenderSamples.h"
#include "Render/RenderScenarios.h"

using namespace Parvelle;
using namespace Parvelle::DesignRenders;

TEST(RenderScenarios, TheBaseRecordIsTheDefaultsWithSetupDoneAndTheNoticeSeen) {
    Preferences expected;
    expected.hasCompletedOnboarding = true;
    expected.hasSeenDegradedModeNotice = true;
    EXPECT_EQ(RenderScenarios::basePreferences(), expected);
    const Preferences base = RenderScenarios::basePreferences();
    EXPECT_EQ(base.options, CleanOptions::none());
    EXPECT_FALSE(base.cleanOnCopyEnabled);
    EXPECT_FALSE(base.launchAtLogin);
    EXPECT_EQ(base.disabledBundleIdentifiers, Preferences::suggestedDisabledBundleIdentifiers());
    EXPECT_EQ(base.onboardingStep, 0);
    EXPECT_FALSE(base.hasDeclinedRelocation);
    EXPECT_EQ(base.voicePronoun, "they");
}

TEST(RenderScenarios, EachModelShowsItsOwnState) {
    ParvelleTest::app();
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    const bool systemTrust = AccessibilityService().isTrusted();
    QString suitePath;
    {
        RenderScenarios scenarios;
        suitePath = scenarios.suite().path();

        using S = Scenario;
        struct Expected {
            S scenario;
            bool setupDone;
            bool noticeSeen;
            bool trusted;
            bool awaiting;
            std::optional<std::string> cleaned;  // the paste box's text before its clean
        };
        const Expected table[] = {
            {S::hiddenCharacters, true, true, systemTrust, false, Samples::hiddenCharacters()},
            {S::cleanSentence, true, true, systemTrust, false, Samples::cleanSentence()},
            {S::emptyPasteBox, true, true, systemTrust, false, std::nullopt},
            // Built right after scenarios that saved true into the same suite.
            {S::degradedMode, true, false, systemTrust, false, std::nullopt},
            {S::setupPending, false, true, systemTrust, false, std::nullopt},
            {S::setupGranted, false, true, true, false, std::nullopt},
            {S::setupWaiting, false, true, false, true, std::nullopt},
            {S::habitsParagraph, true, true, systemTrust, false, Samples::habitsParagraph()},
            {S::habitsShort, true, true, systemTrust, false, Samples::hiddenCharacters()},
            {S::sampleDocuments, true, true, systemTrust, false, std::nullopt},
            {S::noDocuments, true, true, systemTrust, false, std::nullopt},
            {S::updatesOff, true, true, systemTrust, false, std::nullopt},
        };
        for (const Expected& e : table) {
            SCOPED_TRACE(static_cast<int>(e.scenario));
            const RenderModel& render = scenarios.render(e.scenario);
            AppModel& model = *render.model;
            EXPECT_EQ(model.preferences().hasCompletedOnboarding, e.setupDone);
            EXPECT_EQ(model.isShowingOnboarding(), !e.setupDone);
            EXPECT_EQ(model.preferences().hasSeenDegradedModeNotice, e.noticeSeen);
            EXPECT_EQ(model.preferences().options, CleanOptions::none());
            EXPECT_FALSE(model.preferences().cleanOnCopyEnabled);
            EXPECT_EQ(model.cleanOnCopyMonitor(), nullptr);
            EXPECT_EQ(model.isAccessibilityTrusted(), e.trusted);
            EXPECT_EQ(model.isAwaitingAccessibilityAnswer(), e.awaiting);
            EXPECT_FALSE(model.isShowingFindings());
            EXPECT_EQ(model.pasteBoxOriginal(), e.cleaned);
            EXPECT_EQ(model.pasteBoxResult().has_value(), e.cleaned.has_value());
            // The suite of the run, no mirror file, and a fixture updater that never starts.
            EXPECT_EQ(render.store->mirrorPath(), std::nullopt);
            EXPECT_EQ(render.store->settings()->fileName(), suitePath);
            EXPECT_EQ(model.updater().controller(), nullptr);
            // Checks are set up as in a release, whatever feed this build names.
            EXPECT_TRUE(model.updater().policy().isStartable());
            EXPECT_FALSE(model.updater().isRunning());
            EXPECT_TRUE(model.updater().canCheckForUpdates());
            EXPECT_EQ(model.updater().lastCheckedAt(), lastUpdateCheck());
            EXPECT_EQ(model.updater().installedVersion(), QStringLiteral("1.0.0"));
            EXPECT_EQ(model.updater().automaticallyChecksForUpdates(), e.scenario != S::updatesOff);
        }

        // The two document screens' models adopt queues holding their jobs as
        // given (the others build empty ones); the first report-ready and the
        // first cleaned sample job are drawn on their own.
        EXPECT_TRUE(scenarios.documents(S::hiddenCharacters).isEmpty());
        EXPECT_TRUE(scenarios.documents(S::noDocuments).isEmpty());
        const auto& jobs = scenarios.documents(S::sampleDocuments).jobs();
        ASSERT_EQ(jobs.size(), 8u);
        EXPECT_EQ(scenarios.reportJob(), jobs[1]);
        EXPECT_EQ(scenarios.writtenJob(), jobs[0]);
        EXPECT_EQ(scenarios.reportJob().state, DocumentFileState::reportReady);
        EXPECT_EQ(scenarios.writtenJob().state, DocumentFileState::cleaned);
        // Nothing was started: a turn of the event loop leaves every job as it was.
        const std::vector<DocumentJob> before = jobs;
        ParvelleTest::waitUntil([] { return false; }, 200);
        EXPECT_EQ(scenarios.documents(S::sampleDocuments).jobs(), before);

        // The Accessibility request of setupWaiting counted one prompt and showed none.
        EXPECT_EQ(scenarios.model(S::setupWaiting).permission().promptCount, 1);
        EXPECT_EQ(scenarios.model(S::setupGranted).permission().promptCount, 0);

        // The hidden-character sample was cleaned with findings; the clean sentence had nothing to clean.
        const CleanResult& hidden = *scenarios.model(S::hiddenCharacters).pasteBoxResult();
        EXPECT_TRUE(hidden.didChangeText);
        EXPECT_FALSE(hidden.findings.empty());
        EXPECT_FALSE(scenarios.model(S::cleanSentence).pasteBoxResult()->didChangeText);

        // The prose habits: unfolded with their report where the scenario asks for them.
        for (const S scenario : {S::hiddenCharacters, S::cleanSentence, S::emptyPasteBox})
            EXPECT_FALSE(scenarios.model(scenario).proseHabits().has_value());
        const auto& paragraph = scenarios.model(S::habitsParagraph).proseHabits();
        ASSERT_TRUE(paragraph.has_value());
        EXPECT_TRUE(scenarios.model(S::habitsParagraph).isShowingHabits());
        EXPECT_EQ(paragraph->reach, ProseHabitsReport::Reach::measured);
        EXPECT_EQ(paragraph->paragraphs, 4);
        const auto& shortText = scenarios.model(S::habitsShort).proseHabits();
        ASSERT_TRUE(shortText.has_value());
        EXPECT_EQ(shortText->reach, ProseHabitsReport::Reach::tooShortForRates);
        EXPECT_TRUE(shortText->rates.empty());
    }
    // Nothing reached the clipboard, and the suite went with the run.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"));
    EXPECT_FALSE(QFile::exists(suitePath));
}

TEST(RenderScenarios, MaximumCleaningIsBuiltAfreshEachTimeAndSavesItsOptions) {
    ParvelleTest::app();
    RenderScenarios scenarios;
    AppModel& first = scenarios.buildMaximumCleaning();
    AppModel& second = scenarios.buildMaximumCleaning();
    EXPECT_NE(&first, &second);
    for (AppModel* model : {&first, &second}) {
        EXPECT_EQ(model->preferences().options, CleanOptions::max());
        EXPECT_TRUE(model->preferences().hasCompletedOnboarding);
    }
    // The changed record went into the suite through the model's own store.
    auto settings = scenarios.suite().settings();
    EXPECT_EQ(PreferencesStore(settings.get(), std::nullopt).load().options, CleanOptions::max());
    // The models built before keep what they read.
    EXPECT_EQ(scenarios.model(Scenario::hiddenCharacters).preferences().options, CleanOptions::none());
}

TEST(RenderScenarios, TheTryoutsStandInTheirFourStatesEachOnAClipboardOfItsOwn) {
    ParvelleTest::app();
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    RenderScenarios scenarios;
    const std::string sample(OnboardingSample::text);

    // The sample as the hiddenCharacters paste box cleans it, every option off.
    const CleanResult& cleaned = scenarios.cleanedSample();
    EXPECT_TRUE(cleaned.didChangeText);
    EXPECT_EQ(cleaned, scenarios.model(Scenario::hiddenCharacters).pasteBoxCoordinator().clean(sample));
    EXPECT_EQ(cleaned.text.find("\u200B"), std::string::npos);

    struct Expected {
        Tryout which;
        std::string pasted;
        TryoutVerdict verdict;
        std::int64_t presses;
    };
    const std::int64_t removed = cleaned.summary.changed();
    ASSERT_GT(removed, 0);
    const Expected table[] = {
        {Tryout::step1, "", TryoutVerdict::waiting(), 0},
        {Tryout::done, cleaned.text, TryoutVerdict::cleaned(removed), 0},
        {Tryout::stillHiding, sample, TryoutVerdict::stillHiding(removed), 0},
        {Tryout::pressed, "", TryoutVerdict::waiting(), 1},
    };
    std::set<TryoutCoordinator*> distinct;
    for (const Expected& e : table) {
        SCOPED_TRACE(static_cast<int>(e.which));
        TryoutCoordinator& tryout = scenarios.tryout(e.which);
        distinct.insert(&tryout);
        EXPECT_TRUE(tryout.didCopySample());
        EXPECT_EQ(tryout.expected(), cleaned);
        EXPECT_EQ(tryout.pasted(), e.pasted);
        EXPECT_EQ(tryout.verdict(), e.verdict);
        EXPECT_EQ(tryout.pressCount(), e.presses);
        EXPECT_EQ(tryout.isAcknowledgingPress(), e.presses > 0);
        // Reduced motion off: the press is drawn with its animation.
        EXPECT_TRUE(tryout.pressFeedback().isAnimated);
    }
    EXPECT_EQ(distinct.size(), 4u);

    // The press stays lit: the end of its highlight is never run.
    ParvelleTest::waitUntil([] { return false; }, 2 * static_cast<int>(TryoutCoordinator::pressHighlightDuration * 1000));
    EXPECT_TRUE(scenarios.tryout(Tryout::pressed).isAcknowledgingPress());
    // The sample went to the try-outs' own clipboards only.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"));
}

TEST(RenderTryout, CopiesToItsOwnClipboardAndRunsScheduledWorkOnlyWhenGivenASchedule) {
    RenderTryout first, second;
    ASSERT_TRUE(first.coordinator().copySample());
    EXPECT_EQ(first.pasteboard().string(), QString::fromStdString(std::string(OnboardingSample::text)));
    EXPECT_EQ(second.pasteboard().string(), std::nullopt);

    std::vector<double> delays;
    RenderTryout scheduled([&](double delay, std::function<void()> work) {
        delays.push_back(delay);
        work();
    });
    scheduled.coordinator().hotkeyDidFire();
    EXPECT_EQ(delays, std::vector<double>{TryoutCoordinator::pressHighlightDuration});
    EXPECT_FALSE(scheduled.coordinator().isAcknowledgingPress());
    EXPECT_EQ(scheduled.coordinator().pressCount(), 1);

    RenderTryout still(&RenderTryout::dropScheduledWork, true);
    EXPECT_FALSE(still.coordinator().pressFeedback().isAnimated);
}

TEST(RenderSamples, TheTextsAreExactlyTheirSizes) {
    auto codePoints = [](const std::string& text) {
        return QString::fromStdString(text).toUcs4().size();
    };
    struct Case {
        const std::string& text;
        std::size_t bytes;
        qsizetype scalars;
    };
    const Case cases[] = {
        {Samples::hiddenCharacters(), 172, 149},
        {Samples::cleanSentence(), 56, 56},
        {Samples::habitsParagraph(), 1498, 1498},
        {Samples::wordText(), 1846, 1800},
        {Samples::markdownText(), 64, 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text.size(), c.bytes);
        EXPECT_EQ(codePoints(c.text), c.scalars);
    }
    const QList<uint> hidden = QString::fromStdString(Samples::hiddenCharacters()).toUcs4();
    // The characters outside printable ASCII, where they stand.
    const std::vector<std::pair<int, uint>> marks{{4, 0x430},    {24, 0x200B},   {43, 0x2014},  {46, 0x2019},
                                                  {66, 0x0A},    {100, 0x1F468}, {101, 0x200D}, {102, 0x1F469},
                                                  {103, 0x200D}, {104, 0x1F467}, {121, 0xA0},   {133, 0x2060}};
    std::vector<std::pair<int, uint>> found;
    for (int i = 0; i < hidden.size(); ++i)
        if (hidden[i] > 0x7E || hidden[i] < 0x20) found.emplace_back(i, hidden[i]);
    EXPECT_EQ(found, marks);
    EXPECT_EQ(Samples::habitsParagraph().find("\n\n\n"), std::string::npos);
    EXPECT_EQ(std::count(Samples::habitsParagraph().begin(), Samples::habitsParagraph().end(), '\n'), 6);
}
