#pragma once
// The named application states the screens are drawn from, each an AppModel
// built from its own preferences in the render suite and brought into its
// state by the model's own actions, built once per run in a fixed order.

#include <map>
#include <memory>
#include <vector>

#include "Parvelle/Batch/DocumentJob.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "Render/RenderModels.h"
#include "Render/RenderTryouts.h"

namespace Parvelle::DesignRenders {

enum class Scenario {
    hiddenCharacters,   // the paste box has just cleaned the hidden-character sample
    cleanSentence,      // ... a sentence with nothing to remove
    emptyPasteBox,      // nothing pasted yet
    degradedMode,       // the clipboard-only notice not yet seen
    setupPending,       // onboarding unfinished, trust as the system says
    setupGranted,       // ... trust granted
    setupWaiting,       // ... untrusted, asked and waiting for the answer
    habitsParagraph,    // the prose-habits report of four long paragraphs
    habitsShort,        // ... of a text too short for rates
    sampleDocuments,    // the clean-files queue holding the sample jobs
    noDocuments,        // ... empty
    updatesOff,         // automatic update checks switched off
    maximumCleaning,    // every option of the maximum preset (built by the catalogue)
};

// The onboarding try-out in the four states its page is drawn in.
enum class Tryout {
    step1,        // the sample copied, nothing pasted
    done,         // the cleaned sample pasted: cleaned
    stillHiding,  // the raw sample pasted: still hiding
    pressed,      // one press of the shortcut, its highlight still lit
};

class RenderScenarios {
public:
    // Builds every scenario but maximumCleaning, in order.
    RenderScenarios();
    ~RenderScenarios();

    AppModel& model(Scenario scenario) const { return *render(scenario).model; }
    // The model with the store and Accessibility service it was built over.
    const RenderModel& render(Scenario scenario) const { return *models_.at(scenario); }
    // Builds maximumCleaning afresh; it lives until the run ends.
    AppModel& buildMaximumCleaning();

    // The onboarding sample as hiddenCharacters' paste box cleans it.
    const CleanResult& cleanedSample() const { return cleanedSample_; }
    TryoutCoordinator& tryout(Tryout which) const { return tryouts_.at(which)->coordinator(); }
    // The clean-files queue of a scenario's model. Those of sampleDocuments and
    // noDocuments hold their jobs as they were given and never start work on them.
    BatchCleaner& documents(Scenario scenario) const { return model(scenario).documents(); }
    // The first job of the sample queue whose report is ready, and the first cleaned one.
    const DocumentJob& reportJob() const { return reportJob_; }
    const DocumentJob& writtenJob() const { return writtenJob_; }

    // The shortcut the screens show: the default, with nothing grabbed or stored.
    GlobalShortcuts& shortcuts() { return shortcuts_; }
    const RenderSuite& suite() const { return suite_; }

    // What every scenario saves unless it names a difference: all defaults,
    // with onboarding done and the clipboard-only notice seen.
    static Preferences basePreferences();

private:
    struct Definition;
    static const std::vector<Definition>& definitions();
    std::unique_ptr<RenderModel> build(const Definition& definition);

    RenderSuite suite_;
    RenderModelFactory factory_;
    GlobalShortcuts shortcuts_;
    std::map<Scenario, std::unique_ptr<RenderModel>> models_;
    std::vector<std::unique_ptr<RenderModel>> maximumCleaning_;
    CleanResult cleanedSample_;
    DocumentJob reportJob_;
    DocumentJob writtenJob_;
    std::map<Tryout, std::unique_ptr<RenderTryout>> tryouts_;
};

}  // namespace Parvelle::DesignRenders
