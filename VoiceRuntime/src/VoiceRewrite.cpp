// Built only with the voice engine (see CMakeLists.txt).
#include "VoiceRuntime/VoiceRewrite.h"

#include <QtGlobal>

namespace VoiceRuntime {

const nlohmann::json& defaultModelOptions() {
    // Built once, on the first call, as a function-local static. If the bundled prompt cannot
    // load, qFatal ends the process, so no caller ever gets an empty or partial options object.
    static const nlohmann::json options = [] {
        try {
            return VoiceEngine::VoicePrompt::load().optionsJSON();
        } catch (const std::exception& error) {
            qFatal("OllamaClient.defaultOptions: the bundled prompt asset v1.json failed to load (%s). This is a "
                   "packaging bug: the asset ships with the VoiceEngine target and must be present.",
                   error.what());
        }
    }();
    return options;
}

}  // namespace VoiceRuntime
