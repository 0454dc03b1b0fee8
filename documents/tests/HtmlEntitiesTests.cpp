/*
 * Checks HtmlEntities against the named-entity table, two data files of expected Python
 * html.unescape results, and hand-picked edge cases. fromHexes and cp turn the files' hex notation
 * into UTF-8, so each line can be compared directly with unescape's output.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/Unicode.h"
#include "documents/HtmlEntities.h"

using namespace ParvelleDocuments;

namespace {

// Dot-separated hex code points become UTF-8. For example, "41.42" gives "AB". Empty fields are
// skipped, so an empty string gives an empty result.
std::string fromHexes(const std::string& hexes) {
    std::u32string cps;
    std::stringstream ss(hexes);
    std::string h;
    while (std::getline(ss, h, '.'))
        if (!h.empty()) cps.push_back(static_cast<char32_t>(std::stoul(h, nullptr, 16)));
    return Common::fromCodePoints(cps);
}

std::string cp(char32_t c) {
    std::string s;
    Common::appendUtf8(s, c);
    return s;
}

}  // namespace

// Some names expand to two code points, and "nbsp" without its semicolon is a key of its own.
TEST(HtmlEntities, TableHasTheWhatwgSize) {
    EXPECT_EQ(HtmlEntities::named().size(), 2231u);
    EXPECT_EQ(HtmlEntities::named().at("acE;"), "\u223E\u0333");
    EXPECT_EQ(HtmlEntities::named().at("NotEqualTilde;"), "\u2242\u0338");
    EXPECT_EQ(HtmlEntities::named().at("nbsp"), "\u00A0");
    EXPECT_EQ(HtmlEntityTables::invalidCharrefs().size(), 34u);
}

// Every name with and without its semicolon, against Python's html.unescape.
TEST(HtmlEntities, NamedAgreeWithPython) {
    std::ifstream in(PARVELLE_DOCUMENTS_TEST_DATA "/html_named_expected.txt");
    ASSERT_TRUE(in);
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        // Each line holds the input's hexes, a tab, then the expected hexes.
        const auto tab = line.find('\t');
        const std::string input = fromHexes(line.substr(0, tab));
        const std::string expected = fromHexes(line.substr(tab + 1));
        ASSERT_EQ(HtmlEntities::unescape(input), expected) << line;
        ++cases;
    }
    EXPECT_EQ(cases, 2125 * 4);
}

// Numeric references 0..0x110001, decimal with ";" and hex without, against Python.
TEST(HtmlEntities, NumericAgreeWithPython) {
    std::ifstream in(PARVELLE_DOCUMENTS_TEST_DATA "/html_numeric_expected.txt");
    ASSERT_TRUE(in);
    std::string line;
    std::uint32_t next = 0;
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        std::string a, b, kind, value;
        ss >> a >> b >> kind >> value;
        const auto from = static_cast<std::uint32_t>(std::stoul(a, nullptr, 16));
        const auto to = static_cast<std::uint32_t>(std::stoul(b, nullptr, 16));
        // Ranges must follow one another with no gap, starting at 0.
        ASSERT_EQ(from, next);
        for (std::uint32_t n = from; n <= to; ++n) {
            const std::string expected = kind == "I" ? cp(n) : kind == "E" ? std::string() : fromHexes(value);
            std::stringstream hex;
            hex << std::hex << n;
            ASSERT_EQ(HtmlEntities::unescape("&#" + std::to_string(n) + ";"), expected) << n;
            ASSERT_EQ(HtmlEntities::unescape("&#x" + hex.str()), expected) << n;
        }
        next = to + 1;
    }
    // Ending at 0x110002 shows that the file covered every value from 0 through 0x110001.
    EXPECT_EQ(next, 0x110002u);
}

TEST(HtmlEntities, EdgeCases) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"&amp;", "&"}, {"&AMP;", "&"}, {"&amp", "&"}, {"&AMP", "&"}, {"&apos;", "'"}, {"&nbsp", "\u00A0"},
        {"&ampx", "&x"}, {"&notit;", "\u00ACit;"}, {"&bogus;", "&bogus;"}, {"&zz", "&zz"},
        {"&;", "&;"}, {"&", "&"}, {"& b", "& b"}, {"&#;", "&#;"},
        {"&" + std::string(40, 'x'), "&" + std::string(40, 'x')},
        {"&amp" + std::string(37, 'x'), "&" + std::string(37, 'x')},
        {"&#65;", "A"}, {"&#x41;", "A"}, {"&#X41", "A"}, {"&#0000065;", "A"},
        {"&#0;", "\uFFFD"}, {"&#128;", "\u20AC"}, {"&#x81;", "\u0081"}, {"&#13;", "\r"},
        {"&#1;", ""}, {"&#x7F;", ""}, {"&#xFFFE;", ""}, {"&#x10FFFF;", ""},
        {"&#xD800;", "\uFFFD"}, {"&#x110000;", "\uFFFD"}, {"&#99999999999;", "\uFFFD"},
        {"x&#x200B;y", "x\u200By"}, {"no refs here", "no refs here"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEntities::unescape(c.in), c.out) << c.in;
    // Only <, > and & are escaped; both kinds of quote pass through.
    EXPECT_EQ(HtmlEntities::escape("a<b & \"c\" 'd' >"), "a&lt;b &amp; \"c\" 'd' &gt;");
    EXPECT_EQ(HtmlEntities::escape("plain"), "plain");
}
