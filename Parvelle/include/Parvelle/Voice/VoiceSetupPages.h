#pragma once
// The setup pages of the Voice window that are a setup frame with fixed texts:
// the model server that does not answer, too little memory, the model offer,
// the download in progress, an empty clipboard and a failure. Each button
// calls the action it is given and nothing else.

#include <cstdint>
#include <functional>

#include "Parvelle/Voice/VoicePageBlocks.h"
#include "Parvelle/Voice/VoiceState.h"

namespace Parvelle {

class ParvelleButton;
class ProgressBar;

namespace VoicePages {

using Action = std::function<void()>;

// "Get Ollama" and "Check again" in a row.
VoiceBlocks::SetupFrame* ollamaMissing(Action getOllama, Action checkAgain);
// No control at all: the page can only be read.
VoiceBlocks::SetupFrame* memoryGate();
// "Download".
VoiceBlocks::SetupFrame* modelOffer(Action download);
// "Start again".
VoiceBlocks::SetupFrame* clipboardEmpty(Action startAgain);
// The title says what failed, the error's message is the body; "Start again".
VoiceBlocks::SetupFrame* failure(VoiceError error, Action startAgain);

// The download: a bar of completed out of total and its byte counts, or,
// while the total is not known (below 1), a sweeping bar and "Starting the download".
class Pulling : public VoiceBlocks::SetupFrame {
    Q_OBJECT
public:
    Pulling(std::int64_t completed, std::int64_t total, QWidget* parent = nullptr);
    void setProgress(std::int64_t completed, std::int64_t total);
    ProgressBar* bar() const { return bar_; }
    TextLabel* line() const { return line_; }

private:
    Pulling(VoiceBlocks::ProgressColumn controls, QWidget* parent);
    ProgressBar* bar_ = nullptr;
    TextLabel* line_ = nullptr;
};

}  // namespace VoicePages
}  // namespace Parvelle
