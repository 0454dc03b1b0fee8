// Fuzz target: the XML text-node pass, XML and HTML references, and the
// alignment of a cleaned paragraph over its runs.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Alignment.h"
#include "common/Unicode.h"
#include "documents/HtmlEntities.h"
#include "documents/XmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ParvelleDocuments;
    const std::string xml(reinterpret_cast<const char*>(data), size);
    // An identity transform must give back the input byte for byte.
    const auto same = cleanXmlTextNodes(xml, [](const std::string& s) { return s; });
    if (same.xml != xml || same.changedNodes != 0) std::abort();
    // A transform that drops every "a" rewrites only elements holding one.
    const auto pass = cleanXmlTextNodes(xml, [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != 'a') out += c;
        return out;
    });
    std::string expected;
    for (char c : findXmlText(xml))
        if (c != 'a') expected += c;
    if (findXmlText(pass.xml) != expected) std::abort();
    (void)HtmlEntities::unescape(xml);
    (void)xmlEscape(xml);

    // Split the decoded text into runs and spread an edited copy back over them.
    const std::u32string cps = Common::toCodePoints(xml);
    std::vector<detail::Segment> segments;
    std::u32string cleaned;
    for (std::size_t i = 0; i < cps.size(); i += 7) segments.push_back({cps.substr(i, 7), (i / 7) % 5 == 4});
    for (char32_t c : cps) {
        if (c == U'a') continue;
        cleaned += c == U'b' ? std::u32string(U"bb") : std::u32string(1, c);
    }
    const auto spread = detail::distribute(segments, cleaned);
    if (spread.size() != segments.size()) std::abort();
    return 0;
}
