// The popover's views drawn offscreen: button looks, chips, the findings list,
// the verdict card and the popover frame in its main states, light and dark.
// Renders are saved as PNG files under $PARVELLE_RENDER_DIR (default: a
// folder in the temp directory) for a look by eye.
#include <algorithm>
#include <optional>
#include <vector>

#include <QDir>
#include <QAccessible>
#include <QGraphicsEffect>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVariantAnimation>
#include <QDropEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/MenuBar/ClipboardOnlyNotice.h"
#include "Parvelle/Design/Disclosure.h"
#include "Parvelle/MenuBar/FindingsList.h"
#include "Parvelle/MenuBar/GlyphView.h"
#include "Parvelle/Copy/PopoverCopy.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/Design/ScrollBar.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/MenuBar/TileNumber.h"
#include "Parvelle/MenuBar/VerdictCard.h"
#include "Parvelle/Design/Theme.h"
#include "MenuBar/Reveal.h"
#include "RenderSupport.h"

using namespace Parvelle;

namespace {

// The folder comes from PARVELLE_RENDER_DIR when that is set and non-empty, otherwise from a fixed
// name under the temp directory; mkpath creates it and any parents on each call.
QString renderDir() {
    QString dir = qEnvironmentVariable("PARVELLE_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/parvelle-popover-renders");
    QDir().mkpath(dir);
    return dir;
}

// Each render lays the widget out first, then saves and returns the picture under the given name.
QImage render(QWidget& widget, const QString& name) {
    widget.ensurePolished();
    // A popover sizes itself through fitToContent, with its capped middle area; any other widget
    // takes its size hint through adjustSize.
    if (auto* popover = qobject_cast<PopoverView*>(&widget)) popover->fitToContent();
    else widget.adjustSize();
    // Converting to RGB32 drops alpha, so the pixel checks below compare opaque colours.
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(renderDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// Close in each channel (anti-aliasing and blending leave small differences).
bool near(QColor a, QColor b, int tolerance = 6) {
    // Alpha is ignored. With the default tolerance of 6, (100, 100, 100) against (106, 94, 100)
    // passes and against (107, 100, 100) fails.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The offset is in the child's coordinates and is mapped into the root, so the image must be a
// grab of that root at its current size.
QColor at(const QImage& image, QWidget* root, QWidget* child, QPoint offset) {
    const QPoint p = child->mapTo(root, offset);
    return image.pixelColor(p);
}

// The area is first clipped to the image: a rectangle that runs past the edge scans only the
// overlap, and one wholly outside returns false. The default tolerance is tighter than near's.
bool contains(const QImage& image, QColor color, QRect area, int tolerance = 3) {
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) return true;
    return false;
}

// Line and column default to 1, the position most rows expect.
Finding finding(std::int64_t index, std::uint32_t cp, const char* name, Kind kind, Flag flag, CleanAction action,
                std::optional<std::string> replacement = std::nullopt, std::int64_t line = 1, std::int64_t col = 1) {
    Finding f;
    f.index = index;
    f.cp = cp;
    f.name = name;
    f.kind = kind;
    f.flag = flag;
    f.action = action;
    f.replacement = std::move(replacement);
    f.line = line;
    f.col = col;
    return f;
}

// The summary is counted before the findings are moved into the result; after the move the vector
// would be empty and every count would be zero.
CleanResult result(std::vector<Finding> findings, bool didChange) {
    CleanResult r;
    r.text = "cleaned";
    // CleanSummary::counting derives the four counts from the findings' actions, so the tests
    // never set counts by hand here.
    r.summary = CleanSummary::counting(findings);
    r.findings = std::move(findings);
    r.didChangeText = didChange;
    return r;
}

// count removed zero-width spaces with indexes 0 to count − 1; a count of 0 gives an empty list.
std::vector<Finding> manyFindings(int count) {
    std::vector<Finding> list;
    for (int i = 0; i < count; ++i)
        list.push_back(finding(i, 0x200B, "ZERO WIDTH SPACE", Kind::invisible, Flag::default_, CleanAction::removed));
    return list;
}

// Every themed test loops over both schemes, so a colour wrong in only one of them still fails.
const ColorScheme kSchemes[] = {ColorScheme::light, ColorScheme::dark};
QString schemeName(ColorScheme s) { return s == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"); }

}  // namespace

// --- Buttons ---

TEST(PopoverButtons, LookOfEveryKindAndState) {
    for (ColorScheme scheme : kSchemes) {
        const Palette& p = Palette::of(scheme);
        struct Row {
            ParvelleButton::Kind kind;
            bool enabled;
            QColor label, fill, border;
        };
        // Transparent stands for no fill or no border.
        const QColor none = Qt::transparent;
        const Row table[] = {
            {ParvelleButton::Kind::primary, true, p.onPrimary, p.primary, none},
            {ParvelleButton::Kind::primary, false, p.ink3, p.line2, none},
            {ParvelleButton::Kind::secondary, true, p.ink, p.card, p.controlBorder},
            {ParvelleButton::Kind::secondary, false, p.ink3, p.card, p.line2},
            {ParvelleButton::Kind::quiet, true, p.ink2, none, none},
            {ParvelleButton::Kind::quiet, false, p.ink3, none, none},
        };
        for (const Row& row : table) {
            const auto look = ParvelleButton::look(row.kind, row.enabled, p);
            EXPECT_EQ(look.label, row.label);
            // Any colour with zero alpha is read as transparent before the comparison, whatever
            // its RGB values, so a clear fill matches none.
            EXPECT_EQ(look.fill.alpha() == 0 ? none : look.fill, row.fill);
            EXPECT_EQ(look.border.alpha() == 0 ? none : look.border, row.border);
        }
    }
}

// The same label in both sizes: regular padding is 14 by 7 and small is 10 by 4, so regular's hint
// is larger both ways, and regular is drawn DemiBold.
TEST(PopoverButtons, SizesDifferOnlyInFontAndPadding) {
    ParvelleButton regular(QStringLiteral("Allow access"), ParvelleButton::Kind::primary, ParvelleButton::Size::regular);
    ParvelleButton small(QStringLiteral("Allow access"), ParvelleButton::Kind::primary, ParvelleButton::Size::small);
    EXPECT_EQ(ParvelleButton::padding(ParvelleButton::Size::regular), QMargins(14, 7, 14, 7));
    EXPECT_EQ(ParvelleButton::padding(ParvelleButton::Size::small), QMargins(10, 4, 10, 4));
    EXPECT_GT(regular.sizeHint().width(), small.sizeHint().width());
    EXPECT_GT(regular.sizeHint().height(), small.sizeHint().height());
    EXPECT_EQ(regular.font().weight(), QFont::DemiBold);
}

// Four pixels in at mid-height lies inside the capsule's fill; the (0, 0) corner falls outside its
// rounded end.
TEST(PopoverButtons, DrawsTheCapsuleAndTakesClicksOnItsPadding) {
    for (ColorScheme scheme : kSchemes) {
        QWidget root;
        Theme::setScheme(&root, scheme);
        const Palette& p = Palette::of(scheme);
        auto* primary = new ParvelleButton(QStringLiteral("Go"), ParvelleButton::Kind::primary,
                                           ParvelleButton::Size::regular, &root);
        primary->resize(primary->sizeHint());
        QImage image = primary->grab().toImage();
        EXPECT_TRUE(near(image.pixelColor(4, image.height() / 2), p.primary));
        EXPECT_FALSE(near(image.pixelColor(0, 0), p.primary));  // outside the capsule's curve
        primary->setEnabled(false);
        image = primary->grab().toImage();
        // Disabled, the primary fill turns to line2, as in the look table above.
        EXPECT_TRUE(near(image.pixelColor(4, image.height() / 2), p.line2));
    }
    ParvelleButton quiet(QStringLiteral("Got it"), ParvelleButton::Kind::quiet, ParvelleButton::Size::small);
    quiet.resize(quiet.sizeHint());
    // A quiet button draws no fill, yet its clickable area is still the capsule.
    QSignalSpy clicked(&quiet, &QAbstractButton::clicked);
    // The point sits 2 px right of the centre of the left semicircle (radius height / 2), so it
    // lies inside the capsule although nothing is painted there.
    QTest::mouseClick(&quiet, Qt::LeftButton, {}, QPoint(quiet.height() / 2 + 2, quiet.height() / 2));
    EXPECT_EQ(clicked.count(), 1);  // on the invisible capsule's padding
    QTest::mouseClick(&quiet, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 1);  // the corner lies outside the capsule
}

// --- Symbols ---

TEST(PopoverSymbols, EveryMappedSymbolDrawsInTheTint) {
    // Each symbol is drawn at 24 px in a strong red; at least one fully opaque pixel within 2 of
    // that red shows the tint reached the drawing.
    for (const QString& name : Symbols::names()) {
        const QImage image = Symbols::image(name, 24, QColor(200, 10, 10));
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        bool tinted = false;
        for (int y = 0; y < image.height() && !tinted; ++y)
            for (int x = 0; x < image.width() && !tinted; ++x) {
                const QColor c = image.pixelColor(x, y);
                tinted = c.alpha() == 255 && near(c, QColor(200, 10, 10), 2);
            }
        EXPECT_TRUE(tinted) << name.toStdString();
    }
    // An unknown name yields a null image, not a blank picture.
    EXPECT_TRUE(Symbols::image(QStringLiteral("no.such.symbol"), 24, Qt::black).isNull());
    // The symbols the popover draws must each map to a file.
    for (const char* needed : {"info.circle", "checkmark.circle", "arrow.turn.down.left", "arrow.down", "arrow.right",
                               "hand.raised", "arrow.uturn.backward", "gearshape", "power"}) {
        EXPECT_FALSE(Symbols::fileFor(QString::fromLatin1(needed)).isEmpty()) << needed;
    }
}

// --- Chips and the findings list ---

TEST(PopoverFindings, ChipColoursFollowToneAndStyle) {
    // A filled chip takes its ink, fill and border from its tone; an outline chip ignores the
    // tone: ink2 text, an invalid fill colour (nothing painted) and a line2 border.
    for (ColorScheme scheme : kSchemes) {
        QWidget root;
        Theme::setScheme(&root, scheme);
        const Palette& p = Palette::of(scheme);
        for (Tone tone : {Tone::changed, Tone::kept, Tone::untouched}) {
            auto* filled = new Chip(QStringLiteral("Kept"), tone, Chip::Style::filled, &root);
            EXPECT_EQ(filled->textColor(), Tones::ink(tone, p));
            EXPECT_EQ(filled->fillColor(), Tones::fill(tone, p));
            EXPECT_EQ(filled->borderColor(), Tones::border(tone, p));
            auto* outline = new Chip(QStringLiteral("Joiners"), tone, Chip::Style::outline, &root);
            EXPECT_EQ(outline->textColor(), p.ink2);
            EXPECT_FALSE(outline->fillColor().isValid());
            EXPECT_EQ(outline->borderColor(), p.line2);
        }
    }
}

TEST(PopoverFindings, EmptyStates) {
    // With no findings and the flag off: the plain headline only, no adjusted line and no column
    // header.
    FindingsList plain({}, false);
    EXPECT_TRUE(plain.isEmptyState());
    EXPECT_NE(plain.findChild<TextLabel*>(QStringLiteral("emptyHeadline")), nullptr);
    EXPECT_EQ(plain.findChild<TextLabel*>(QStringLiteral("emptyHeadline"))->text(), AppStrings::Findings::empty);
    EXPECT_EQ(plain.findChild<TextLabel*>(QStringLiteral("emptyAdjusted")), nullptr);
    EXPECT_EQ(plain.findChild<QWidget*>(QStringLiteral("findingsHeader")), nullptr);

    // The flag adds the second line that says the text was still adjusted.
    FindingsList adjusted({}, true);
    ASSERT_NE(adjusted.findChild<TextLabel*>(QStringLiteral("emptyAdjusted")), nullptr);
    EXPECT_EQ(adjusted.findChild<TextLabel*>(QStringLiteral("emptyAdjusted"))->text(),
              AppStrings::Findings::emptyButAdjusted);

    // With findings the flag has no effect: the card is shown.
    FindingsList card(manyFindings(1), true);
    // One finding is enough to replace the empty state with the list.
    EXPECT_FALSE(card.isEmptyState());
    EXPECT_EQ(card.findChild<TextLabel*>(QStringLiteral("emptyAdjusted")), nullptr);
}

// The list stops at 300 rows and counts what is left: 1000 findings give 300 rows and a note for
// 700; a note of 1 uses the singular "character"; exactly 300 gives no note.
TEST(PopoverFindings, AtMost300RowsAndANoteForTheRest) {
    struct Case {
        int findings;
        int rows;
        const char* note;
    };
    const Case table[] = {
        {300, 300, nullptr},
        {301, 300, "1 more character is not listed here, to keep the popover responsive."},
        {302, 300, "2 more characters are not listed here, to keep the popover responsive."},
        {1000, 300, "700 more characters are not listed here, to keep the popover responsive."},
    };
    // rowCount and the number of "findingRow" children must agree, so the cap applies to the
    // widgets that are built, not only to the count.
    for (const Case& c : table) {
        FindingsList list(manyFindings(c.findings), false);
        EXPECT_EQ(list.rowCount(), c.rows);
        EXPECT_EQ(list.findChildren<QWidget*>(QStringLiteral("findingRow")).size(), c.rows);
        if (c.note) {
            ASSERT_NE(list.truncationNote(), nullptr) << c.findings;
            EXPECT_EQ(list.truncationNote()->text(), QString::fromUtf8(c.note));
        } else {
            EXPECT_EQ(list.truncationNote(), nullptr);
        }
    }
}

TEST(PopoverFindings, RowsShowNamePositionAndChips) {
    // Row 0 is a kept joiner under the aggressive switch, row 1 was found but not targeted, row 2
    // was removed under the aggressive switch, and row 3 is a quote that was replaced.
    const std::vector<Finding> findings = {
        finding(0, 0x200D, "ZERO WIDTH JOINER", Kind::glue, Flag::aggressive, CleanAction::keptLoadBearing, {}, 3, 14),
        finding(1, 0x200B, "ZERO WIDTH SPACE", Kind::invisible, Flag::default_, CleanAction::foundNotTargeted),
        finding(2, 0x00AD, "SOFT HYPHEN", Kind::invisible, Flag::aggressive, CleanAction::removed),
        finding(3, 0x2019, "RIGHT SINGLE QUOTATION MARK", Kind::punct, Flag::punct, CleanAction::replaced, "'"),
    };
    FindingsList list(findings, false);
    const auto rows = list.findChildren<QWidget*>(QStringLiteral("findingRow"));
    ASSERT_EQ(rows.size(), 4);
    // Collects one row's chip texts in child order, which is the order they read.
    auto chips = [&](int row) {
        QStringList texts;
        for (auto* chip : rows[row]->findChildren<Chip*>()) texts << chip->text();
        return texts;
    };
    EXPECT_EQ(chips(0), (QStringList{QStringLiteral("Kept"), QStringLiteral("Joiners")}));
    EXPECT_EQ(rows[0]->findChild<Chip*>(QStringLiteral("switchChip"))->style(), Chip::Style::outline);
    EXPECT_EQ(rows[0]->findChild<Chip*>(QStringLiteral("actionChip"))->tone(), Tone::kept);
    EXPECT_EQ(chips(1), QStringList{QStringLiteral("Left alone")});
    EXPECT_EQ(chips(2), QStringList{QStringLiteral("Removed")});  // never a switch chip once removed
    EXPECT_EQ(chips(3), QStringList{QStringLiteral("Replaced")});
    EXPECT_EQ(rows[0]->findChild<TextLabel*>(QStringLiteral("position"))->text(), QStringLiteral("line 3, col 14"));
    EXPECT_EQ(rows[1]->findChild<TextLabel*>(QStringLiteral("position"))->text(), QStringLiteral("line 1, col 1"));
    // The row's accessible name chains the cell label, the character name, the position and the
    // chip texts, separated by ", ".
    EXPECT_EQ(rows[0]->accessibleName(),
              AppStrings::Findings::cellLabel(findings[0]) + QStringLiteral(", ZERO WIDTH JOINER, line 3, col 14, Kept, Joiners"));

    // The header reads in upper case, one line each.
    const auto heads = list.findChild<QWidget*>(QStringLiteral("findingsHeader"))->findChildren<TextLabel*>();
    // The header has three labels; the first is shown in capitals through its font's
    // capitalization, and the second never wraps.
    ASSERT_EQ(heads.size(), 3);
    EXPECT_EQ(heads[0]->text(), AppStrings::Findings::colCharacter);
    EXPECT_EQ(heads[0]->font().capitalization(), QFont::AllUppercase);
    EXPECT_FALSE(heads[1]->wraps());
}

TEST(PopoverFindings, LongNamesStopAfterTwoLines) {
    Finding f = finding(0, 0xFE0F, "", Kind::invisible, Flag::default_, CleanAction::removed);
    // Four words of 40 letters, each far wider than the 150 px test width.
    f.name = std::string(40, 'X') + " " + std::string(40, 'Y') + " " + std::string(40, 'Z') + " " + std::string(40, 'W');
    FindingsList list({f}, false);
    list.resize(368, 400);
    auto* name = list.findChild<TextLabel*>(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    // Many more lines would be needed, but the name label stops at two.
    EXPECT_EQ(name->lineCountForWidth(150), 2);
    // Because of that cap, even a 10 px width asks for no more height than 150 px does.
    EXPECT_EQ(name->heightForWidth(150), name->heightForWidth(10));
}

// --- Verdict card and tiles ---

TEST(PopoverVerdict, HeadlineNotesAndTiles) {
    // The summary fields run removed, replaced, kept, not targeted. The first tile is removed plus
    // replaced ({2, 1, 0, 0} gives 3), the second is kept and the third is not targeted; extra
    // marks a further label on the first tile.
    struct Case {
        const char* what;
        CleanSummary summary;
        bool didChange;
        const char* headline;
        QStringList notes;
        std::vector<std::int64_t> tiles;
        bool extra;
    };
    // V is the note given when something was removed and nothing was kept; a kept count puts
    // keptNote in its place.
    const auto& V = AppStrings::Verdict::intactNote;
    const Case table[] = {
        {"one removed", {1, 0, 0, 0}, true, "We removed 1 hidden character.", {V}, {1, 0, 0}, false},
        {"two removed one replaced", {2, 1, 0, 0}, true, "We removed 3 hidden characters.",
         {V, QStringLiteral("1 visible character was replaced, because you asked for it under Advanced.")}, {3, 0, 0},
         true},
        {"only kept", {0, 0, 2, 0}, false, "Nothing was hiding in this text.",
         {AppStrings::Verdict::keptNote(2)}, {0, 2, 0}, false},
        {"kept and removed", {1, 0, 1, 0}, true, "We removed 1 hidden character.",
         {AppStrings::Verdict::keptNote(1)}, {1, 1, 0}, false},
        {"only not targeted", {0, 0, 0, 4}, false, "Nothing was hiding in this text.",
         {AppStrings::Verdict::notTargetedNote(4)}, {0, 0, 4}, false},
        {"formatting only", {0, 0, 0, 0}, true, "Your Advanced switches changed this text.", {}, {0, 0, 0}, false},
    };
    for (const Case& c : table) {
        CleanResult r;
        r.summary = c.summary;
        r.didChangeText = c.didChange;
        // The formatting-only row keeps an empty list yet changed the text, which is what turns
        // its headline to the Advanced switches.
        if (!c.summary.isEmpty())
            r.findings = manyFindings(1);  // only whether the list is empty matters to the card
        VerdictCard card(r);
        EXPECT_FALSE(card.isQuiet()) << c.what;
        // The headline counts removed plus replaced as hidden characters: {2, 1, 0, 0} reads "We
        // removed 3".
        EXPECT_EQ(card.headline(), QString::fromUtf8(c.headline)) << c.what;
        EXPECT_EQ(card.notes(), c.notes) << c.what;
        ASSERT_NE(card.tiles(), nullptr);
        const auto tiles = card.tiles()->tiles();
        ASSERT_EQ(tiles.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tiles[i]->findChild<TileNumber*>(QStringLiteral("tileValue"))->text(), decimal(c.tiles[i]))
                << c.what;
        // The extra label on the first tile appears only in the row with a replaced count.
        EXPECT_EQ(tiles[0]->findChild<TextLabel*>(QStringLiteral("tileExtra")) != nullptr, c.extra) << c.what;
    }
}

// With no findings and no change the card goes quiet: the clean note only and no tiles at all.
TEST(PopoverVerdict, QuietCardAndTileWording) {
    VerdictCard quiet(result({}, false));
    EXPECT_TRUE(quiet.isQuiet());
    EXPECT_EQ(quiet.headline(), QStringLiteral("Nothing was hiding in this text."));
    EXPECT_EQ(quiet.notes(), QStringList{AppStrings::Verdict::cleanNote});
    EXPECT_EQ(quiet.tiles(), nullptr);

    // The whatIsThere voice labels the tiles in the future ("to remove", "to keep", "found").
    SummaryTiles future({3, 0, 1, 2}, TileVoice::whatIsThere);
    QStringList labels;
    for (Panel* tile : future.tiles()) labels << tile->findChild<TextLabel*>(QStringLiteral("tileLabel"))->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("to remove"), QStringLiteral("to keep"), QStringLiteral("found")}));
    // The whatHappened voice builds each tile's accessible name from count, verb and category;
    // with {3, 0, 1, 2} the first reads "3 removed, hidden" and the third "2 found, not targeted".
    SummaryTiles past({3, 0, 1, 2}, TileVoice::whatHappened);
    EXPECT_EQ(past.tiles()[0]->accessibleName(), QStringLiteral("3 removed, hidden"));
    EXPECT_EQ(past.tiles()[2]->accessibleName(), QStringLiteral("2 found, not targeted"));
}

// A tile's count is drawn in cells of one width whatever its digits (the
// font's own digits are not: a 1 is narrower than an 8), each glyph's ink
// centred in its cell, so counts of as many digits take the same room and their
// digits stand in the same columns from tile to tile.
TEST(PopoverVerdict, TileDigitsTakeEqualWidths) {
    // {111, 0, 408, 888} gives the three tiles 111, 408 and 888, three digits each, with narrow
    // and wide digits.
    SummaryTiles tiles({111, 0, 408, 888}, TileVoice::whatHappened);
    const auto& numbers = tiles.numbers();
    ASSERT_EQ(numbers[0]->text(), QStringLiteral("111"));
    ASSERT_EQ(numbers[1]->text(), QStringLiteral("408"));
    ASSERT_EQ(numbers[2]->text(), QStringLiteral("888"));
    // This checks that the font really is proportional; with equal font digits the test below
    // would prove nothing.
    const QFontMetricsF fm(numbers[0]->font());
    ASSERT_LT(fm.horizontalAdvance(QStringLiteral("111")), fm.horizontalAdvance(QStringLiteral("888")) - 4)
        << "the font's digits are proportional, so the cells must do it";

    // Each count must match "111" in width and in the centre of each digit box, and box i must
    // stay within cell i, i × cell to (i + 1) × cell, allowing 1 px either side.
    const double cell = numbers[0]->cellWidth();
    for (TileNumber* number : numbers) {
        EXPECT_EQ(number->sizeHint().width(), numbers[0]->sizeHint().width()) << number->text().toStdString();
        const QList<QRectF> boxes = number->glyphBoxes();
        ASSERT_EQ(boxes.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QRectF reference = numbers[0]->glyphBoxes()[i];
            EXPECT_NEAR(boxes[i].center().x(), reference.center().x(), 0.01) << number->text().toStdString() << " " << i;
            // Every glyph stays inside its own cell.
            EXPECT_GE(boxes[i].left(), i * cell - 1) << number->text().toStdString() << " " << i;
            EXPECT_LE(boxes[i].right(), (i + 1) * cell + 1) << number->text().toStdString() << " " << i;
        }
    }
    // A longer count is as many cells wider.
    TileNumber wide(12345, numbers[0]->font(), {});
    // 12345 has two digits more than 111, so it is two cells wider, give or take 1 px.
    EXPECT_NEAR(wide.sizeHint().width() - numbers[0]->sizeHint().width(), 2 * cell, 1.0);
}

// The disclosure is hidden only when there are no findings and the text did not change; the title
// has one form for the formatting-only case (a count of 0) and another for one finding.
TEST(PopoverVerdict, FindingsDisclosureShowsForFindingsOrFormattingOnly) {
    VerdictSection section;
    section.setResult(result({}, false));
    EXPECT_TRUE(section.findingsDisclosure()->isHidden());
    section.setResult(result({}, true));  // formatting only: count 0 in the label
    EXPECT_FALSE(section.findingsDisclosure()->isHidden());
    EXPECT_EQ(section.findingsDisclosure()->title(), QStringLiteral("See every character we found (0)"));
    section.setResult(result(manyFindings(1), false));
    EXPECT_FALSE(section.findingsDisclosure()->isHidden());
    EXPECT_EQ(section.findingsDisclosure()->title(), QStringLiteral("See the 1 character we found"));
}

// --- The popover ---

namespace {

// Stand-ins for the sections that other views fill.
QWidget* placeholder(const QString& name, int height) {
    // A panel in paper2 with a line2 border and a fixed height, so each section's height in the
    // layout is known in advance.
    auto* w = new Panel(paletteColor(&Palette::paper2), paletteColor(&Palette::line2), Tokens::rSm);
    w->setObjectName(name);
    w->setFixedHeight(height);
    return w;
}

struct PopoverFixture {
    PopoverView popover;
    // The scheme is set before any section is added, and every section added gets a fixed height.
    explicit PopoverFixture(ColorScheme scheme) {
        Theme::setScheme(&popover, scheme);
        popover.setShortcutText(QStringLiteral("Ctrl+Alt+V"));
        popover.setPasteSection(placeholder(QStringLiteral("pasteBox"), 90));
        popover.setFilesRow(placeholder(QStringLiteral("files"), 44));
        popover.setVoiceSection(placeholder(QStringLiteral("voice"), 44));
        popover.setFinishSetupRowContent(placeholder(QStringLiteral("finishSetup"), 40));
    }
};

// One removed, two replaced and one kept finding, so the headline counts 1 + 2 = 3 removed and the
// first tile is 3.
std::vector<Finding> sampleFindings() {
    return {
        finding(1, 0x200B, "ZERO WIDTH SPACE", Kind::invisible, Flag::default_, CleanAction::removed, {}, 1, 2),
        finding(5, 0x00A0, "NO-BREAK SPACE", Kind::space, Flag::spaces, CleanAction::replaced, " ", 1, 6),
        finding(9, 0x0430, "CYRILLIC SMALL LETTER A", Kind::confusable, Flag::confusables, CleanAction::replaced, "a",
                2, 1),
        finding(12, 0x200D, "ZERO WIDTH JOINER", Kind::glue, Flag::aggressive, CleanAction::keptLoadBearing, {}, 2, 4),
    };
}

}  // namespace

TEST(PopoverFrame, NothingYet) {
    for (ColorScheme scheme : kSchemes) {
        PopoverFixture f(scheme);
        const Palette& p = Palette::of(scheme);
        const QImage image = render(f.popover, QStringLiteral("popover-nothing-yet-") + schemeName(scheme));
        // Before any clean only the paste, files and voice sections show; the verdict and status
        // line stay hidden.
        EXPECT_EQ(f.popover.visibleSections(),
                  (QStringList{QStringLiteral("pasteSection"), QStringLiteral("filesRow"), QStringLiteral("voiceSection")}));
        // The popover is 400 wide; the header's top centre is card and the middle's corner is
        // paper.
        EXPECT_EQ(image.width(), 400);
        EXPECT_TRUE(near(at(image, &f.popover, f.popover.header(), QPoint(200, 2)), p.card));
        EXPECT_TRUE(near(at(image, &f.popover, f.popover.middle(), QPoint(4, 4)), p.paper));
        EXPECT_TRUE(f.popover.hotkeyBadge()->isVisibleTo(&f.popover));
        EXPECT_FALSE(f.popover.footer()->canUndo());
        // With nothing to undo, the undo button's label resolves to ink3.
        EXPECT_EQ(f.popover.footer()->undoButton()->resolvedColor(), p.ink3);
        // Short content: the middle area is exactly as tall as its sections.
        EXPECT_LT(f.popover.scrollArea()->height(), PopoverView::maxMiddleHeight);
        EXPECT_FALSE(f.popover.scrollArea()->verticalScrollBar()->isVisibleTo(f.popover.scrollArea()));
    }
}

TEST(PopoverFrame, CleanWithFindings) {
    for (ColorScheme scheme : kSchemes) {
        PopoverFixture f(scheme);
        const Palette& p = Palette::of(scheme);
        // The design render flag is set before the render, so the expanded list shows whole and is
        // not cut by the scroll area.
        f.popover.setVisibleClean(PopoverView::VisibleClean{"x\u200By", result(sampleFindings(), true)});
        f.popover.setStatus(QStringLiteral("Cleaned 3 characters on your clipboard."));
        f.popover.setCanUndo(true);
        f.popover.setFindingsExpanded(true);
        f.popover.setDesignRender(true);
        const QImage image = render(f.popover, QStringLiteral("popover-findings-") + schemeName(scheme));
        EXPECT_EQ(f.popover.visibleSections(),
                  (QStringList{QStringLiteral("pasteSection"), QStringLiteral("verdictSection"),
                               QStringLiteral("statusLine"), QStringLiteral("filesRow"),
                               QStringLiteral("voiceSection")}));
        VerdictCard* card = f.popover.verdictSection()->card();
        EXPECT_EQ(card->headline(), QStringLiteral("We removed 3 hidden characters."));
        EXPECT_TRUE(near(at(image, &f.popover, card, QPoint(card->width() / 2, 6)), p.card));
        QWidget* firstTile = card->tiles()->tiles()[0];
        // Four pixels in from the first tile's right edge, at mid-height, must be amberSoft, the
        // tile's fill for its count of removed characters.
        EXPECT_TRUE(near(at(image, &f.popover, firstTile, QPoint(firstTile->width() - 4, firstTile->height() / 2)),
                         p.amberSoft));
        EXPECT_EQ(f.popover.statusText(), QStringLiteral("Cleaned 3 characters on your clipboard."));
        EXPECT_TRUE(f.popover.footer()->canUndo());
        EXPECT_EQ(f.popover.footer()->undoButton()->resolvedColor(), p.ink2);
        auto* list = f.popover.verdictSection()->findingsList();
        EXPECT_TRUE(list->isVisibleTo(&f.popover));
        EXPECT_EQ(list->rowCount(), 4);
        // The look-alike rule is drawn in amber under the Cyrillic letter.
        const auto cells = list->findChildren<GlyphCell*>();
        ASSERT_EQ(cells.size(), 4);
        QWidget* lookalike = cells[2]->findChild<QWidget*>(QStringLiteral("glyph"));
        const QRect glyphArea(lookalike->mapTo(&f.popover, QPoint(0, 0)), lookalike->size());
        EXPECT_TRUE(contains(image, p.amber, glyphArea, 40));
    }
}

// With no findings and no change: the quiet card, no disclosure, a primarySoft band near the
// card's foot and some primary in its top left 48 by 48 px.
TEST(PopoverFrame, NothingToClean) {
    for (ColorScheme scheme : kSchemes) {
        PopoverFixture f(scheme);
        const Palette& p = Palette::of(scheme);
        f.popover.setVisibleClean(PopoverView::VisibleClean{"plain", result({}, false)});
        f.popover.setStatus(AppStrings::Status::nothingOnClipboard);
        const QImage image = render(f.popover, QStringLiteral("popover-nothing-to-clean-") + schemeName(scheme));
        VerdictCard* card = f.popover.verdictSection()->card();
        EXPECT_TRUE(card->isQuiet());
        EXPECT_TRUE(f.popover.verdictSection()->findingsDisclosure()->isHidden());
        EXPECT_TRUE(near(at(image, &f.popover, card, QPoint(card->width() / 2, card->height() - 4)), p.primarySoft));
        EXPECT_TRUE(contains(image, p.primary, QRect(card->mapTo(&f.popover, QPoint(0, 0)), QSize(48, 48)), 40));
    }
}

// Onboarding unfinished, accessibility untrusted and the notice not yet seen: the setup row and
// the notice come before the usual sections.
TEST(PopoverFrame, ClipboardOnly) {
    for (ColorScheme scheme : kSchemes) {
        PopoverFixture f(scheme);
        const Palette& p = Palette::of(scheme);
        f.popover.setOnboardingComplete(false);
        f.popover.setAccessibilityTrusted(false);
        f.popover.setDegradedNoticeSeen(false);
        const QImage image = render(f.popover, QStringLiteral("popover-clipboard-only-") + schemeName(scheme));
        EXPECT_EQ(f.popover.visibleSections(),
                  (QStringList{QStringLiteral("finishSetupRow"), QStringLiteral("clipboardOnlyNotice"),
                               QStringLiteral("pasteSection"), QStringLiteral("filesRow"),
                               QStringLiteral("voiceSection")}));
        ClipboardOnlyNotice* notice = f.popover.clipboardOnlyNotice();
        EXPECT_TRUE(near(at(image, &f.popover, notice, QPoint(notice->width() / 2, notice->height() - 4)),
                         p.amberSoft));
        EXPECT_EQ(notice->findChild<TextLabel*>(QStringLiteral("noticeTitle"))->resolvedColor(), p.amberInk);
        EXPECT_EQ(f.popover.finishSetupRow()->accessibleName(), AppStrings::Setup::resumeRowAccessibility);

        QSignalSpy dismissed(&f.popover, &PopoverView::degradedNoticeDismissed);
        QSignalSpy allow(&f.popover, &PopoverView::allowAccessRequested);
        QSignalSpy resume(&f.popover, &PopoverView::resumeOnboardingRequested);
        // Each of the three controls emits its own signal once, and no other.
        notice->dismissButton()->click();
        notice->allowButton()->click();
        f.popover.finishSetupRow()->click();
        EXPECT_EQ(dismissed.count(), 1);
        EXPECT_EQ(allow.count(), 1);
        EXPECT_EQ(resume.count(), 1);

        // Dismissed or trusted: the notice takes no space.
        f.popover.setDegradedNoticeSeen(true);
        EXPECT_FALSE(f.popover.visibleSections().contains(QStringLiteral("clipboardOnlyNotice")));
        f.popover.setDegradedNoticeSeen(false);
        // Trust alone also hides the notice, even when it has not been seen.
        f.popover.setAccessibilityTrusted(true);
        EXPECT_FALSE(f.popover.visibleSections().contains(QStringLiteral("clipboardOnlyNotice")));
    }
}

// Forty expanded rows overflow the middle, so the scroll area stops at maxMiddleHeight; the
// popover's height at that cap is kept for later checks.
TEST(PopoverFrame, TallContentScrollsUnlessDesignRender) {
    PopoverFixture f(ColorScheme::light);
    f.popover.setVisibleClean(PopoverView::VisibleClean{"x", result(manyFindings(40), true)});
    f.popover.setFindingsExpanded(true);
    f.popover.fitToContent();
    EXPECT_EQ(f.popover.scrollArea()->height(), PopoverView::maxMiddleHeight);
    const int capped = f.popover.height();

    f.popover.setFindingsExpanded(false);  // shrinking the content shrinks the area
    EXPECT_LT(f.popover.scrollArea()->height(), PopoverView::maxMiddleHeight);

    f.popover.setFindingsExpanded(true);
    // The design render hides the scroll area and lays everything out in full, so the popover
    // grows more than 200 px past the capped height; turning it off brings back the cap.
    f.popover.setDesignRender(true);
    EXPECT_TRUE(f.popover.scrollArea()->isHidden());
    EXPECT_GT(f.popover.height(), capped + 200);
    f.popover.setDesignRender(false);
    EXPECT_EQ(f.popover.scrollArea()->height(), PopoverView::maxMiddleHeight);

    // The scroll bar is the app's thin handle in the palette, in both schemes,
    // over the middle's trailing padding: the sections keep the full column.
    auto* bar = qobject_cast<ScrollBar*>(f.popover.scrollArea()->verticalScrollBar());
    ASSERT_NE(bar, nullptr);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Theme::setScheme(&f.popover, scheme);
        const QImage image = f.popover.grab().toImage();
        // The viewport keeps the full fixed width and the verdict the text width, so the bar takes
        // no room from the column.
        EXPECT_EQ(f.popover.scrollArea()->viewport()->width(), PopoverView::fixedWidth);
        EXPECT_EQ(f.popover.verdictSection()->width(), static_cast<int>(Tokens::popoverText));
        image.save(renderDir() + QStringLiteral("/popover-scrolling-") + schemeName(scheme) + QStringLiteral(".png"));
        // The centre of the handle must be exactly controlBorder in each scheme.
        const QPoint handle = bar->mapTo(&f.popover, bar->handleRect().center());
        EXPECT_EQ(QColor(image.pixel(handle)), Palette::of(scheme).controlBorder);
        // The bar starts at or to the right of the verdict section's right edge, so it lies in the
        // trailing padding and covers no content.
        EXPECT_GE(bar->mapTo(&f.popover, QPoint(0, 0)).x(),
                  f.popover.verdictSection()->mapTo(&f.popover, QPoint(f.popover.verdictSection()->width(), 0)).x());
    }
}

// A status line under a tall verdict: a new line is scrolled into view whole,
// a line the viewport's edge cuts is shown whole when the popover opens, and an
// older line wholly below the fold is left there (no jump on every opening).
TEST(PopoverFrame, TheStatusLineIsNeverLeftCutByTheScrollingMiddle) {
    // The popover is shown so that the scroll geometry and the show-time scrolling run.
    PopoverFixture f(ColorScheme::light);
    f.popover.setVisibleClean(PopoverView::VisibleClean{"x", result(manyFindings(40), true)});
    f.popover.setFindingsExpanded(true);
    f.popover.show();
    QScrollBar* bar = f.popover.scrollArea()->verticalScrollBar();
    QWidget* viewport = f.popover.scrollArea()->viewport();
    const auto lineInViewport = [&] {
        return QRect(f.popover.statusLine()->mapTo(viewport, QPoint(0, 0)), f.popover.statusLine()->size());
    };
    // Three passes of the event loop let queued layout and scrolling work finish before each
    // check.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    settle();
    ASSERT_EQ(bar->value(), 0);

    // A new status below the fold is scrolled fully into the viewport.
    f.popover.setStatus(QStringLiteral("Cleaned 40 characters in your selection."));
    settle();
    EXPECT_TRUE(viewport->rect().contains(lineInViewport())) << "a new line below the fold";

    f.popover.hide();
    // Scrolled back to the top while hidden, then shown again: the old line is wholly below the
    // fold and the scroll stays at 0.
    bar->setValue(0);
    settle();
    ASSERT_FALSE(viewport->rect().intersects(lineInViewport()));
    f.popover.show();
    settle();
    EXPECT_EQ(bar->value(), 0) << "an older line below the fold stays there";

    f.popover.hide();
    const QRect line = lineInViewport();
    // Moves the line so that about half of it sits past the bottom edge: with its bottom at 500, a
    // height of 20 and a 300 px viewport, the value grows by 191, putting the line at 290–309
    // against a viewport of 0–299, cut but not hidden.
    bar->setValue(bar->value() + line.bottom() - viewport->height() - line.height() / 2 + 1);
    ASSERT_TRUE(viewport->rect().intersects(lineInViewport()));
    ASSERT_FALSE(viewport->rect().contains(lineInViewport()));
    f.popover.show();
    settle();
    EXPECT_TRUE(viewport->rect().contains(lineInViewport())) << "a line cut in half at the bottom";
}

// The badge's accessible name joins the shortcut's name and its text; setting no text hides the
// badge.
TEST(PopoverFrame, BadgeFooterAndDrops) {
    PopoverFixture f(ColorScheme::light);
    EXPECT_EQ(f.popover.hotkeyBadge()->accessibleName(), QStringLiteral("Clean selection or clipboard: Ctrl+Alt+V"));
    EXPECT_EQ(f.popover.hotkeyBadge()->toolTip(), AppStrings::Shortcut::name);
    // Footer buttons have icons only; their tooltips carry their names.
    f.popover.setShortcutText(std::nullopt);
    EXPECT_TRUE(f.popover.hotkeyBadge()->isHidden());

    EXPECT_EQ(f.popover.footer()->settingsButton()->toolTip(), QStringLiteral("Settings"));
    EXPECT_EQ(f.popover.footer()->quitButton()->toolTip(), QStringLiteral("Quit Parvelle"));
    EXPECT_TRUE(f.popover.footer()->settingsButton()->text().isEmpty());
    QSignalSpy undo(&f.popover, &PopoverView::undoRequested);
    QSignalSpy quit(&f.popover, &PopoverView::quitRequested);
    QSignalSpy settings(&f.popover, &PopoverView::settingsRequested);
    // The first undo click, made while undo is off, emits nothing, so the count after enabling
    // undo is 1.
    f.popover.footer()->undoButton()->click();  // disabled: nothing to undo
    f.popover.setCanUndo(true);
    f.popover.footer()->undoButton()->click();
    f.popover.footer()->quitButton()->click();
    f.popover.footer()->settingsButton()->click();
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(settings.count(), 1);

    // A drag holding file URLs is accepted and puts the popover into its drop-target state.
    QSignalSpy dropped(&f.popover, &PopoverView::filesDropped);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.docx")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.md"))});
    // The drag carries two local files and a copy action.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.popover, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(f.popover.isFileDropTargeted());
    f.popover.resize(400, 300);
    const QImage highlighted = f.popover.grab().toImage();
    // While targeted, a primary highlight appears in the left-edge strip 6 px wide, from y 100 to
    // 199, after the resize to 400 by 300.
    EXPECT_TRUE(contains(highlighted, Palette::light().primary, QRect(0, 100, 6, 100), 30));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.popover, &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).value<QList<QUrl>>().size(), 2);
    EXPECT_FALSE(f.popover.isFileDropTargeted());

    // A drop with an empty URL list emits nothing; the count stays at the earlier 1.
    QMimeData none;
    none.setUrls({});
    QDropEvent empty(QPointF(10, 10), Qt::CopyAction, &none, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.popover, &empty);
    EXPECT_EQ(dropped.count(), 1);
}

TEST(PopoverFrame, ShowingAnnouncesItselfAndRevealsANewVerdict) {
    // Both motion settings: each show emits appeared once, and a new clean brings in the verdict
    // with an effect.
    for (bool reduceMotion : {false, true}) {
        PopoverFixture f(ColorScheme::light);
        f.popover.setReduceMotion(reduceMotion);
        QSignalSpy appeared(&f.popover, &PopoverView::appeared);
        f.popover.show();
        EXPECT_EQ(appeared.count(), 1);
        f.popover.setVisibleClean(PopoverView::VisibleClean{"a", result(manyFindings(2), true)});
        // The group fades in (with a 4-point drop unless motion is reduced), then settles.
        EXPECT_NE(f.popover.verdictSection()->graphicsEffect(), nullptr);
        // With the 4 px drop the effect's bounds reach past 12 px for a 10 px rectangle; with
        // reduced motion there is no drop and they do not.
        const QRectF bounds = f.popover.verdictSection()->graphicsEffect()->boundingRectFor(QRectF(0, 0, 10, 10));
        EXPECT_EQ(bounds.height() > 12, !reduceMotion);
        // Mid-reveal the card and its shadow paint, with no painter warnings.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtWarningMsg) warnings << message;
            });
        f.popover.grab();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QStringLiteral(" | ")).toStdString();
        // The effect removes itself when the reveal ends, within 2 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.popover.verdictSection()->graphicsEffect() == nullptr; }, 2000));
        // At rest the shadow lies just under the card.
        VerdictCard* card = f.popover.verdictSection()->card();
        // Two pixels under the card, the settled picture is darker than paper: the shadow.
        const QPoint under = card->mapTo(&f.popover, QPoint(card->width() / 2, card->height() + 2));
        const QImage settled = f.popover.grab().toImage();
        EXPECT_LT(QColor(settled.pixel(under)).lightness(), Palette::light().paper.lightness());
        f.popover.hide();
        f.popover.show();
        EXPECT_EQ(appeared.count(), 2);
    }
}

// The verdict group's motion: it comes in with a fade and a 4-point drop, a new
// text in the group on show dissolves into place, the same text again plays
// nothing, and it leaves with the fade and the drop before it is hidden. Under
// reduced motion the comings and goings are a plain fade and a new text moves
// nothing at all.
TEST(PopoverFrame, TheVerdictsMotionFollowsItsTextAndReducedMotion) {
    // Every clean has the same visible text; only the result text changes, and the group's motion
    // keys on that.
    const auto clean = [](const char* text) {
        CleanResult r = result(manyFindings(2), true);
        r.text = text;
        return PopoverView::VisibleClean{"before", r};
    };
    const auto settle = [](QWidget* group) {
        return QTest::qWaitFor([group] { return group->graphicsEffect() == nullptr; }, 2000);
    };
    for (bool reduceMotion : {false, true}) {
        const std::string motion = reduceMotion ? "reduced motion" : "motion";
        PopoverFixture f(ColorScheme::light);
        f.popover.setReduceMotion(reduceMotion);
        f.popover.show();
        QWidget* group = f.popover.verdictSection();

        // The first clean inserts the group: a RevealEffect starting at opacity 0 and offset 4, or
        // 0 under reduced motion.
        f.popover.setVisibleClean(clean("first"));
        auto* coming = qobject_cast<RevealEffect*>(group->graphicsEffect());
        ASSERT_NE(coming, nullptr) << motion;
        EXPECT_EQ(coming->opacity(), 0.0) << motion;
        EXPECT_EQ(coming->offset(), reduceMotion ? 0.0 : 4.0) << motion;
        ASSERT_TRUE(settle(group)) << motion;

        // The same result text again leaves the group as it is.
        f.popover.setVisibleClean(clean("first"));
        EXPECT_EQ(group->graphicsEffect(), nullptr) << motion << ": the same text plays nothing";

        // A different text: under full motion a CrossFadeEffect starting at progress 0, under
        // reduced motion no effect at all.
        f.popover.setVisibleClean(clean("second"));
        if (reduceMotion) {
            EXPECT_EQ(group->graphicsEffect(), nullptr) << "a new text moves nothing under reduced motion";
        } else {
            // Not the insertion again: the old picture lies over the new one and fades.
            EXPECT_EQ(qobject_cast<RevealEffect*>(group->graphicsEffect()), nullptr);
            auto* change = qobject_cast<CrossFadeEffect*>(group->graphicsEffect());
            ASSERT_NE(change, nullptr);
            EXPECT_EQ(change->progress(), 0.0);
            ASSERT_TRUE(settle(group));
        }
        EXPECT_TRUE(group->isVisible());

        // The leaving effect is deleted when its fade ends, which on a slow
        // machine can be before the first look: each frame is noted as the
        // fade draws it instead (the last frame, fully faded, always comes).
        struct Frame {
            double opacity;
            double offset;
            bool shown;
        };
        std::vector<Frame> frames;
        const int shown = f.popover.height();
        f.popover.setVisibleClean(std::nullopt);
        // A guarded pointer, since the effect deletes itself when its fade ends.
        const QPointer<RevealEffect> leaving = qobject_cast<RevealEffect*>(group->graphicsEffect());
        ASSERT_NE(leaving, nullptr) << motion;
        auto* fade = leaving->findChild<QVariantAnimation*>();
        ASSERT_NE(fade, nullptr) << motion;
        // The connection uses the effect as context, so it ends with the effect; frames is
        // captured by reference and lives for the whole loop pass.
        QObject::connect(fade, &QVariantAnimation::valueChanged, leaving, [&] {
            frames.push_back({leaving->opacity(), leaving->offset(), group->isVisible()});
        });
        EXPECT_TRUE(group->isVisible()) << motion << ": the group fades before it goes";
        EXPECT_TRUE(QTest::qWaitFor([&] { return group->isHidden(); }, 2000)) << motion;
        EXPECT_TRUE(leaving.isNull()) << motion << ": the effect goes with the fade";
        EXPECT_EQ(group->graphicsEffect(), nullptr) << motion;
        // The first frame below half opacity must still be shown, and under full motion must have
        // dropped more than 1 px.
        const auto faded = std::find_if(frames.begin(), frames.end(), [](const Frame& frame) { return frame.opacity < 0.5; });
        ASSERT_NE(faded, frames.end()) << motion;
        EXPECT_TRUE(faded->shown) << motion << ": still shown while it fades";
        EXPECT_EQ(faded->offset > 1.0, !reduceMotion) << motion << ": it drops unless motion is reduced";
        QCoreApplication::processEvents();
        // After hiding and one turn of the event loop the popover is shorter than while the group
        // showed.
        EXPECT_LT(f.popover.height(), shown) << motion << " scroll " << f.popover.scrollArea()->height() << " hidden " << group->isHidden();

        // A clean that comes while the group is leaving brings it straight back.
        f.popover.setVisibleClean(clean("third"));
        ASSERT_TRUE(settle(group));
        // Clearing and at once cleaning again, while the group is leaving, must end with the group
        // visible once it settles.
        f.popover.setVisibleClean(std::nullopt);
        f.popover.setVisibleClean(clean("fourth"));
        ASSERT_TRUE(settle(group));
        EXPECT_TRUE(group->isVisible()) << motion;
    }
}

// A second clean with other counts: the tiles' counts roll to their new
// values as the card changes (the old counts are left out of the picture that
// dissolves, so no old digit lingers), and settle on them; under reduced
// motion the new counts show at once. Renders: after the two cleans, and a
// frame halfway through the change.
TEST(PopoverFrame, ASecondCleanRollsTheTileCountsUnlessMotionIsReduced) {
    // A clean whose summary drives the tiles: {3, 0, 1, 0} shows 3, 1, 0 and {12, 0, 1, 7} shows
    // 12, 1, 7.
    const auto clean = [](const char* text, CleanSummary summary) {
        CleanResult r = result(manyFindings(1), true);
        r.text = text;
        r.summary = summary;
        return PopoverView::VisibleClean{"before", r};
    };
    // Reads the current tile counts, first to third.
    const auto counts = [](PopoverView& popover) {
        QStringList shown;
        for (TileNumber* number : popover.verdictSection()->card()->tiles()->numbers()) shown << number->text();
        return shown;
    };
    // Lists the tile numbers whose roll animation is still running.
    const auto rolling = [](PopoverView& popover) {
        QList<TileNumber*> list;
        for (TileNumber* number : popover.verdictSection()->card()->tiles()->numbers())
            if (number->isRolling()) list << number;
        return list;
    };
    for (ColorScheme scheme : kSchemes) {
        PopoverFixture f(scheme);
        f.popover.setReduceMotion(false);
        f.popover.show();
        QWidget* group = f.popover.verdictSection();
        f.popover.setVisibleClean(clean("first", {3, 0, 1, 0}));
        ASSERT_TRUE(QTest::qWaitFor([group] { return group->graphicsEffect() == nullptr; }, 2000));

        // Only the first and third counts change (3 to 12 and 0 to 7); the kept count stays 1, so
        // two numbers roll.
        f.popover.setVisibleClean(clean("second", {12, 0, 1, 7}));
        QCoreApplication::processEvents();  // the new card shows on the next turn
        EXPECT_EQ(counts(f.popover), (QStringList{"12", "1", "7"}));
        const QList<TileNumber*> moving = rolling(f.popover);
        // The kept tile's count has no new value to roll to.
        ASSERT_EQ(moving.size(), 2) << "the kept count stays as it was";
        auto* change = qobject_cast<CrossFadeEffect*>(group->graphicsEffect());
        ASSERT_NE(change, nullptr);
        auto* dissolve = change->findChild<QVariantAnimation*>();
        ASSERT_NE(dissolve, nullptr);
        // Halfway: the new digits are on their way up into their cells.
        dissolve->pause();
        // The dissolve and both rolls are paused at 60 ms, so the render shows one fixed middle
        // frame.
        dissolve->setCurrentTime(60);
        for (TileNumber* number : moving) {
            number->roll()->pause();
            number->roll()->setCurrentTime(60);
        }
        const QImage mid = render(f.popover, QStringLiteral("popover-tiles-rolling-") + schemeName(scheme));
        TileNumber* removed = moving[0];
        const QRect cell(removed->mapTo(&f.popover, QPoint(0, 0)), removed->size());
        // Jumping the rolls to 1000 ms gives the settled picture to compare with the paused frame
        // in the first rolling number's cell.
        const QImage settledPicture = [&] {
            for (TileNumber* number : moving) number->roll()->setCurrentTime(1000);
            return f.popover.grab().toImage().convertToFormat(QImage::Format_RGB32);
        }();
        // The cells differ only if the mid frame still shows digits moving.
        EXPECT_NE(mid.copy(cell), settledPicture.copy(cell)) << "mid-roll the count is not yet in place";
        dissolve->resume();
        ASSERT_TRUE(QTest::qWaitFor([group] { return group->graphicsEffect() == nullptr; }, 2000));
        // After the dissolve, the rolls also finish on their own within 2 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rolling(f.popover).isEmpty(); }, 2000));
        render(f.popover, QStringLiteral("popover-two-cleans-") + schemeName(scheme));
        EXPECT_EQ(counts(f.popover), (QStringList{"12", "1", "7"}));

        // Reduced motion: the next counts are there at once, nothing rolls.
        f.popover.setReduceMotion(true);
        // Under reduced motion {4, 0, 2, 0} shows 4, 2, 0 straight away, nothing rolls and the
        // group gets no effect.
        f.popover.setVisibleClean(clean("third", {4, 0, 2, 0}));
        EXPECT_EQ(counts(f.popover), (QStringList{"4", "2", "0"}));
        EXPECT_TRUE(rolling(f.popover).isEmpty());
        EXPECT_EQ(group->graphicsEffect(), nullptr);
    }
}

// The status line is one line for assistive tools, marked as a status that
// changes often, whose name is the status; what it holds is not read again.
TEST(PopoverFrame, TheStatusLineIsReadAsAStatusThatChangesOften) {
    PopoverFixture f(ColorScheme::light);
    f.popover.show();
    f.popover.setStatus(QStringLiteral("Cleaned and copied"));
    // The line's interface reports the StatusBar role and takes its name from the current status.
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(f.popover.statusLine());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->role(), QAccessible::StatusBar);
    EXPECT_EQ(line->text(QAccessible::Name), QStringLiteral("Cleaned and copied"));
    f.popover.setStatus(QStringLiteral("Copied."));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.popover.statusLine())->text(QAccessible::Name),
              QStringLiteral("Copied."));
    // Each widget inside the line is marked invisible to assistive tools, so the text is read
    // once, through the line's name.
    for (QWidget* inside : f.popover.statusLine()->findChildren<QWidget*>())
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(inside)->state().invisible);
}

// As a frameless popup the popover draws its own edge, a hairline in the
// control edge colour all round, which stands out from a desktop as light as
// its header (or as dark) and lets clicks through; as a window it has none.
TEST(PopoverFrame, AsAPopupItDrawsItsOwnEdge) {
    // With the edge on, the midpoint of each side and two opposite corners are exactly
    // controlBorder, while one pixel inside is the header's card.
    for (ColorScheme scheme : kSchemes) {
        PopoverFixture f(scheme);
        const Palette& p = Palette::of(scheme);
        f.popover.setEdged(true);
        const QImage image = render(f.popover, QStringLiteral("popover-edge-") + schemeName(scheme));
        const int right = image.width() - 1, bottom = image.height() - 1;
        for (const QPoint& point : {QPoint(200, 0), QPoint(200, bottom), QPoint(0, image.height() / 2),
                                    QPoint(right, image.height() / 2), QPoint(0, 0), QPoint(right, bottom)})
            EXPECT_EQ(image.pixelColor(point), p.controlBorder) << schemeName(scheme).toStdString() << " " << point.x() << "," << point.y();
        // Just inside, the popover's own colours (the header's card).
        EXPECT_EQ(image.pixelColor(200, 1), p.card);
        // It stands out from the header's colour and from a desktop of the paper's.
        EXPECT_GE(ParvelleTest::contrastRatio(p.controlBorder, p.card), 3.0);
        // Against the desktop the edge must reach a 3:1 contrast: white for light, paper for dark.
        EXPECT_GE(ParvelleTest::contrastRatio(p.controlBorder, scheme == ColorScheme::light ? QColor(Qt::white) : p.paper), 3.0);
        // The edge lets mouse events through to the widgets under it.
        EXPECT_TRUE(f.popover.edge()->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Without the edge the top row is the header's card.
        f.popover.setEdged(false);
        EXPECT_EQ(render(f.popover, QStringLiteral("popover-no-edge-") + schemeName(scheme)).pixelColor(200, 0), p.card);
    }
}

TEST(PopoverFrame, TogglingTheFindingsIsReported) {
    PopoverFixture f(ColorScheme::light);
    f.popover.setVisibleClean(PopoverView::VisibleClean{"a", result(manyFindings(2), true)});
    QSignalSpy toggled(&f.popover, &PopoverView::findingsExpandedChanged);
    Disclosure* disclosure = f.popover.verdictSection()->findingsDisclosure();
    // The disclosure's only button is its header; clicking it reports true and opens the
    // disclosure.
    auto* header = disclosure->findChild<QAbstractButton*>();
    ASSERT_NE(header, nullptr);
    header->click();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_TRUE(disclosure->isExpanded());
    // Setting the state from the model reports nothing back.
    f.popover.setFindingsExpanded(false);
    // Collapsing from the model leaves the count at 1 and closes the disclosure.
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_FALSE(disclosure->isExpanded());
}

TEST(PopoverFrame, LongStatusWrapsAndASchemeChangeRecolours) {
    PopoverFixture f(ColorScheme::light);
    f.popover.setStatus(QStringLiteral("Short."));
    f.popover.fitToContent();
    const int oneLine = f.popover.height();
    // Three copies of the sentence wrap to at least three lines.
    const QString sentence = QStringLiteral("Original text is back on your clipboard. Press Ctrl+V to restore it. ");
    f.popover.setStatus(sentence + sentence + sentence);
    const QImage light = render(f.popover, QStringLiteral("popover-long-status-light"));
    auto* text = f.popover.statusLine()->findChild<TextLabel*>(QStringLiteral("statusText"));
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->lineCountForWidth(text->width()), 3);
    // The label is never shorter than the height its text needs at its width, so no line is cut
    // off.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));  // never cut off
    EXPECT_GT(f.popover.height(), oneLine);

    // After the scheme change the middle turns to the dark paper and the status text resolves to
    // the dark ink2.
    Theme::setScheme(&f.popover, ColorScheme::dark);
    const QImage dark = render(f.popover, QStringLiteral("popover-long-status-dark"));
    EXPECT_TRUE(near(at(light, &f.popover, f.popover.middle(), QPoint(4, 4)), Palette::light().paper));
    EXPECT_TRUE(near(at(dark, &f.popover, f.popover.middle(), QPoint(4, 4)), Palette::dark().paper));
    EXPECT_EQ(text->resolvedColor(), Palette::dark().ink2);
}
