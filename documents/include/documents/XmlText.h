#pragma once
// Reading and rewriting the text of Word XML without an XML tree: the text
// elements are found by a scan equal to the pattern
//   (<w:t(?:[ws][^>]*)?>)([^<]*)(</w:t>)      ([ws] = the 29 whitespace code points)
// together with the same pattern for the deleted text of a tracked change,
// "w:delText", and every byte outside a changed element is copied unchanged.
// A soft hyphen, which Word stores as the element <w:softHyphen/>, is read as
// an element whose text is U+00AD: it is found where it stands in its
// paragraph, and removing that character removes the element.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ParvelleDocuments {

// The whitespace class of the Word XML patterns, in ICU syntax.
const std::string& xmlWhitespaceClass();
// The ICU text of the pattern of the elements that hold text, "w:t" and
// "w:delText" (the scan below matches exactly what it matches, and the soft
// hyphen elements besides).
std::string wTextNodePatternText();

// The text a soft hyphen element stands for.
inline constexpr std::string_view softHyphenText = "\u00AD";

// One text element: byte offsets into the XML.
struct TextNodeSpan {
    std::size_t begin = 0;      // start of the open tag
    std::size_t openEnd = 0;    // end of the open tag (just after its ">")
    std::size_t textEnd = 0;    // end of the character data (start of the close tag)
    std::size_t end = 0;        // end of the close tag
    // A soft hyphen element: it holds no character data (openEnd, textEnd and
    // end are its end) and reads as softHyphenText.
    bool softHyphen = false;
    std::string_view rawText(std::string_view xml) const { return xml.substr(openEnd, textEnd - openEnd); }
    std::string_view openTag(std::string_view xml) const { return xml.substr(begin, openEnd - begin); }
};

// The element's text: its character data decoded, or the soft hyphen.
std::string nodeText(std::string_view xml, const TextNodeSpan& node);

// Every text element, leftmost and non-overlapping, in order.
std::vector<TextNodeSpan> findTextNodes(std::string_view xml);

// The same elements one at a time, for a caller that handles each as it comes.
class TextNodeCursor {
public:
    explicit TextNodeCursor(std::string_view xml);
    // The next element, or false when there is none.
    bool next(TextNodeSpan& node);
    // Whether an element begins at `at` (where the XML holds a "<"). Cheapest
    // when asked at rising offsets, as a scan of the XML asks.
    bool matchAt(std::size_t at, TextNodeSpan& node);
    // Whether the text at `at` may begin an element: "<w:" and a first letter of
    // one of the element names (a quick test before matchAt).
    static bool mayBeginAt(std::string_view xml, std::size_t at) {
        if (at + 4 > xml.size() || xml[at] != '<' || xml[at + 1] != 'w' || xml[at + 2] != ':') return false;
        const char c = xml[at + 3];
        return c == 't' || c == 'd' || c == 's';
    }

private:
    bool softHyphenAt(std::size_t at, std::size_t afterName, TextNodeSpan& node);
    // The next `c` at or after `from`, remembered: rising queries cost one pass.
    struct NextOf {
        char c;
        bool known = false;
        std::size_t asked = 0;
        std::size_t pos = std::string_view::npos;
        std::size_t at(std::string_view s, std::size_t from);
    };
    std::string_view xml_;
    std::size_t p_;
    NextOf nextGt_{'>'};
    NextOf nextLt_{'<'};
};

// XML's own decoding of character data: the five predefined entities and
// numeric references (&#13; is CR, &#x85; is U+0085). Anything else that starts
// with "&" is not a reference and stays as it is.
std::string xmlUnescape(std::string_view text);
// Character data for XML: "&", "<", ">" as entities, CR as "&#13;" (a literal CR
// would be read back as a line feed), and code points XML 1.0 cannot hold as
// numeric references.
std::string xmlEscape(std::string_view text);

// The text of all text elements, decoded, joined with nothing between them.
std::string findXmlText(std::string_view xml);

struct XmlTextPass {
    std::string xml;
    std::int64_t changedNodes = 0;
};

// Rewrites the elements whose text `transform` changes (compared byte for byte).
XmlTextPass cleanXmlTextNodes(std::string_view xml, const std::function<std::string(const std::string&)>& transform);

// Writes new text into one element: the open tag gains xml:space="preserve" when
// the text begins or ends with whitespace and the tag names no xml:space. A soft
// hyphen element given no text is left out; given other text, it becomes a "w:t"
// element that holds it.
void appendRewrittenNode(std::string& out, std::string_view xml, const TextNodeSpan& node, std::string_view newText);

// The decoded text of the first element named `tag`, or nothing.
std::optional<std::string> tagText(std::string_view xml, std::string_view tag);
// Every element named by one of `tags` emptied of its character data, attributes kept.
std::string blankTags(std::string_view xml, const std::vector<std::string>& tags);
// Non-overlapping occurrences of needle; 0 for an empty needle.
std::int64_t countOccurrences(std::string_view text, std::string_view needle);
inline bool bytesEqual(std::string_view a, std::string_view b) { return a == b; }

}  // namespace ParvelleDocuments
