// The prose-habits view: each reach of a report (no words, too short, measured),
// each severity of an observation, the term chips and their cap, the histogram
// bars and the flow layout; rendered offscreen in light and dark.
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/MenuBar/ProseHabitsView.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Palette.h"
#include "Parvelle/Design/Theme.h"
#include "QtTestSupport.h"

using namespace Parvelle;

namespace {

// Builds a habit measured as a rate per thousand words; the glyphs default to none, and the tests
// pass them only where the habit is a set of marks such as dashes.
ProseHabit rate(std::string id, std::string label, double value, std::vector<std::string> glyphs = {}) {
    return {std::move(id), std::move(label), std::move(glyphs), ProseHabit::PerThousandWords{value}};
}
// Builds a habit measured as a plain count in this text, the other kind of value a ProseHabit
// holds.
ProseHabit count(std::string id, std::string label, std::int64_t value, std::vector<std::string> glyphs = {}) {
    return {std::move(id), std::move(label), std::move(glyphs), ProseHabit::InThisText{value}};
}

// Fills every section of a measured report so one view exercises them all: fifteen tell terms to
// overflow the chip cap, one opener, and one observation of each severity.
ProseHabitsReport measuredReport() {
    ProseHabitsReport r;
    r.words = 120;
    r.sentences = 8;
    r.paragraphs = 1;
    r.reach = ProseHabitsReport::Reach::measured;
    // The last bucket, 41+, holds zero sentences, which the histogram test reads back as "41+
    // words: 0 sentences"; 14.2 and 0.41 come back as the average and variation line.
    r.rhythm = SentenceRhythm{{{"1-8", 0}, {"9-15", 3}, {"16-25", 6}, {"26-40", 2}, {"41+", 0}}, 14.2, 0.41, 4, 33};
    r.rates = {rate("tells", "Tell words and phrases", 8.33), rate("dashes", "Em and en dashes", 3.26, {"—", "–"}),
               rate("hedges", "Hedges", 0)};
    r.counts = {count("tricolons", "Three-item lists", 2), count("bullets", "Bullets", 4, {"•", "-", "*"})};
    // term0 has a count of 1 so its chip speaks "once", and the rest have 4; 15 terms against a
    // cap of 12 leave "+3 more".
    for (int i = 0; i < 15; ++i) r.tells.push_back({"term" + std::to_string(i), i == 0 ? 1 : 4});
    r.openers = {{"However", 2}};
    r.observations = {{0, HabitSeverity::high, "Every sentence is about the same length, so the rhythm goes flat",
                       "Vary the length: follow a long sentence with a short one."},
                      {1, HabitSeverity::medium, "Many dashes", "Use a comma or a full stop instead."},
                      {2, HabitSeverity::low, "Stock openers", "Start with the point."}};
    // These tallies match the three observations one by one, so the summary line reads "1 high · 1
    // medium · 1 low".
    r.high = 1;
    r.medium = 1;
    r.low = 1;
    return r;
}

// mkpath creates the folder if it is missing and leaves it alone if it exists, so repeated runs
// overwrite the same files.
QString renderDir() {
    const QString dir = QDir::tempPath() + QStringLiteral("/parvelle-panel-renders");
    QDir().mkpath(dir);
    return dir;
}

// The scheme is set before sizing and grabbing so the image uses its colours, and the height comes
// from heightForWidth(368) so the grab holds the whole report; the image is returned for pixel
// checks.
QImage render(ProseHabitsView& view, ColorScheme scheme, const QString& name) {
    Theme::setScheme(&view, scheme);
    view.resize(368, view.heightForWidth(368));
    QImage image = view.grab().toImage();
    image.save(renderDir() + QLatin1Char('/') + name + (scheme == ColorScheme::dark ? "-dark.png" : "-light.png"));
    return image;
}

}  // namespace

// Three 100×20 items with spacing 4 in 250: 100+4+100=204 fits, a third would need 308, so it
// wraps to y=20+4=24 and the size is 204×44.
TEST(FlowLayout, WrapsAsMeasured) {
    const std::vector<QSize> three(3, QSize(100, 20));
    auto m = FlowLayout::measure(three, 250, 4, 4);
    EXPECT_EQ(m.size, QSize(204, 44));
    EXPECT_EQ(m.positions, (std::vector<QPoint>{{0, 0}, {104, 0}, {0, 24}}));
    // With no width limit nothing wraps: 3×100 plus 2×4 gives 308 on one line.
    m = FlowLayout::measure(three, std::nullopt, 4, 4);
    EXPECT_EQ(m.size, QSize(308, 20));
    // The 300-wide item overflows 250 but still takes the first line, the next starts at y 24, the
    // height is 24+10=34, and the reported width stays at the limit.
    m = FlowLayout::measure({QSize(300, 20), QSize(50, 10)}, 250, 4, 4);
    EXPECT_EQ(m.size, QSize(250, 34));  // a wide first item keeps its own line
    EXPECT_EQ(m.positions[1], QPoint(0, 24));
    EXPECT_EQ(FlowLayout::measure({}, 250, 4, 4).size, QSize(0, 0));
}

// The bar scales with the second argument over the third: 3 of 6 gives 100 of 200, and 2 of 6
// gives 66.67.
TEST(ProseHabitsPieces, BarsAndSpokenLabels) {
    EXPECT_DOUBLE_EQ(histogramBarWidth(200, 0, 6), 0);
    EXPECT_DOUBLE_EQ(histogramBarWidth(200, 6, 6), 200);
    EXPECT_DOUBLE_EQ(histogramBarWidth(200, 3, 6), 100);
    EXPECT_NEAR(histogramBarWidth(200, 2, 6), 66.67, 0.01);
    // 1 of 100 would be 2, yet a nonzero share gets at least 4, while a zero share stays 0 as
    // above.
    EXPECT_DOUBLE_EQ(histogramBarWidth(200, 1, 100), 4);
    // A rate is spoken with one decimal, 3.26 becoming 3.3; a count is spoken as it stands.
    EXPECT_EQ(spokenHabit(rate("hedges", "Hedges", 3.26)), QStringLiteral("Hedges: 3.3 Per 1000 words"));
    EXPECT_EQ(spokenHabit(count("headings", "Headings", 2)), QStringLiteral("Headings: 2"));
}

// A default report has zero words, and the view shows only its totals line and one sentence.
TEST(ProseHabitsView, NoWordsShowsTheLedeAlone) {
    ParvelleTest::app();
    ProseHabitsReport empty;
    ProseHabitsView view(empty, 368);
    EXPECT_EQ(view.shownTexts(), (QStringList{"0 words · 0 sentences · 0 paragraphs", "There is nothing here to read yet."}));
    render(view, ColorScheme::light, QStringLiteral("habits-empty"));
}

// Below the thresholds the rhythm and rate sections become notes that give the threshold and the
// actual figure, counts still show, and the measured-only line is absent.
TEST(ProseHabitsView, TooShortForRates) {
    ParvelleTest::app();
    ProseHabitsReport r;
    r.words = 50;
    r.sentences = 4;
    r.paragraphs = 1;
    r.reach = ProseHabitsReport::Reach::tooShortForRates;
    r.counts = {count("tricolons", "Three-item lists", 0), count("headings", "Headings", 1)};
    ProseHabitsView view(r, 368);
    const QStringList texts = view.shownTexts();
    EXPECT_TRUE(texts.contains("Rhythm needs five sentences to mean anything; this has 4."));
    EXPECT_TRUE(texts.contains("Rates need about 80 words to mean anything; this has 50."));
    EXPECT_TRUE(texts.contains("IN THIS TEXT"));
    EXPECT_TRUE(texts.contains("Too little text for the habit checks to say anything."));
    EXPECT_TRUE(texts.contains("None of the tracked tell words or phrases are here."));
    EXPECT_TRUE(texts.contains("No sentence opens with a stock transition."));
    EXPECT_FALSE(texts.contains("Nothing stood out. That is not proof of anything either."));
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) render(view, scheme, QStringLiteral("habits-short"));

    // Without counts the section is left out, heading and all.
    r.counts.clear();
    // With no counts the whole section goes, heading included.
    ProseHabitsView noCounts(r, 368);
    EXPECT_FALSE(noCounts.shownTexts().contains("IN THIS TEXT"));
}

// With no observations the view says nothing stood out and hides the severity tally instead of
// showing zeros.
TEST(ProseHabitsView, MeasuredWithoutObservations) {
    ParvelleTest::app();
    ProseHabitsReport r = measuredReport();
    r.observations.clear();
    r.high = r.medium = r.low = 0;
    ProseHabitsView view(r, 368);
    const QStringList texts = view.shownTexts();
    EXPECT_TRUE(texts.contains("Nothing stood out. That is not proof of anything either."));
    EXPECT_FALSE(texts.contains("0 high · 0 medium · 0 low"));
}

TEST(ProseHabitsView, EverySeverityAndTheChipCap) {
    ParvelleTest::app();
    ProseHabitsView view(measuredReport(), 368);
    const QStringList texts = view.shownTexts();
    EXPECT_TRUE(texts.contains("120 words · 8 sentences · 1 paragraph"));
    EXPECT_TRUE(texts.contains("Average 14.2 words a sentence · variation 0.41"));
    EXPECT_TRUE(texts.contains("3.3"));
    EXPECT_TRUE(texts.contains("1 high · 1 medium · 1 low"));
    EXPECT_TRUE(texts.contains("+3 more"));
    EXPECT_TRUE(texts.contains("×1"));

    // Sections are found by object name, so these names are part of what the view must keep.
    const auto cards = view.findChildren<QWidget*>(QStringLiteral("observationCard"));
    ASSERT_EQ(cards.size(), 3);
    QStringList severities;
    for (auto* label : view.findChildren<TextLabel*>(QStringLiteral("severity"))) severities << label->text();
    EXPECT_EQ(severities, (QStringList{"HIGH", "MEDIUM", "LOW"}));
    // Twelve tell chips plus one opener chip; the "+3 more" item is not a termChip.
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("termChip")).size(), 12 + 1);  // tells capped, one opener
    const auto rows = view.findChildren<QWidget*>(QStringLiteral("histogramRow"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[4]->accessibleName(), QStringLiteral("41+ words: 0 sentences"));
    const auto chips = view.findChildren<QWidget*>(QStringLiteral("termChip"));
    EXPECT_EQ(chips[0]->accessibleName(), QStringLiteral("term0, once"));
    EXPECT_EQ(chips[1]->accessibleName(), QStringLiteral("term1, 4 times"));

    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QImage image = render(view, scheme, QStringLiteral("habits-measured"));
        const Palette& palette = Palette::of(scheme);
        // Each card's stripe is drawn in its severity's accent.
        std::vector<QColor> expected{palette.clay, palette.amberInk, palette.ink3};
        for (int i = 0; i < 3; ++i) {
            // x=2 at the card's mid-height lands in its left stripe, mapped into view coordinates
            // to read the grabbed image; red and green may differ by up to 8 to allow for
            // blending.
            const QPoint inCard = cards[i]->mapTo(&view, QPoint(2, cards[i]->height() / 2));
            const QColor seen = image.pixelColor(inCard);
            EXPECT_LE(std::abs(seen.red() - expected[static_cast<std::size_t>(i)].red()), 8) << i;
            EXPECT_LE(std::abs(seen.green() - expected[static_cast<std::size_t>(i)].green()), 8) << i;
        }
    }
}

// Exactly twelve terms fill the cap, so no moreTerms widget is made and no "+0 more" appears; a
// thirteenth brings "+1 more".
TEST(ProseHabitsView, TwelveTermsShowNoMoreItem) {
    ParvelleTest::app();
    ProseHabitsReport r = measuredReport();
    r.tells.resize(12);
    ProseHabitsView twelve(r, 368);
    EXPECT_FALSE(twelve.shownTexts().contains("+0 more"));
    EXPECT_TRUE(twelve.findChildren<QWidget*>(QStringLiteral("moreTerms")).isEmpty());
    r.tells.push_back({"extra", 2});
    ProseHabitsView thirteen(r, 368);
    EXPECT_TRUE(thirteen.shownTexts().contains("+1 more"));
}

// The view exists only when the disclosure has a report, whatever its expanded state.
TEST(HabitsDisclosure, ShowsTheReportItIsGiven) {
    ParvelleTest::app();
    HabitsDisclosure disclosure;
    EXPECT_EQ(disclosure.view(), nullptr);
    disclosure.setExpanded(true);
    EXPECT_TRUE(disclosure.isExpanded());
    EXPECT_EQ(disclosure.view(), nullptr);  // no report: nothing under the row
    disclosure.setReport(measuredReport());
    ASSERT_NE(disclosure.view(), nullptr);
    ProseHabitsView* first = disclosure.view();
    // An equal report keeps the same view pointer, so a repeated report does not rebuild the
    // widget tree.
    disclosure.setReport(measuredReport());  // the same report is not rebuilt
    EXPECT_EQ(disclosure.view(), first);
    disclosure.setReport(std::nullopt);
    EXPECT_EQ(disclosure.view(), nullptr);
}

// Showing the view and processing events applies the layout; the last widget's bottom must land
// within 2 pixels of heightForWidth, so the height neither cuts off nor pads the sections.
TEST(ProseHabitsView, TakesTheHeightOfItsSections) {
    ParvelleTest::app();
    ProseHabitsView view(measuredReport(), 368);
    const int height = view.heightForWidth(368);
    view.resize(368, height);
    view.show();
    QCoreApplication::processEvents();
    QWidget* last = nullptr;
    for (int i = 0; i < view.layout()->count(); ++i)
        if (auto* w = view.layout()->itemAt(i)->widget()) last = w;
    ASSERT_NE(last, nullptr);
    EXPECT_LE(std::abs(last->geometry().bottom() + 1 - height), 2);
}
