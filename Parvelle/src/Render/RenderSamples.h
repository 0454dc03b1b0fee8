#pragma once
// The fixed sample content of the design renders: the texts the scenarios
// paste and the documents are made of.

#include <string>

namespace Parvelle::DesignRenders::Samples {

// Two lines with a look-alike letter, a zero width space, an em dash, a curly
// apostrophe, a family emoji joined by zero width joiners, a no-break space
// and a word joiner: 172 bytes, 149 code points.
const std::string& hiddenCharacters();
// Plain ASCII with nothing to clean: 56 bytes.
const std::string& cleanSentence();
// Four paragraphs of plain ASCII full of prose habits: 1,498 bytes.
const std::string& habitsParagraph();
// The Word document's text: the hidden-character sample, the habits
// paragraph and the hidden-character sample again, parted by blank lines.
const std::string& wordText();
// The Markdown document's text, plain ASCII: 64 bytes.
const std::string& markdownText();

}  // namespace Parvelle::DesignRenders::Samples
