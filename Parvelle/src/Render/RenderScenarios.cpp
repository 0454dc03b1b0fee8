/*
 * Builds each named render scenario from a static table of definitions. For each entry, build
 * clears the shared suite's settings and saves the base preferences with the entry's edits. It
 * then hands the entry's trust override, updater and document queue to the factory and runs the
 * entry's actions on the new model. The constructor builds every entry but maximumCleaning into
 * models_, in table order. It then picks two jobs from the sample queue, cleans the onboarding
 * sample through hiddenCharacters' paste box and drives four try-outs into their states.
 * buildMaximumCleaning builds the remaining entry on demand.
 */
#include "Render/RenderScenarios.h"

#include <functional>

#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/Onboarding/OnboardingSample.h"
#include "Parvelle/Updates/ParvelleUpdater.h"
#include "Render/RenderDocuments.h"
#include "Render/RenderSamples.h"

namespace Parvelle::DesignRenders {

// The table fills these fields by position: scenario, preferences, trustOverride, updater,
// actions, documents. An empty function means build skips that step.
struct RenderScenarios::Definition {
    Scenario scenario;
    std::function<void(Preferences&)> preferences;
    // Passed to the factory inputs as it stands; none leaves trust to the factory's default.
    std::optional<bool> trustOverride;
    // Made just before the scenario; none: a plain fixture updater.
    std::function<std::shared_ptr<ParvelleUpdater>()> updater;
    // Run on the built model only after its preferences were saved and the model made.
    std::function<void(AppModel&)> actions;
    // The jobs of a queue of the scenario's own, made just before it.
    std::function<std::vector<DocumentJob>()> documents;
};

namespace {

// The text is set before the clean, so the clean acts on exactly this text.
void pasteAndClean(AppModel& model, const std::string& text) {
    model.setPasteBoxText(QString::fromStdString(text));
    model.cleanPasteBox();
}

// The habits report is of the text before the clean, computed only while it is unfolded.
void showHabitsOf(AppModel& model, const std::string& text) {
    pasteAndClean(model, text);
    model.setShowingHabits(true);
    model.refreshProseHabits();
}

// Shared by the three setup scenarios, which differ only in trust override and actions.
void unfinishedSetup(Preferences& preferences) { preferences.hasCompletedOnboarding = false; }

}  // namespace

// Built once on first call and read by both the constructor and buildMaximumCleaning.
const std::vector<RenderScenarios::Definition>& RenderScenarios::definitions() {
    using S = Scenario;
    static const std::vector<Definition> list{
        {S::hiddenCharacters, {}, {}, {}, [](AppModel& m) { pasteAndClean(m, Samples::hiddenCharacters()); }},
        {S::cleanSentence, {}, {}, {}, [](AppModel& m) { pasteAndClean(m, Samples::cleanSentence()); }},
        {S::emptyPasteBox, {}, {}, {}, {}},
        {S::degradedMode, [](Preferences& p) { p.hasSeenDegradedModeNotice = false; }, {}, {}, {}},
        {S::setupPending, unfinishedSetup, {}, {}, {}},
        {S::setupGranted, unfinishedSetup, true, {}, {}},
        {S::setupWaiting, unfinishedSetup, false, {}, [](AppModel& m) { m.allowAccessibility(); }},
        {S::habitsParagraph, {}, {}, {}, [](AppModel& m) { showHabitsOf(m, Samples::habitsParagraph()); }},
        {S::habitsShort, {}, {}, {}, [](AppModel& m) { showHabitsOf(m, Samples::hiddenCharacters()); }},
        {S::sampleDocuments, {}, {}, {}, {}, documentJobs},
        {S::noDocuments, {}, {}, {}, {}, [] { return std::vector<DocumentJob>{}; }},
        {S::updatesOff,
         {},
         {},
         [] {
             // The updater is made inside build, so each build gets a new one with automatic
             // checks already off before the model sees it.
             auto updater = RenderModelFactory::fixtureUpdater();
             updater->setAutomaticallyChecksForUpdates(false);
             return updater;
         },
         {}},
        {S::maximumCleaning,
         {},
         {},
         {},
         [](AppModel& m) { m.updatePreferences([](Preferences& p) { p.options = CleanOptions::max(); }); }},
    };
    return list;
}

// The degradedMode scenario and the setup scenarios each turn one of these two flags back to
// false.
Preferences RenderScenarios::basePreferences() {
    Preferences preferences;
    preferences.hasCompletedOnboarding = true;
    preferences.hasSeenDegradedModeNotice = true;
    return preferences;
}

RenderScenarios::RenderScenarios() : shortcuts_(new FakeHotkeyGrabber, nullptr) {
    // maximumCleaning is left out here and made only through buildMaximumCleaning.
    for (const Definition& definition : definitions())
        if (definition.scenario != Scenario::maximumCleaning) models_[definition.scenario] = build(definition);

    // The sample list always holds both.
    for (const DocumentJob& job : documents(Scenario::sampleDocuments).jobs()) {
        // A null id means no job has been taken yet, so the first job in each state wins and later
        // ones are ignored.
        if (reportJob_.id.isNull() && job.state == DocumentFileState::reportReady) reportJob_ = job;
        if (writtenJob_.id.isNull() && job.state == DocumentFileState::cleaned) writtenJob_ = job;
    }

    const std::string sample(OnboardingSample::text);
    // Needs hiddenCharacters already built by the loop above; models_.at throws for a missing
    // scenario.
    cleanedSample_ = model(Scenario::hiddenCharacters).pasteBoxCoordinator().clean(sample);
    // Each state gets its own try-out, and so its own clipboard. Each copies the sample first:
    // step1 stops there, done pastes the expected text, stillHiding pastes the raw sample, and
    // pressed fires the shortcut.
    for (const Tryout which : {Tryout::step1, Tryout::done, Tryout::stillHiding, Tryout::pressed}) {
        auto tryout = std::make_unique<RenderTryout>();
        TryoutCoordinator& coordinator = tryout->coordinator();
        coordinator.copySample();
        switch (which) {
            case Tryout::step1: break;
            case Tryout::done: coordinator.targetTextDidChange(coordinator.expected().text); break;
            case Tryout::stillHiding: coordinator.targetTextDidChange(sample); break;
            case Tryout::pressed: coordinator.hotkeyDidFire(); break;
        }
        tryouts_[which] = std::move(tryout);
    }
}

RenderScenarios::~RenderScenarios() = default;

std::unique_ptr<RenderModel> RenderScenarios::build(const Definition& definition) {
    RenderModelInputs inputs;
    // The queue is made from the entry's jobs just before the model, so no two scenarios share
    // one.
    if (definition.documents) inputs.documents = std::make_shared<BatchCleaner>(definition.documents());
    if (definition.updater) inputs.updater = definition.updater();
    inputs.trustOverride = definition.trustOverride;

    // Every scenario starts from an emptied suite, whatever was saved before.
    std::unique_ptr<QSettings> settings = suite_.settings();
    settings->clear();
    Preferences preferences = basePreferences();
    if (definition.preferences) definition.preferences(preferences);
    // Saved before the factory builds the model, so the model starts from this scenario's
    // preferences.
    PreferencesStore(settings.get(), std::nullopt).save(preferences);

    // The settings object is moved into the factory; the actions below run on the finished model.
    auto render = factory_.build(std::move(settings), inputs);
    if (definition.actions) definition.actions(*render->model);
    return render;
}

// Each call appends a new build, and earlier ones stay alive. The models sit behind unique_ptr, so
// references handed out earlier stay valid as the vector grows.
AppModel& RenderScenarios::buildMaximumCleaning() {
    for (const Definition& definition : definitions()) {
        if (definition.scenario != Scenario::maximumCleaning) continue;
        maximumCleaning_.push_back(build(definition));
        break;
    }
    return *maximumCleaning_.back()->model;
}

}  // namespace Parvelle::DesignRenders
