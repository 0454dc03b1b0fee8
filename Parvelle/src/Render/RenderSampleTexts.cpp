/*
 * Fixed sample texts for the renders, each built once in a function-local static and returned by
 * reference. One mixes non-ASCII code points, written as escapes, into ordinary prose. Two are
 * plain sentences with nothing to clean. One is a long multi-paragraph passage for the prose-habit
 * views. wordText joins the others into one longer document, so its findings and habits come from
 * those same texts.
 */
#include "Render/RenderSamples.h"

namespace Parvelle::DesignRenders::Samples {

const std::string& hiddenCharacters() {
    // The escapes are part of the text, and the report spreads its findings over parts by
    // code-point index, so changing them moves the counts shown in the pictures.
    static const std::string text =
        "The \u0430pple crumble recipe\u200B is finally ready \u2014 I\u2019ve tested it twice.\n"
        "We made it with the whole family \U0001F468\u200D\U0001F469\u200D\U0001F467, and it carries\u00A0a few "
        "marks\u2060 from the trip.";
    return text;
}

const std::string& cleanSentence() {
    static const std::string text = "A perfectly ordinary sentence with nothing hiding in it.";
    return text;
}

// Four paragraphs separated by blank lines, full of stock phrases, transition words and bold
// run-in labels, to fill the habit pictures.
const std::string& habitsParagraph() {
    static const std::string text =
        "In today's rapidly evolving digital landscape, understanding the fundamentals of data privacy has become "
        "increasingly crucial for organizations of every size. It is important to note that the regulatory "
        "environment continues to shift in meaningful ways. Companies must navigate a complex tapestry of "
        "requirements, obligations, and expectations. Furthermore, the consequences of non-compliance can be severe "
        "and long-lasting.\n\n"
        "Privacy is not merely a legal requirement, but rather a fundamental expectation of the modern consumer. "
        "Organizations that embrace this reality are better positioned to foster trust with their audiences. "
        "Moreover, a robust privacy programme delivers benefits that extend well beyond simple compliance. It can "
        "streamline internal processes, enhance operational clarity, and unlock new commercial opportunities.\n\n"
        "**Transparency:** organizations should clearly communicate what data they collect and why. "
        "**Minimization:** only the data that is genuinely necessary should ever be gathered. **Security:** "
        "appropriate technical measures must be in place to protect the information that is held. "
        "**Accountability:** clear ownership of privacy decisions is essential to any comprehensive programme.\n\n"
        "Ultimately, the organizations that thrive will be those that treat privacy as a strategic advantage rather "
        "than an administrative burden. It is not a box to tick, but a discipline to build. In conclusion, a "
        "holistic approach to privacy is no longer optional in today's landscape.";
    return text;
}

const std::string& wordText() {
    // A function-local static built on first use from the other statics, which are themselves
    // built on their first call, so the order of initialisation is safe. The hidden-characters
    // text appears at both ends, so findings fall in both the first and last parts.
    static const std::string text = hiddenCharacters() + "\n\n" + habitsParagraph() + "\n\n" + hiddenCharacters();
    return text;
}

const std::string& markdownText() {
    // A different sentence from cleanSentence, so that the Markdown report does not show the same
    // text as the quiet popover.
    static const std::string text = "A perfectly ordinary paragraph with nothing hiding in it at all.";
    return text;
}

}  // namespace Parvelle::DesignRenders::Samples
