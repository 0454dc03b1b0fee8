/*
 * Tests the Word-XML text helpers. findTextNodes is held to an ICU compile of the same pattern
 * text on random markup. The clean pass that rewrites text elements, xmlEscape and xmlUnescape are
 * each held to a byte-at-a-time plain form, and the tag helpers are checked on small cases. Each
 * random test uses a fixed seed, so a failure repeats on the next run, and every assertion prints
 * the input that failed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "common/Unicode.h"
#include "common/Py.h"
#include "documents/XmlText.h"

using namespace ParvelleDocuments;

namespace {

std::string removeZwsp(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Compares up to three bytes at i. A tail shorter than three bytes never matches, so the
        // last bytes are always copied. On a match, the extra two skipped here plus the loop's own
        // step pass over all three bytes of U+200B.
        if (s.compare(i, 3, "\u200B") == 0) {
            i += 2;
            continue;
        }
        out += s[i];
    }
    return out;
}

// The element spans the ICU pattern finds, as UTF-8 byte offsets.
std::vector<std::pair<std::size_t, std::size_t>> icuSpans(const std::string& xml) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe;
    // Compiled once and kept across calls, since the pattern text never changes between calls.
    static std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(wTextNodePatternText()), 0, pe, status));
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(xml);
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(text, status));
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    auto byteOffset = [&](int32_t unit) {
        std::string prefix;
        text.tempSubString(0, unit).toUTF8String(prefix);
        return prefix.size();
    };
    while (m->find(status)) spans.emplace_back(byteOffset(m->start(status)), byteOffset(m->end(status)));
    return spans;
}

}  // namespace

TEST(XmlText, ScanMatchesThePatternOnRandomInput) {
    // Near-miss names (<w:tab/>, <w:tbl>, <w:delTextX>), an unclosed "</w:t" and non-ASCII spaces
    // after the name make both scanners agree on where a name ends and which elements hold text.
    const std::vector<std::string> pieces = {"<w:t>", "<w:t ", "<w:t\u00A0", "<w:t\u3000x=\"1\">", "</w:t>", "<w:tab/>",
                                             "<w:t/>", ">", "<", "a", " ", "\u200B", "&amp;", "</w:t", "<w:tbl>", "\u2028",
                                             "<w:delText>", "<w:delText ", "</w:delText>", "<w:del>", "<w:delTextX>"};
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string xml;
        const int n = static_cast<int>(rng() % 24);
        for (int i = 0; i < n; ++i) xml += pieces[rng() % pieces.size()];
        std::vector<std::pair<std::size_t, std::size_t>> mine;
        for (const auto& node : findTextNodes(xml)) mine.emplace_back(node.begin, node.end);
        ASSERT_EQ(mine, icuSpans(xml)) << xml;
    }
}

TEST(XmlText, CleanPassEdgeCases) {
    // removeZwsp is the clean that each element's decoded text goes through.
    auto pass = [](const std::string& xml) { return cleanXmlTextNodes(xml, removeZwsp); };
    // Text the clean leaves alone keeps its bytes as written, references included, and is not
    // counted as changed.
    EXPECT_EQ(pass("<w:t>a&amp;b</w:t>").xml, "<w:t>a&amp;b</w:t>");
    EXPECT_EQ(pass("<w:t>a&amp;b</w:t>").changedNodes, 0);
    // References are decoded before the clean, so a U+200B written as a reference is removed too
    // and the element counts as changed.
    EXPECT_EQ(pass("<w:t>x&#x200B;y</w:t>").xml, "<w:t>xy</w:t>");
    EXPECT_EQ(pass("<w:t>x&#x200B;y</w:t>").changedNodes, 1);
    // Removing U+200B leaves a lone space, so the attribute is added. An element that already
    // names xml:space keeps its own value, as the next case shows.
    EXPECT_EQ(pass("<w:t> \u200B</w:t>").xml, "<w:t xml:space=\"preserve\"> </w:t>");
    EXPECT_EQ(pass("<w:t xml:space=\"default\"> \u200B</w:t>").xml, "<w:t xml:space=\"default\"> </w:t>");
    // Rewritten text escapes <, & and > but leaves the double quote as it is.
    EXPECT_EQ(pass("<w:t>\u200B&lt;&amp;&gt;\"</w:t>").xml, "<w:t>&lt;&amp;&gt;\"</w:t>");
    EXPECT_EQ(pass("<w:t>\u200B</w:t>").xml, "<w:t></w:t>");
    const std::string untouched = "<w:t/><w:tab/><w:tbl> \u200B <x/>";
    // Self-closing elements, other w: names and bytes outside any element pass through unchanged.
    EXPECT_EQ(pass(untouched).xml, untouched);
}

TEST(XmlText, CarriageReturnIsWrittenAsAReference) {
    const auto pass = cleanXmlTextNodes("<w:t>a&#13;b\u200B</w:t>", removeZwsp);
    EXPECT_EQ(pass.xml, "<w:t>a&#13;b</w:t>");
    // Traced: CR becomes &#13;, 0x01 becomes &#1;, tab and LF stay, and U+FFFE becomes &#65534;.
    EXPECT_EQ(xmlEscape("a\rb\x01\tc\n\uFFFE"), "a&#13;b&#1;\tc\n&#65534;");
    // NUL is not escaped; it passes through as the byte it is.
    EXPECT_EQ(xmlEscape(std::string("\0", 1)), std::string("\0", 1));
}

// Escaping, held to its plain form (one byte at a time) over random text with
// markup, controls, U+FFFE/U+FFFF, other characters led by 0xEF and cut sequences;
// for well-formed text without NUL, reading the escaped text gives it back.
TEST(XmlText, EscapeEqualsThePlainFormOnRandomText) {
    const auto plain = [](std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b == '&') out += "&amp;";
            else if (b == '<') out += "&lt;";
            else if (b == '>') out += "&gt;";
            else if (b < 0x20 && b != 0 && b != '\t' && b != '\n') out += "&#" + std::to_string(b) + ";";
            else if (b == 0xEF && text.substr(i, 3) == "\uFFFE") out += "&#65534;", i += 2;
            else if (b == 0xEF && text.substr(i, 3) == "\uFFFF") out += "&#65535;", i += 2;
            else out += static_cast<char>(b);
        }
        return out;
    };
    const std::vector<std::string> pieces = {"a", "word ", "&", "<", ">", "\r", "\t", "\n", "\x01", "\x1F", std::string(1, '\0'),
                                             "\uFFFE", "\uFFFF", "\uFFFD", "\uFEFF", "\xEF\xBF", "\xEF", "\u00E9", "\u2028",
                                             "\U0001F600", "&amp;"};
    std::mt19937 rng(31);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        bool wellFormed = true;
        for (int n = static_cast<int>(rng() % 12); n > 0; --n) {
            const std::string& piece = pieces[rng() % pieces.size()];
            // The round-trip check below runs only when no cut sequence or NUL was used.
            wellFormed &= piece != "\xEF\xBF" && piece != "\xEF" && piece != std::string(1, '\0');
            text += piece;
        }
        const std::string escaped = xmlEscape(text);
        ASSERT_EQ(escaped, plain(text)) << text;
        if (wellFormed) {
            ASSERT_EQ(xmlUnescape(escaped), text);
        }
    }
}

TEST(XmlText, XmlRulesForNumericReferences) {
    // XML reads &#x85; as U+0085 (HTML would read it as U+2026).
    EXPECT_EQ(xmlUnescape("a&#x85;b"), "a\u0085b");
    EXPECT_EQ(xmlUnescape("&#133;&#x80;&#13;"), "\u0085\u0080\r");
    EXPECT_EQ(xmlUnescape("&amp;&lt;&gt;&quot;&apos;"), "&<>\"'");
    // Not references under XML's rules: left as they stand.
    EXPECT_EQ(xmlUnescape("&nbsp; &amp &#0; &#xD800; &#x110000; &#X41; & ;"), "&nbsp; &amp &#0; &#xD800; &#x110000; &#X41; & ;");
    // findXmlText decodes references inside the element's text as well.
    EXPECT_EQ(findXmlText("<w:t>x&#x85;</w:t>"), "x\u0085");
}

TEST(XmlText, FindAndTags) {
    EXPECT_EQ(findXmlText("<w:t>Hel</w:t><w:t>lo</w:t>"), "Hello");
    EXPECT_EQ(findXmlText("<w:p>no text</w:p>"), "");
    EXPECT_EQ(tagText("<dc:creator>Ann &amp; Bo</dc:creator>", "dc:creator"), "Ann & Bo");
    EXPECT_EQ(tagText("<dc:creator></dc:creator>", "dc:creator"), "");
    EXPECT_EQ(tagText("<x/>", "dc:creator"), std::nullopt);
    EXPECT_EQ(tagText("<dc:creator/>", "dc:creator"), std::nullopt);
    // Only the first occurrence of the tag is read. A missing or self-closing tag gives nullopt,
    // while an empty pair gives "".
    EXPECT_EQ(tagText("<a>1</a><a>2</a>", "a"), "1");
    EXPECT_EQ(blankTags("<cp:keywords a=\"1\">x</cp:keywords><cp:keywords>y</cp:keywords>", {"cp:keywords"}),
              "<cp:keywords a=\"1\"></cp:keywords><cp:keywords></cp:keywords>");
    // Content that holds markup is left as it stands, even when its tag is listed.
    EXPECT_EQ(blankTags("<a><b>x</b></a>", {"a"}), "<a><b>x</b></a>");
    EXPECT_EQ(blankTags("<a>x</a>", {}), "<a>x</a>");
    // Matches do not overlap, and an empty needle counts as none.
    EXPECT_EQ(countOccurrences("aaaa", "aa"), 2);
    EXPECT_EQ(countOccurrences("aaaa", ""), 0);
}

// A rewritten element keeps its edge whitespace with xml:space="preserve": the
// quick check on ASCII edges agrees with stripping the text, on any bytes.
TEST(XmlText, PreserveSpaceExactlyWhenTheTextHasEdgeWhitespace) {
    const std::string xml = "<w:t>old</w:t>";
    const ParvelleDocuments::TextNodeSpan node{0, 5, 8, 14};
    const std::vector<std::string> texts = {"a", " a", "a ", "\ta\n", " ", "", "\u3000a", "a\u00A0", "\u2003",
                                            "\u00E9", "\xFF a", "a \xE2", "\xE2\x80", " \xFF", "a\x1C", "\x1F"};
    for (const auto& text : texts) {
        std::string out;
        ParvelleDocuments::appendRewrittenNode(out, xml, node, text);
        // An element gets the attribute only when its text is non-empty and stripping changes it.
        // The texts mix ASCII and non-ASCII spaces, controls and cut sequences at either edge.
        const bool edge = !text.empty() && Common::Py::strip(text) != text;
        EXPECT_EQ(out.find("xml:space=\"preserve\"") != std::string::npos, edge) << text;
        // Whatever the text, the output always ends with the closing tag.
        EXPECT_EQ(out.substr(out.size() - 6), "</w:t>");
    }
}

namespace {

// xmlUnescape's plain form: at every "&", the first ";" after it anywhere in
// the text, taken when it closes a reference XML knows.
std::string plainUnescape(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // The plain form looks for the first ";" anywhere after the "&", which costs a scan of the
        // rest of the text at every "&".
        const std::size_t semi = text[i] == '&' ? text.find(';', i + 1) : std::string::npos;
        // The ";" may lie at most 12 bytes past the "&": "&amp;" has it 4 bytes on. A ";" further
        // off is refused without reading the name.
        if (semi != std::string::npos && semi - i <= 12) {
            const std::string name = text.substr(i + 1, semi - i - 1);
            static const std::vector<std::pair<std::string, std::string>> named = {
                {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
            std::optional<std::string> with;
            for (const auto& [n, v] : named)
                if (name == n) with = v;
            if (!with && name.size() >= 2 && name[0] == '#') {
                const bool hex = name[1] == 'x';
                const std::string digits = name.substr(hex ? 2 : 1);
                const bool ok = !digits.empty() && digits.size() <= 8 &&
                                digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos;
                const unsigned long v = ok ? std::stoul(digits, nullptr, hex ? 16 : 10) : 0;
                // A value of zero, past U+10FFFF or in the surrogate range gives no replacement,
                // so the "&" is copied as text.
                if (v != 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) with = Common::fromCodePoints(std::u32string(1, static_cast<char32_t>(v)));
            }
            if (with) {
                out += *with;
                i = semi + 1;
                continue;
            }
        }
        // Only the "&" is copied on a refusal, so an "&" inside the refused candidate can still
        // start a reference: "&&amp;" gives "&&".
        out += text[i++];
    }
    return out;
}

}  // namespace

TEST(XmlText, UnescapeLooksForTheEndOfAReferenceNearbyOnly) {
    // Thousands of "&" with no ";" near any of them, then references.
    std::string text(4096, '&');
    text += "&amp;&#x41;;" + std::string(20, 'x') + ";";
    // Traced: the last of the 4096 "&" sees ";" 5 bytes on but "&amp" is no reference, so it
    // stays. Then "&amp;" gives "&" and "&#x41;" gives "A", and the first ";" after it and the one
    // after the x's are plain text.
    EXPECT_EQ(xmlUnescape(text), std::string(4096, '&') + "&A;" + std::string(20, 'x') + ";");
    // A ";" twelve bytes on still closes a reference; thirteen on, none.
    EXPECT_EQ(xmlUnescape("&#x000000041;"), "A");
    EXPECT_EQ(xmlUnescape("&#x0000000041;"), "&#x0000000041;");

    // Short fragments make references, near-misses and "&" with no ";" close by all common in the
    // random text.
    const std::vector<std::string> pieces = {"&", ";", "#", "x", "0", "4", "1", "F", "amp", "lt", "quot", "a", " "};
    std::mt19937 rng(19);
    for (int round = 0; round < 20000; ++round) {
        std::string s;
        for (int n = static_cast<int>(rng() % 24); n > 0; --n) s += pieces[rng() % pieces.size()];
        ASSERT_EQ(xmlUnescape(s), plainUnescape(s)) << s;
    }
}
