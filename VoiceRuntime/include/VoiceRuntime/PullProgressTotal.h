#pragma once
// The progress of a whole model download. The server reports each layer of
// the model on its own, one after another, each with its own counts; the
// whole download is the sum over the layers seen so far, and its fraction
// never goes back, also when a layer that is new adds to the total.

#include <cstdint>
#include <map>
#include <string>

#include "VoiceRuntime/OllamaTypes.h"

namespace VoiceRuntime {

class PullProgressTotal {
public:
    // Takes one report of the server and answers the download's progress so
    // far: its status, and the bytes completed and in all (no digest).
    OllamaPullProgress add(const OllamaPullProgress& report);

private:
    struct Layer {
        std::int64_t completed = 0;
        std::int64_t total = 0;
    };
    std::map<std::string, Layer> layers_;  // by digest
    double shown_ = 0;  // the largest fraction answered so far
};

}  // namespace VoiceRuntime
