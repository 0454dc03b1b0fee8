#pragma once
// The application's text cleaner over the text engine. The app keeps its own
// copy of the engine's model and converts kinds, flags and actions by their
// raw strings; the summary and the change flag are counted again here.

#include "Parvelle/Cleaning/TextCleaning.h"

namespace ParvelleEngine {
struct Finding;
class FindingList;
struct CleanOptions;
}  // namespace ParvelleEngine

namespace Parvelle {

class EngineCleaner : public TextCleaning {
public:
    std::vector<Finding> find(const std::string& text) const override;
    CleanResult clean(const std::string& text, const CleanOptions& options) const override;
    using TextCleaning::clean;

    // Stops the process when the engine reports a kind, flag or action the app
    // does not know (the two models are out of step).
    static Finding map(const ParvelleEngine::Finding& finding);
    // Every finding of a clean, in order: the same as map on each, with each
    // kind, flag, action, name and replacement converted once per clean.
    static std::vector<Finding> mapAll(const ParvelleEngine::FindingList& findings);
    static ParvelleEngine::CleanOptions engineOptions(const CleanOptions& options);
};

namespace TextCleanerFactory {
// The cleaner over the text engine.
std::shared_ptr<TextCleaning> live();
}  // namespace TextCleanerFactory

}  // namespace Parvelle
