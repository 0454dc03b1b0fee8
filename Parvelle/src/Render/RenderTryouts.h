#pragma once
// Onboarding try-outs for the design renders. Each works on an in-memory
// clipboard of its own, so copying its sample reaches neither the user's
// clipboard nor another try-out's, and by default the delayed work it hands
// out (the end of a press highlight) is dropped, so a lit press stays lit.

#include <memory>

#include "Parvelle/Onboarding/TryoutCoordinator.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"

namespace Parvelle {
class PasteBoxCoordinator;
}

namespace Parvelle::DesignRenders {

class RenderTryout {
public:
    // Drops the work without ever running it.
    static void dropScheduledWork(double delaySeconds, std::function<void()> work);

    // The onboarding sample, cleaned with every option off by a new engine
    // cleaner, with clean-on-copy off; nothing copied, nothing pasted yet.
    explicit RenderTryout(TryoutCoordinator::Schedule schedule = &dropScheduledWork, bool reducesMotion = false);
    ~RenderTryout();
    RenderTryout(const RenderTryout&) = delete;
    RenderTryout& operator=(const RenderTryout&) = delete;

    TryoutCoordinator& coordinator() { return *tryout_; }
    const Pasteboard& pasteboard() const { return pasteboard_; }

private:
    FakePasteboard pasteboard_;
    std::unique_ptr<PasteBoxCoordinator> pasteBox_;
    std::unique_ptr<TryoutCoordinator> tryout_;
};

}  // namespace Parvelle::DesignRenders
