/*
 * Builds an onboarding try-out on its own fake clipboard, emptied first. A paste box coordinator
 * is set up with a new engine cleaner, no clean options and a clipboard-change hook that does
 * nothing. Over it sits a try-out coordinator for the onboarding sample, given the schedule and
 * reduced-motion answer.
 */
#include "Render/RenderTryouts.h"

#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/Onboarding/OnboardingSample.h"

namespace Parvelle::DesignRenders {

void RenderTryout::dropScheduledWork(double, std::function<void()>) {}

RenderTryout::RenderTryout(TryoutCoordinator::Schedule schedule, bool reducesMotion) {
    pasteboard_.clearContents();
    PasteBoxCoordinator::Dependencies dependencies;
    dependencies.pasteboard = &pasteboard_;
    dependencies.cleaner = [] { return std::make_shared<EngineCleaner>(); };
    dependencies.options = [] { return CleanOptions::none(); };
    dependencies.pasteboardDidChange = [](std::int64_t) {};
    // The paste box is made before the try-out coordinator, which is handed a reference to it. The
    // member order destroys them in reverse.
    pasteBox_ = std::make_unique<PasteBoxCoordinator>(std::move(dependencies));
    tryout_ = std::make_unique<TryoutCoordinator>(
        std::string(OnboardingSample::text), *pasteBox_, [] { return false; }, [] {}, std::move(schedule),
        [reducesMotion] { return reducesMotion; });
}

RenderTryout::~RenderTryout() = default;

}  // namespace Parvelle::DesignRenders
