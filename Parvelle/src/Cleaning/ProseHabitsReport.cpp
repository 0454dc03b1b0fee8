/*
 * Turns the engine's style report into the app's prose habits report. Counts appear whenever the
 * text has any words. Per-thousand-word rates appear only once the text reaches
 * minimumWordsForRates. Sentence rhythm appears only when the engine supplied length statistics
 * and the text has at least minimumSentencesForRhythm sentences. Tell words and phrases are merged
 * into one list, and observations keep the engine's order, numbered from zero.
 */
#include "Parvelle/Cleaning/ProseHabits.h"

#include "engine/Style.h"

namespace Parvelle::ProseHabits {

namespace {

ProseHabit rate(const char* id, const char* label, double value, std::vector<std::string> glyphs = {}) {
    return ProseHabit{id, label, std::move(glyphs), ProseHabit::PerThousandWords{value}};
}

ProseHabit count(const char* id, const char* label, std::int64_t value, std::vector<std::string> glyphs = {}) {
    return ProseHabit{id, label, std::move(glyphs), ProseHabit::InThisText{value}};
}

void appendTerms(std::vector<ProseTerm>& out, const ParvelleEngine::OrderedCounts& counts) {
    for (const auto& pair : counts.pairs) out.push_back(ProseTerm{pair.key, pair.count});
}

HabitSeverity severityOf(ParvelleEngine::StyleSeverity severity) {
    switch (severity) {
    case ParvelleEngine::StyleSeverity::high: return HabitSeverity::high;
    case ParvelleEngine::StyleSeverity::medium: return HabitSeverity::medium;
    case ParvelleEngine::StyleSeverity::low: return HabitSeverity::low;
    }
    // A severity outside the three known values falls back to low.
    return HabitSeverity::low;
}

}  // namespace

ProseHabitsReport report(const ParvelleEngine::StyleReport& style) {
    ProseHabitsReport r;
    r.words = style.words;
    r.sentences = style.sentences;
    r.paragraphs = style.paragraphs;

    // With no words, reach is noWords and both counts and rates stay empty. Rhythm, terms and
    // observations are still filled from whatever the engine reported.
    if (style.words == 0) {
        r.reach = ProseHabitsReport::Reach::noWords;
    } else {
        r.counts = {
            count("tricolons", "Three-item lists", style.tricolons),
            count("notXButY", "\"Not X, but Y\" framings", style.notXButY),
            count("bullets", "Bullets", style.bullets, {"\u2022", "-", "*"}),
            count("headings", "Headings", style.headings),
            count("boldLeadBullets", "Bold-lead bullets", style.boldLeadBullets),
        };
        // Below the threshold the counts are kept but rates are withheld, and reach is marked
        // tooShortForRates.
        if (style.words >= minimumWordsForRates) {
            r.reach = ProseHabitsReport::Reach::measured;
            r.rates = {
                rate("tells", "Tell words and phrases", style.tellDensityPer1000),
                rate("dashes", "Em and en dashes", style.emDashesPer1000, {"\u2014", "\u2013"}),
                rate("hedges", "Hedges", style.hedgesPer1000),
                rate("contractions", "Contractions", style.contractionsPer1000),
                rate("firstPerson", "First person", style.firstPersonPer1000),
                rate("numbers", "Numbers", style.numbersPer1000),
                rate("properNouns", "Proper nouns", style.properNounsPer1000),
            };
        } else {
            r.reach = ProseHabitsReport::Reach::tooShortForRates;
        }
    }

    if (style.sentenceLength && style.sentences >= minimumSentencesForRhythm) {
        const ParvelleEngine::SentenceLengthStats& stats = *style.sentenceLength;
        SentenceRhythm rhythm;
        rhythm.mean = stats.mean;
        rhythm.variation = stats.cv;
        rhythm.shortest = stats.min;
        rhythm.longest = stats.max;
        // Each label names the range of sentence lengths, in words, that its histogram field is
        // paired with here.
        rhythm.buckets = {
            {"1-8", stats.histogram.veryShort}, {"9-15", stats.histogram.short_},
            {"16-25", stats.histogram.medium},  {"26-40", stats.histogram.long_},
            {"41+", stats.histogram.veryLong},
        };
        r.rhythm = std::move(rhythm);
    }

    appendTerms(r.tells, style.tellWords);
    // Phrases are appended after the words, so both share one list with words first.
    appendTerms(r.tells, style.tellPhrases);
    appendTerms(r.openers, style.sentenceInitialTransitions);

    for (std::size_t i = 0; i < style.observations.size(); ++i) {
        const auto& o = style.observations[i];
        r.observations.push_back(
            ProseObservation{static_cast<std::int64_t>(i), severityOf(o.severity), o.title, o.detail});
    }
    r.high = style.summary.high;
    r.medium = style.summary.medium;
    r.low = style.summary.low;
    return r;
}

ProseHabitsReport analyze(const std::string& text) { return report(ParvelleEngine::analyzeStyle(text)); }

}  // namespace Parvelle::ProseHabits
