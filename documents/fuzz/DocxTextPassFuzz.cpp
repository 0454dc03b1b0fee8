// Fuzz target: a Word part cleaned paragraph by paragraph with every switch on.
// The rewritten XML must read back as the text the pass says it wrote.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "documents/Documents.h"
#include "documents/XmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ParvelleDocuments;
    const std::string xml(reinterpret_cast<const char*>(data), size);
    for (const auto& options : {ParvelleEngine::CleanOptions::none(), ParvelleEngine::CleanOptions::max()}) {
        const auto pass = cleanDocxPartText(xml, options, true);
        if (findXmlText(pass.xml) != pass.cleanedText) std::abort();
        if (pass.text != findXmlText(xml)) std::abort();
    }
    return 0;
}
