#pragma once
// The Voice window's page while a rewrite runs: the draft being rewritten,
// a ring of the whole rewrite's progress beside the attempt (or block) line,
// and the text received so far once there is any. It has no control.

#include <cstdint>
#include <string>

#include <QWidget>

#include "VoiceRuntime/RewriteProgress.h"

namespace Parvelle {

class ProgressRing;
class TextLabel;
namespace VoiceBlocks {
class ReadOnlyProse;
}

class VoiceRewritingPage : public QWidget {
    Q_OBJECT
public:
    // What one report of the run shows, and the counts its line names.
    struct Progress {
        std::int64_t seedsRun = 1;  // the attempt of the whole pass, or the block of the block pass
        std::int64_t seed = 0;
        double fraction = 0;
        std::string partial;
        VoiceRuntime::RewritePass pass = VoiceRuntime::RewritePass::whole;
        std::int64_t seedCount = 0;   // the run's base seeds
        std::int64_t blockCount = 0;  // the blocks of the draft being rewritten
    };

    VoiceRewritingPage(const std::string& draft, const Progress& progress, QWidget* parent = nullptr);
    void setDraft(const std::string& draft);
    void setProgress(const Progress& progress);

    // "Writing attempt 2 of 3, seed 20260902" or "Rewriting block 3 of 5".
    static QString line(const Progress& progress);

    ProgressRing* ring() const { return ring_; }
    TextLabel* statusLine() const { return line_; }
    VoiceBlocks::ReadOnlyProse* draftText() const { return draft_; }
    // Shown only while some text has arrived.
    QWidget* partialSection() const { return partialSection_; }
    VoiceBlocks::ReadOnlyProse* partialText() const { return partial_; }

private:
    VoiceBlocks::ReadOnlyProse* draft_;
    ProgressRing* ring_;
    TextLabel* line_;
    QWidget* partialSection_;
    VoiceBlocks::ReadOnlyProse* partial_;
};

}  // namespace Parvelle
