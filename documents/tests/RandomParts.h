/*
 * Header-only generators for the differential tests, driven by a caller's seeded mt19937 so that
 * every round can be repeated. options cycles through no options, all options and a random mix.
 * part joins text elements, deleted text, runs split by a soft hyphen, and raw tag fragments, some
 * of them malformed.
 */
#pragma once
// Random Word XML parts for the differential tests: nested text boxes, loose
// elements, unclosed and stray paragraph tags, tags cut short, stand-ins before
// and after the elements, references, line ends, deleted text and soft hyphens.

#include <random>
#include <string>
#include <vector>

#include "engine/Model.h"

namespace RandomParts {

// The options of one round: none, all, then a random mix, in turn.
inline ParvelleEngine::CleanOptions options(int round, std::mt19937& rng) {
    ParvelleEngine::CleanOptions options;
    switch (round % 3) {
    case 0: break;
    case 1: options = ParvelleEngine::CleanOptions::max(); break;
    default:
        // Each option is switched on by an independent coin flip.
        for (auto key : ParvelleEngine::CleanOptions::optionKeys) options[key] = rng() % 2 == 0;
    }
    return options;
}

// Returns zero to four pieces, so the text may be empty. The pieces include valid and unknown
// references, CRLF and lone line ends.
inline std::string text(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {"word", " ", "  ", "\u200B", "\u00A0", "p\u0430y", " \u2014 ", "\t",
                                                    "\u200D", "\u05D0", "\u200F", "e\u0301", "\uFF21", "\u2019", "x",
                                                    "&amp;", "&#x200B;", "&#13;", "&lt;", "&bogus;", "\r\n", "\n"};
    std::string t;
    const int n = static_cast<int>(rng() % 5);
    for (int k = 0; k < n; ++k) t += pieces[rng() % pieces.size()];
    return t;
}

inline std::string part(std::mt19937& rng) {
    static const std::vector<std::string> tags = {
        "<w:p>", "</w:p>", "<w:p w:rsidR=\"00AB12CD\">", "<w:p/>", "<w:r>", "</w:r>", "<w:r/>", "<w:tab/>", "<w:br/>",
        "<w:cr/>", "<w:txbxContent>", "</w:txbxContent>", "<w:rPr><w:b/></w:rPr>", "<w:t>", "</w:t>", "<w:t", ">", "<",
        "<w:tab", "text", "<w:t <w:t>", "<w:r <w:t>x</w:t>", "<w:t\u00A0w:x=\"1\">", "<w:t\u2003>", "<w:tabs/>",
        "<w:brk/>", "</w:tab>", "<w:p\n>", "<w:r\t/>", "<w:pPr>", "< w:p>", "<w:t/>", "<w:cr>", "<w:p <w:r>",
        "<w:softHyphen/>", "<w:softHyphen w:x=\"1\"/>", "<w:softHyphen>", "</w:softHyphen>", "<w:softHyphen ",
        "<w:softHyphenX/>", "<w:noBreakHyphen/>", "<w:delText>", "</w:delText>", "<w:del w:id=\"1\">", "</w:del>"};
    std::string xml = "<w:document><w:body>";
    const int n = 1 + static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k) {
        // Cases 0 and 1 give a plain text element (two chances in six), and case 2 picks one of
        // three special forms. Cases 3 to 5 (half the time) add one raw tag from the list.
        switch (rng() % 6) {
        case 0:
        case 1: xml += "<w:t>" + text(rng) + "</w:t>"; break;
        case 2:
            switch (rng() % 4) {
            case 0: xml += "<w:delText xml:space=\"preserve\">" + text(rng) + "</w:delText>"; break;
            case 1: xml += "<w:r><w:t>" + text(rng) + "</w:t><w:softHyphen/><w:t>" + text(rng) + "</w:t></w:r>"; break;
            default: xml += "<w:t xml:space=\"preserve\">" + text(rng) + "</w:t>"; break;
            }
            break;
        default: xml += tags[rng() % tags.size()]; break;
        }
    }
    // Half of the parts stop without closing the body and document.
    if (rng() % 2) xml += "</w:body></w:document>";
    return xml;
}

}  // namespace RandomParts
