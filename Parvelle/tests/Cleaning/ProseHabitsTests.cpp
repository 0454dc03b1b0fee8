/*
 * Checks how ProseHabits turns the engine's StyleReport into a display report. The report has a
 * reach level chosen from the word count, rate rows and count rows with labels and glyphs, and an
 * optional sentence-rhythm block. Term and observation lists are copied across in order. The style
 * and stats helpers build fixed reports so each formatted value can be traced, and analyze is
 * compared with the engine's own analyzeStyle.
 */
#include <gtest/gtest.h>

#include "Parvelle/Cleaning/ProseHabits.h"
#include "engine/Style.h"

using namespace Parvelle;

namespace {

// Only words and sentences vary between calls. The fixed rates and counts make the formatted
// values predictable: tellDensityPer1000 of 12.34 shows as "12.3".
ParvelleEngine::StyleReport style(std::int64_t words, std::int64_t sentences) {
    ParvelleEngine::StyleReport s;
    s.words = words;
    s.sentences = sentences;
    s.paragraphs = 1;
    s.tellDensityPer1000 = 12.34;
    s.emDashesPer1000 = 7.0;
    s.tricolons = 3;
    s.bullets = 2;
    return s;
}

ParvelleEngine::SentenceLengthStats stats() {
    ParvelleEngine::SentenceLengthStats st;
    st.mean = 14.2;
    st.stdev = 3.1;
    st.cv = 0.22;
    st.min = 4;
    st.max = 30;
    st.histogram = {3, 9, 2, 0, 1};
    return st;
}

// Pulls row ids in order, so a whole row sequence can be compared in one assertion.
std::vector<std::string> ids(const std::vector<ProseHabit>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
}

}  // namespace

TEST(ProseHabitsTest, ReachRatesAndCounts) {
    ProseHabitsReport none = ProseHabits::report(style(0, 0));
    EXPECT_EQ(none.reach, ProseHabitsReport::Reach::noWords);
    EXPECT_TRUE(none.rates.empty());
    EXPECT_TRUE(none.counts.empty());
    EXPECT_FALSE(none.rhythm);

    // 79 words is one short of the rate threshold, so count rows still appear and rates stay
    // empty. At 80 the reach becomes measured.
    ProseHabitsReport short_ = ProseHabits::report(style(79, 3));
    EXPECT_EQ(short_.reach, ProseHabitsReport::Reach::tooShortForRates);
    EXPECT_TRUE(short_.rates.empty());
    EXPECT_EQ(ids(short_.counts),
              (std::vector<std::string>{"tricolons", "notXButY", "bullets", "headings", "boldLeadBullets"}));
    EXPECT_EQ(short_.counts[1].label, "\"Not X, but Y\" framings");
    EXPECT_EQ(short_.counts[2].glyphs, (std::vector<std::string>{"\u2022", "-", "*"}));
    EXPECT_EQ(short_.counts[0].value(), "3");

    ProseHabitsReport measured = ProseHabits::report(style(80, 3));
    EXPECT_EQ(measured.reach, ProseHabitsReport::Reach::measured);
    EXPECT_EQ(ids(measured.rates), (std::vector<std::string>{"tells", "dashes", "hedges", "contractions",
                                                             "firstPerson", "numbers", "properNouns"}));
    // Rates show one decimal: 12.34 becomes "12.3", and 7.0 keeps its trailing zero as "7.0".
    EXPECT_EQ(measured.rates[0].value(), "12.3");
    EXPECT_EQ(measured.rates[1].value(), "7.0");
    EXPECT_EQ(measured.rates[1].glyphs, (std::vector<std::string>{"\u2014", "\u2013"}));
    EXPECT_TRUE(measured.rates[2].glyphs.empty());
    EXPECT_EQ(measured.rates[4].label, "First person");
}

TEST(ProseHabitsTest, Rhythm) {
    // Rhythm needs at least five sentences and sentence-length statistics together. Four sentences
    // with statistics, or five without them, give no rhythm.
    auto four = style(100, 4);
    four.sentenceLength = stats();
    EXPECT_FALSE(ProseHabits::report(four).rhythm);

    auto five = style(100, 5);
    EXPECT_FALSE(ProseHabits::report(five).rhythm);  // no statistics
    five.sentenceLength = stats();
    auto rhythm = ProseHabits::report(five).rhythm;
    ASSERT_TRUE(rhythm);
    std::vector<std::string> labels;
    for (const auto& b : rhythm->buckets) labels.push_back(b.id);
    // The histogram {3, 9, 2, 0, 1} pairs position by position with these five bucket ids, so peak
    // is the largest bucket count, 9.
    EXPECT_EQ(labels, (std::vector<std::string>{"1-8", "9-15", "16-25", "26-40", "41+"}));
    EXPECT_EQ(rhythm->peak(), 9);
    EXPECT_EQ(rhythm->mean, 14.2);
    EXPECT_EQ(rhythm->variation, 0.22);
    EXPECT_EQ(rhythm->shortest, 4);
    EXPECT_EQ(rhythm->longest, 30);

    // With every bucket at zero, peak still reports 1 rather than 0.
    SentenceRhythm empty;
    empty.buckets = {{"1-8", 0}, {"9-15", 0}};
    EXPECT_EQ(empty.peak(), 1);
}

TEST(ProseHabitsTest, TermsAndObservations) {
    auto s = style(10, 1);
    s.tellWords = ParvelleEngine::OrderedCounts({{"delve", 2}});
    s.tellPhrases = ParvelleEngine::OrderedCounts({{"in conclusion", 1}});
    s.sentenceInitialTransitions = ParvelleEngine::OrderedCounts({{"However", 1}, {"Moreover", 4}});
    s.observations = {{ParvelleEngine::StyleSeverity::medium, "A", "a"}, {ParvelleEngine::StyleSeverity::high, "B", "b"}};
    s.summary = {1, 1, 0};
    ProseHabitsReport r = ProseHabits::report(s);
    // tells lists tellWords first and then tellPhrases. openers keep the given order instead of
    // sorting by count, so "Moreover" with 4 stays second.
    EXPECT_EQ(r.tells, (std::vector<ProseTerm>{{"delve", 2}, {"in conclusion", 1}}));
    EXPECT_EQ(r.openers, (std::vector<ProseTerm>{{"However", 1}, {"Moreover", 4}}));
    ASSERT_EQ(r.observations.size(), 2u);
    // Observations get ids from their position, starting at 0, and each engine severity is mapped
    // to the matching HabitSeverity.
    EXPECT_EQ(r.observations[0], (ProseObservation{0, HabitSeverity::medium, "A", "a"}));
    EXPECT_EQ(r.observations[1].id, 1);
    EXPECT_EQ(r.observations[1].severity, HabitSeverity::high);
    EXPECT_EQ(r.high, 1);
    EXPECT_EQ(r.medium, 1);
    EXPECT_EQ(r.low, 0);
}

TEST(ProseHabitsTest, AnalyzeRunsTheEngine) {
    // analyze on an empty string gives noWords. A two-sentence line counts the same words as the
    // engine but stays under the 80-word rate threshold.
    ProseHabitsReport empty = ProseHabits::analyze("");
    EXPECT_EQ(empty.reach, ProseHabitsReport::Reach::noWords);
    ProseHabitsReport r = ProseHabits::analyze("One short line. Another short line here.");
    EXPECT_EQ(r.words, ParvelleEngine::analyzeStyle("One short line. Another short line here.").words);
    EXPECT_GT(r.words, 0);
    EXPECT_EQ(r.reach, ProseHabitsReport::Reach::tooShortForRates);
}
