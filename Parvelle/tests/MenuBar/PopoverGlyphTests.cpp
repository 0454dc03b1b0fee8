// The glyph rules of a finding: the shape of its kind, the shape of what it
// became, when the pair (before, arrow, after) is shown, and the look-alike rule.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Parvelle/MenuBar/GlyphView.h"
#include "Parvelle/Design/TextLabel.h"

using namespace Parvelle;

namespace {

// Fills kind, code point, action and replacement from the arguments and gives name, line and
// column fixed values, so the cases below differ only in what the glyph rules read.
Finding finding(Kind kind, std::uint32_t cp, CleanAction action, std::optional<std::string> replacement) {
    Finding f;
    f.kind = kind;
    f.cp = cp;
    f.action = action;
    f.replacement = std::move(replacement);
    f.name = "TEST";
    f.line = 1;
    f.col = 1;
    return f;
}

}  // namespace

// One shape per kind: most kinds that have no visible mark of their own (invisible, both bidi
// kinds, glue, format control, private use, control) share void_; space and lineBreak have their
// own shapes; punct, confusable and gutter show the character itself.
TEST(PopoverGlyphs, ShapeOfEveryKind) {
    const std::pair<Kind, GlyphShape> table[] = {
        {Kind::invisible, GlyphShape::void_},    {Kind::bidiOverride, GlyphShape::void_},
        {Kind::bidiMark, GlyphShape::void_},     {Kind::glue, GlyphShape::void_},
        {Kind::formatControl, GlyphShape::void_}, {Kind::privateUse, GlyphShape::void_},
        {Kind::space, GlyphShape::space},        {Kind::lineBreak, GlyphShape::newline},
        {Kind::control, GlyphShape::void_},      {Kind::punct, GlyphShape::char_},
        {Kind::confusable, GlyphShape::char_},   {Kind::gutter, GlyphShape::char_},
    };
    // The kind is streamed as its integer value so a failing row can be told apart from the other
    // eleven.
    for (const auto& [kind, shape] : table) EXPECT_EQ(Glyphs::of(kind), shape) << static_cast<int>(kind);
}

// The rules are tried in order: empty text gives void_; exactly one line ending (CR LF, LF or CR)
// gives newlinePlain; text made only of white space gives spacePlain; anything else gives char_.
// "\n\n" holds two endings, so the first line-ending rule misses and it falls to white space; " x"
// has a letter, so it falls to char_.
TEST(PopoverGlyphs, ShapeOfReplacementTakesTheFirstRuleThatApplies) {
    const std::pair<std::string, GlyphShape> table[] = {
        {"", GlyphShape::void_},
        {"\r\n", GlyphShape::newlinePlain},
        {"\n", GlyphShape::newlinePlain},
        {"\r", GlyphShape::newlinePlain},
        {"\n\n", GlyphShape::spacePlain},           // not exactly one line ending: white space
        {" ", GlyphShape::spacePlain},
        {"\t", GlyphShape::spacePlain},
        {"\xE2\x80\xA8", GlyphShape::spacePlain},    // U+2028 LINE SEPARATOR
        {"\xC2\x85", GlyphShape::spacePlain},        // U+0085
        {"\xC2\xA0\xE3\x80\x80", GlyphShape::spacePlain},
        {"x", GlyphShape::char_},
        {" x", GlyphShape::char_},
        {"\xE2\x80\x8B", GlyphShape::char_},         // U+200B is not white space
    };
    for (const auto& [text, shape] : table) EXPECT_EQ(Glyphs::ofReplacement(text), shape) << text;
}

// pair is whether the before, arrow, after group shows; lookalike is whether the own glyph carries
// the look-alike rule; replacementShape is the shape of the after glyph, or nullopt when there is
// none to draw.
TEST(PopoverGlyphs, ReplacementPairAndLookalikeRules) {
    struct Case {
        const char* what;
        Finding finding;
        bool pair;
        bool lookalike;
        std::optional<GlyphShape> replacementShape;
    };
    // Traced from the rows: a look-alike gets the rule only when it is replaced by a single letter
    // ("a" yes, "rn" no). An empty replacement draws no pair for an invisible but does for a
    // gutter bar. A replacement equal to the character itself shows no pair but still has a char_
    // shape. An action other than replaced gives no replacement shape even when replacement text
    // is set.
    const Case table[] = {
        {"look-alike replaced by one letter", finding(Kind::confusable, 0x0430, CleanAction::replaced, "a"), true, true,
         GlyphShape::char_},
        {"look-alike left alone keeps no pair", finding(Kind::confusable, 0x0430, CleanAction::foundNotTargeted, "a"),
         false, false, std::nullopt},
        {"look-alike replaced by two letters", finding(Kind::confusable, 0x0497, CleanAction::replaced, "rn"), true,
         false, GlyphShape::char_},
        {"unusual space becomes the ordinary one", finding(Kind::space, 0x00A0, CleanAction::replaced, " "), true, false,
         GlyphShape::spacePlain},
        {"line separator becomes a line feed", finding(Kind::lineBreak, 0x2028, CleanAction::replaced, "\n"), true,
         false, GlyphShape::newlinePlain},
        {"line break becomes CR LF", finding(Kind::lineBreak, 0x2029, CleanAction::replaced, "\r\n"), true, false,
         GlyphShape::newlinePlain},
        {"line break becomes U+2028", finding(Kind::lineBreak, 0x0085, CleanAction::replaced, "\xE2\x80\xA8"), true,
         false, GlyphShape::spacePlain},
        {"invisible replaced by nothing", finding(Kind::invisible, 0x200B, CleanAction::replaced, ""), false, false,
         GlyphShape::void_},
        {"invisible removed", finding(Kind::invisible, 0x200B, CleanAction::removed, std::nullopt), false, false,
         std::nullopt},
        {"quote becomes a different character", finding(Kind::punct, 0x2019, CleanAction::replaced, "'"), true, false,
         GlyphShape::char_},
        {"punctuation replaced by itself", finding(Kind::punct, 0x2019, CleanAction::replaced, "\xE2\x80\x99"), false,
         false, GlyphShape::char_},
        {"quote bar removed into nothing", finding(Kind::gutter, 0x2502, CleanAction::replaced, ""), true, false,
         GlyphShape::void_},
        {"replaced without a replacement", finding(Kind::punct, 0x2019, CleanAction::replaced, std::nullopt), false,
         false, std::nullopt},
        {"kept joiner with a replacement", finding(Kind::glue, 0x200D, CleanAction::keptLoadBearing, ""), false, false,
         std::nullopt},
    };
    for (const Case& c : table) {
        EXPECT_EQ(Glyphs::showsReplacementPair(c.finding), c.pair) << c.what;
        EXPECT_EQ(FindingGlyph::isLookalikeReplacement(c.finding), c.lookalike) << c.what;
        EXPECT_EQ(FindingGlyph::replacementGlyphShape(c.finding), c.replacementShape) << c.what;
        // appliedReplacement yields a value exactly when the action is replaced and a replacement
        // string is present, whatever that string is, including the empty one.
        EXPECT_EQ(FindingGlyph::appliedReplacement(c.finding).has_value(),
                  c.finding.action == CleanAction::replaced && c.finding.replacement.has_value())
            << c.what;
        // The same rules seen through the widget: the "replacementGlyph" child exists only when
        // the pair shows.
        GlyphCell cell(c.finding);
        EXPECT_EQ(cell.showsPair(), c.pair) << c.what;
        EXPECT_EQ(cell.findChild<QWidget*>(QStringLiteral("replacementGlyph")) != nullptr, c.pair) << c.what;
        auto* own = cell.findChild<GlyphView*>(QStringLiteral("glyph"));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->isLookalike(), c.lookalike) << c.what;
        // The own glyph keeps the shape of its kind, never the shape of the replacement.
        EXPECT_EQ(own->shape(), Glyphs::of(c.finding.kind)) << c.what;
    }
}

// Only Unicode scalar values encode to UTF-8: 0xD7FF and 0xE000 sit just outside the surrogate
// range and encode, 0xD800 and 0xDFFF lie inside it and give an empty string, and anything past
// 0x10FFFF also gives an empty string.
TEST(PopoverGlyphs, CharacterIsEmptyForCodePointsThatAreNotScalars) {
    const std::pair<std::uint32_t, std::string> table[] = {
        {0x41, "A"}, {0xD7FF, "\xED\x9F\xBF"}, {0xD800, ""}, {0xDFFF, ""}, {0xE000, "\xEE\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"}, {0x110000, ""}, {0xFFFFFFFF, ""},
    };
    // Each row uses punct with removed, so the code point is the only input that varies.
    for (const auto& [cp, expected] : table) {
        EXPECT_EQ(FindingGlyph::character(finding(Kind::punct, cp, CleanAction::removed, std::nullopt)), expected) << cp;
    }
    // The cell still shows the value and keeps its minimum frame.
    GlyphCell cell(finding(Kind::punct, 0xD800, CleanAction::removed, std::nullopt));
    auto* code = cell.findChild<TextLabel*>(QStringLiteral("codepoint"));
    ASSERT_NE(code, nullptr);
    // The label is "U+" and the hex value even when no character can be drawn for it.
    EXPECT_EQ(code->text(), QStringLiteral("U+D800"));
    auto* glyph = cell.findChild<GlyphView*>(QStringLiteral("glyph"));
    // 16 by 20 is the same frame a space or newline glyph takes, so an empty character still takes
    // the minimum width.
    EXPECT_EQ(glyph->size(), QSize(16, 20));
}

TEST(PopoverGlyphs, IsolationWrapsTheText) {
    // The text is wrapped in U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, so
    // right-to-left text cannot reorder what surrounds it.
    EXPECT_EQ(bidiIsolated(QStringLiteral("\u05D0")), QStringLiteral("\u2068\u05D0\u2069"));
    // An empty string still gets both marks.
    EXPECT_EQ(bidiIsolated(QString()), QStringLiteral("\u2068\u2069"));
}

TEST(PopoverGlyphs, GlyphFramesAndOpenBox) {
    // The void_ frame is 18 wide, two more than space and newline; a char_ frame starts at 16 and
    // widens for wider text such as "WWW".
    EXPECT_EQ(GlyphView(GlyphShape::void_, {}, false, GlyphView::Design::monospaced).size(), QSize(18, 20));
    EXPECT_EQ(GlyphView(GlyphShape::space, {}, false, GlyphView::Design::monospaced).size(), QSize(16, 20));
    EXPECT_EQ(GlyphView(GlyphShape::newline, {}, false, GlyphView::Design::monospaced).size(), QSize(16, 20));
    EXPECT_GE(GlyphView(GlyphShape::char_, QStringLiteral("WWW"), false, GlyphView::Design::monospaced).width(), 16);

    // The open box starts at the top left corner (0, 0) and finishes at the top right corner (13,
    // 0), leaving the top edge undrawn; its bounds still cover the whole 13 by 9 rectangle.
    const QPainterPath box = OpenBox::path(QRectF(0, 0, 13, 9));
    EXPECT_EQ(box.elementAt(0).x, 0);
    EXPECT_EQ(box.elementAt(0).y, 0);
    const auto last = box.elementAt(box.elementCount() - 1);
    EXPECT_EQ(last.x, 13);
    EXPECT_EQ(last.y, 0);  // open: ends at the top right, never back at the start
    EXPECT_EQ(box.boundingRect(), QRectF(0, 0, 13, 9));
}

// Under a right-to-left host the cell still puts the own glyph to the left of its replacement, so
// before, arrow, after reads left to right.
TEST(PopoverGlyphs, RightToLeftLetterKeepsTheRowLeftToRight) {
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    // The host owns the cell and deletes it when the test ends.
    auto* cell = new GlyphCell(finding(Kind::confusable, 0x05D5, CleanAction::replaced, "i"), &host);
    cell->adjustSize();
    auto* own = cell->findChild<QWidget*>(QStringLiteral("glyph"));
    auto* after = cell->findChild<QWidget*>(QStringLiteral("replacementGlyph"));
    ASSERT_TRUE(own && after);
    EXPECT_LT(own->geometry().left(), after->geometry().left());
}
