/*
 * Checks analyzeStyle, which turns text into a StyleReport of counts, sentence and paragraph
 * statistics, per-1000-word rates, ranked tell words, phrases and openers, and a list of titled
 * observations with severity and detail text. The helpers build texts with exact word and sentence
 * counts, so each case can sit precisely on a rule's threshold and its expected numbers can be
 * worked out by hand. Later tests check that the report and its toJson output stay the same under
 * a German locale, across threads, on hostile or ill-formed input, and when a long text is
 * measured in parallel passes.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <future>
#include <initializer_list>
#include <locale>
#include <string>
#include <vector>

#include "engine/Style.h"

using namespace ParvelleEngine;

namespace {

// A sentence of n words: "Cat cat ... cat."
std::string sentenceOf(int n, const std::string& word = "cat") {
    // The first word is capitalised and the last is followed by a full stop, so n is the exact
    // word count; an n of 1 or less still gives the one-word sentence Cat.
    std::string s = "Cat";
    for (int i = 1; i < n; ++i) s += " " + word;
    return s + ".";
}

std::string textOf(std::initializer_list<int> lengths) {
    // Sentences are joined by single spaces, so the result is always a single paragraph.
    std::string out;
    for (int n : lengths) {
        if (!out.empty()) out += ' ';
        out += sentenceOf(n);
    }
    return out;
}

std::string repeated(const std::string& piece, int times, const std::string& separator = " ") {
    // The separator goes only between pieces, so no separator trails the last piece and a times of
    // 0 gives an empty string.
    std::string out;
    for (int i = 0; i < times; ++i) {
        if (i) out += separator;
        out += piece;
    }
    return out;
}

std::vector<std::string> titles(const StyleReport& r) {
    // Titles are kept in report order, which several tests compare exactly.
    std::vector<std::string> out;
    for (const auto& o : r.observations) out.push_back(o.title);
    return out;
}

const StyleObservation* observation(const StyleReport& r, const std::string& title) {
    // Returns the first observation with that title, or nullptr when none matches.
    for (const auto& o : r.observations)
        if (o.title == title) return &o;
    return nullptr;
}

bool has(const StyleReport& r, const std::string& title) { return observation(r, title) != nullptr; }

void expectConsistent(const StyleReport& r) {
    // The three severity tallies must add up to the number of observations. When sentence
    // statistics exist, the five histogram bands must together cover every sentence.
    EXPECT_EQ(r.summary.high + r.summary.medium + r.summary.low, static_cast<std::int64_t>(r.observations.size()));
    if (r.sentenceLength) {
        const auto& h = r.sentenceLength->histogram;
        EXPECT_EQ(h.veryShort + h.short_ + h.medium + h.long_ + h.veryLong, r.sentences);
    }
}

}  // namespace

TEST(StyleAnalysis, EmptyAndBlankTextsGiveAnEmptyReport) {
    // The blank texts include a full-width ideographic space and a no-break space; each must give
    // a default-constructed report and identical JSON.
    for (const char* text : {"", "   ", "\n\n\t \u3000\n", "\u00A0"}) {
        const StyleReport r = analyzeStyle(text);
        EXPECT_EQ(r, StyleReport{}) << text;
        EXPECT_EQ(toJson(r), toJson(StyleReport{}));
    }
}

TEST(StyleAnalysis, UniformSentencesGiveTheStrongestSignal) {
    // Lengths 10, 12, 11, 10 and 12 give 55 words and a mean of 11. The squared deviations 1, 1,
    // 0, 1, 1 sum to 4, so the population variance is 0.8, the standard deviation about 0.89
    // (shown as 0.9) and the cv 0.89 / 11, about 0.08. All five sentences fall in the 9-to-15
    // band.
    const StyleReport r = analyzeStyle(textOf({10, 12, 11, 10, 12}));
    EXPECT_EQ(r.words, 55);
    EXPECT_EQ(r.sentences, 5);
    EXPECT_EQ(r.paragraphs, 1);
    ASSERT_EQ(titles(r), (std::vector<std::string>{"uniform sentence length", "no short sentences"}));
    EXPECT_EQ(r.observations[0].severity, StyleSeverity::high);
    EXPECT_EQ(r.observations[0].detail,
              "sentences average 11 words with very little variation (cv 0.08). Human prose usually mixes very "
              "short and long sentences; this is the single strongest 'generated' signal.");
    EXPECT_EQ(r.observations[1].severity, StyleSeverity::medium);
    EXPECT_EQ(r.observations[1].detail, "not one sentence under nine words. Add a punchy one.");
    ASSERT_TRUE(r.sentenceLength);
    EXPECT_EQ(*r.sentenceLength, (SentenceLengthStats{11.0, 0.9, 0.08, 10, 12, {0, 5, 0, 0, 0}}));
    EXPECT_EQ(r.summary, (StyleSummary{1, 1, 0}));
}

TEST(StyleAnalysis, SentenceRulesNeedFiveSentences) {
    // Four sentences already produce length statistics but no observation, while a single sentence
    // gets no statistics at all.
    const StyleReport four = analyzeStyle(textOf({10, 10, 10, 10}));
    EXPECT_TRUE(four.sentenceLength);
    EXPECT_TRUE(four.observations.empty());
    const StyleReport one = analyzeStyle(textOf({10}));
    EXPECT_FALSE(one.sentenceLength);
    EXPECT_EQ(one.sentences, 1);
}

TEST(StyleAnalysis, HistogramBandEdges) {
    // Each pair of lengths straddles a band edge: 8 is very short, 9 and 15 are short, 16 and 25
    // medium, 26 and 40 long, and 41 very long, giving 1, 2, 2, 2, 1.
    const StyleReport r = analyzeStyle(textOf({8, 9, 15, 16, 25, 26, 40, 41}));
    ASSERT_TRUE(r.sentenceLength);
    EXPECT_EQ(r.sentenceLength->histogram, (SentenceHistogram{1, 2, 2, 2, 1}));
    EXPECT_EQ(r.sentenceLength->min, 8);
    EXPECT_EQ(r.sentenceLength->max, 41);
    expectConsistent(r);
}

TEST(StyleAnalysis, VariationThresholdsAreExact) {
    // Lengths 13 and 27 (five each): mean 20, sd 7, cv exactly 0.35 -> the medium rule.
    const StyleReport atLow = analyzeStyle(textOf({13, 27, 13, 27, 13, 27, 13, 27, 13, 27}));
    // At a cv of 0.35 the strong rule stays off and the milder one fires, so that boundary belongs
    // to the milder rule.
    EXPECT_FALSE(has(atLow, "uniform sentence length"));
    ASSERT_TRUE(has(atLow, "fairly uniform sentence length"));
    EXPECT_EQ(observation(atLow, "fairly uniform sentence length")->detail,
              "cv 0.35; a few deliberately short or long sentences would help.");
    EXPECT_EQ(atLow.sentenceLength->cv, 0.35);
    // Lengths 10 and 30: cv exactly 0.5 -> neither rule; still no sentence of 8 words or fewer.
    const StyleReport atHigh = analyzeStyle(textOf({10, 30, 10, 30, 10, 30, 10, 30, 10, 30}));
    EXPECT_FALSE(has(atHigh, "uniform sentence length"));
    EXPECT_FALSE(has(atHigh, "fairly uniform sentence length"));
    EXPECT_TRUE(has(atHigh, "no short sentences"));
    // With neither variation rule present, the short-sentence rule moves to the front of the list.
    EXPECT_EQ(titles(atHigh)[0], "no short sentences");
}

TEST(StyleAnalysis, ParagraphShape) {
    // Three three-word sentences, repeated as four paragraphs split by blank lines, give a mean of
    // 3 sentences per paragraph and a deviation of 0.
    const std::string paragraph = textOf({3, 3, 3});
    const StyleReport r = analyzeStyle(repeated(paragraph, 4, "\n\n"));
    EXPECT_EQ(r.paragraphs, 4);
    ASSERT_TRUE(r.paragraphShape);
    EXPECT_EQ(*r.paragraphShape, (ParagraphShapeStats{3.0, 0.0}));
    const StyleObservation* o = observation(r, "uniform paragraph shape");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->detail,
              "every paragraph has about 3 sentences. Generated drafts are metronomic; let one paragraph run long "
              "and one be a line.");

    // Punctuation-only paragraphs: no words, no sentences, and the shape rule fires with 0.
    const StyleReport marks = analyzeStyle("...\n\n!!!\n\n???\n\n---");
    EXPECT_EQ(marks.words, 0);
    EXPECT_EQ(marks.sentences, 0);
    EXPECT_EQ(marks.paragraphs, 4);
    ASSERT_EQ(marks.observations.size(), 1u);
    EXPECT_EQ(marks.observations[0].detail.rfind("every paragraph has about 0 sentences.", 0), 0u);

    // The same paragraph repeated only three times yields no paragraph statistics, so three
    // paragraphs are too few for the shape rule.
    EXPECT_FALSE(analyzeStyle(repeated(paragraph, 3, "\n\n")).paragraphShape);
}

TEST(StyleAnalysis, TellVocabularyNeedsEightyWords) {
    // One leading Delve plus 39 two-word pieces make 79 words, every one a tell. The density is
    // therefore 1000 per 1000, yet the rule stays silent below 80 words.
    const std::string seventyNine = "Delve " + repeated("robust delve", 39) + ".";
    const StyleReport r79 = analyzeStyle(seventyNine);
    EXPECT_EQ(r79.words, 79);
    EXPECT_EQ(r79.tellDensityPer1000, 1000.0);
    EXPECT_FALSE(has(r79, "dense LLM vocabulary"));

    // One more word reaches 80 words, with delve and robust 40 times each, which fires the
    // high-severity rule and lists both counts.
    const StyleReport r80 = analyzeStyle("Delve robust " + repeated("delve robust", 39) + ".");
    EXPECT_EQ(r80.words, 80);
    const StyleObservation* o = observation(r80, "dense LLM vocabulary");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->severity, StyleSeverity::high);
    EXPECT_EQ(o->detail, "80 tell-words/phrases in 80 words (1000.0/1000): delve\u00D740, robust\u00D740");
    EXPECT_EQ(r80.tellWords, OrderedCounts({{"delve", 40}, {"robust", 40}}));

    // 1 tell in 100 words: 10.0 per 1000 -> the medium rule, whose detail is the ranking alone.
    const StyleReport medium = analyzeStyle(textOf({50}) + " Robust " + repeated("cat", 49) + ".");
    // textOf({50}) supplies 50 words, and Robust plus 49 cats supplies another 50, so the single
    // tell gives 1 / 100 × 1000 = 10.0.
    EXPECT_EQ(medium.words, 100);
    EXPECT_EQ(medium.tellDensityPer1000, 10.0);
    ASSERT_TRUE(has(medium, "noticeable LLM vocabulary"));
    EXPECT_EQ(observation(medium, "noticeable LLM vocabulary")->detail, "robust\u00D71");
}

TEST(StyleAnalysis, TellWordsAndPhrasesCountOnLowerCase) {
    // The capitalised and upper-case forms of robust count but robustness does not, so tell words
    // match whole words after lower-casing.
    const StyleReport r = analyzeStyle("Robust and ROBUST, but not robustness. In the realm of cats, in conclusion.");
    EXPECT_EQ(r.tellWords, OrderedCounts({{"robust", 2}, {"realm", 1}}));
    EXPECT_EQ(r.tellPhrases, OrderedCounts({{"in conclusion", 1}, {"in the realm of", 1}}));

    // "great question." is found whatever mark ends it, and reported under its own name.
    const StyleReport asked = analyzeStyle("Great question! A great question, he said. Great question. Great questions.");
    EXPECT_EQ(asked.tellPhrases, OrderedCounts({{"great question.", 4}}));

    // Combined ranking: words before phrases of the same count.
    const std::string text = "In conclusion we delve and delve into robust " + repeated("cat", 72) + ".";
    const StyleReport c = analyzeStyle(text);
    EXPECT_EQ(c.words, 80);
    ASSERT_TRUE(has(c, "dense LLM vocabulary"));
    EXPECT_EQ(observation(c, "dense LLM vocabulary")->detail,
              "4 tell-words/phrases in 80 words (50.0/1000): delve\u00D72, robust\u00D71, in conclusion\u00D71");
}

TEST(StyleAnalysis, SentenceInitialTransitions) {
    // Four of the five sentences open with a transition, which fires the rule; the plain fifth
    // sentence only adds to the total.
    const StyleReport r = analyzeStyle("Moreover, a cat. However, b cat. However, c cat. However, d cat. Plain e cat.");
    EXPECT_EQ(r.sentenceInitialTransitions, OrderedCounts({{"moreover", 1}, {"however", 3}}));
    const StyleObservation* o = observation(r, "stock transitions");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->detail,
              "4 of 5 sentences open with moreover/however. Cut most; the logic usually survives without them.");

    // Leading quotes are skipped, a dash is not; the test is a plain prefix test.
    const StyleReport q = analyzeStyle("\u201CHowever, this works.\n\n\u2014 However, not this.\n\n(Thusly it goes.");
    EXPECT_EQ(q.sentenceInitialTransitions, OrderedCounts({{"however", 1}, {"thus", 1}}));
    EXPECT_FALSE(has(q, "stock transitions"));  // fewer than three openers

    // However many quotes lead, and however long the sentence, the opening decides.
    const StyleReport many = analyzeStyle(std::string(100, '(') + "NONETHELESS " + repeated("cat", 5000) + ".");
    EXPECT_EQ(many.sentenceInitialTransitions, OrderedCounts({{"nonetheless", 1}}));
}

TEST(StyleAnalysis, DashHabit) {
    // Three dashes in a four-word text are not enough for the habit observation.
    const StyleReport three = analyzeStyle("A \u2014 b \u2013 c \u2014 d.");
    EXPECT_FALSE(has(three, "em-dash habit"));

    std::string text = textOf({10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    // Each pass replaces the first remaining cat cat, with an em dash on even passes and an en
    // dash on odd ones. The dashes add no words, so 20 ten-word sentences still give 200 words and
    // 4 / 200 × 1000 = 20.0, with the en dashes counted in the em-dash rate.
    for (int i = 0; i < 4; ++i) text.replace(text.find("cat cat"), 7, i % 2 ? "cat \u2013 cat" : "cat \u2014 cat");
    const StyleReport r = analyzeStyle(text);
    EXPECT_EQ(r.words, 200);
    EXPECT_EQ(r.emDashesPer1000, 20.0);
    const StyleObservation* o = observation(r, "em-dash habit");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->detail,
              "4 dashes in 200 words \u2014 one every 50 words. Humans use them; models lean on them. Replace most "
              "with commas, colons or full stops.");
}

TEST(StyleAnalysis, FramingTricolonsHedgesAndLists) {
    // Both the it's-not-X-it's-Y form and the shorter not-X-but-Y form count toward notXButY.
    const StyleReport framing = analyzeStyle("It's not the money, it's the time. This is not luck but work.");
    EXPECT_EQ(framing.notXButY, 2);
    ASSERT_TRUE(has(framing, "'it's not X, it's Y' framing"));
    EXPECT_EQ(observation(framing, "'it's not X, it's Y' framing")->detail,
              "2 instances. This contrast template is one of the most recognizable generated rhythms.");

    // Lists count as tricolons with or without a comma before the conjunction, and with or as well
    // as with and.
    const StyleReport tri = analyzeStyle("Red, green, and blue. Cats, dogs, or birds. One, two and three.");
    EXPECT_EQ(tri.tricolons, 3);
    ASSERT_TRUE(has(tri, "tricolon habit"));
    EXPECT_EQ(observation(tri, "tricolon habit")->detail,
              "3 three-item lists ('a, b, and c'). Vary to two or four, or drop the list.");

    // Seven words plus 73 cats make 80; the two uses of may give 2 / 80 × 1000 = 25.0, enough for
    // a low-severity observation.
    const StyleReport hedge = analyzeStyle("It may rain and it may not " + repeated("cat", 73) + ".");
    EXPECT_EQ(hedge.words, 80);
    EXPECT_EQ(hedge.hedgesPer1000, 25.0);
    ASSERT_TRUE(has(hedge, "heavy hedging"));
    EXPECT_EQ(observation(hedge, "heavy hedging")->detail,
              "2 hedges (may/might/often/typically/various\u2026). Commit to claims.");
    EXPECT_EQ(observation(hedge, "heavy hedging")->severity, StyleSeverity::low);

    const StyleReport lists = analyzeStyle(
        "## Plan\n- **Speed:** fast\n- **Cost:** low\n- **Risk:** none\n- four\n- five\n- six\n\nLast words.");
    EXPECT_EQ(lists.bullets, 6);
    EXPECT_EQ(lists.headings, 1);
    EXPECT_EQ(lists.boldLeadBullets, 3);
    EXPECT_EQ(lists.paragraphs, 2);
    EXPECT_EQ(titles(lists), (std::vector<std::string>{"'**Term:** explanation' bullets", "bullet-heavy"}));
    EXPECT_EQ(lists.observations[0].detail, "3 bold-lead bullets. This exact shape is a chatbot default.");
    EXPECT_EQ(lists.observations[1].detail, "6 bullets across 2 paragraphs. Prose that should be prose.");
}

TEST(StyleAnalysis, SignOffLooksOnlyAtTheTail) {
    std::string body;
    // Fifty ten-word sentences give a 500-word body, so the opener and the closer sit far apart.
    for (int i = 0; i < 50; ++i) {
        if (i) body += ' ';
        body += sentenceOf(10);
    }
    const StyleReport early = analyzeStyle("In conclusion, " + body);
    EXPECT_FALSE(has(early, "summarizing sign-off"));
    // A closing To summarize fires the same observation as a closing In summary.
    const StyleReport late = analyzeStyle(body + " To summarize, cats.");
    ASSERT_TRUE(has(late, "summarizing sign-off"));
    EXPECT_EQ(observation(late, "summarizing sign-off")->detail,
              "the text ends with 'In conclusion / In summary'. Essays for teachers end that way; almost nothing "
              "else does.");
    EXPECT_TRUE(has(analyzeStyle(body + " In summary, cats."), "summarizing sign-off"));
}

TEST(StyleAnalysis, VoiceRulesNeedOneHundredFiftyWords) {
    // Fourteen ten-word sentences and one nine-word sentence give 149 words, one short of the
    // voice rules.
    const StyleReport r149 = analyzeStyle(textOf({10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9}));
    EXPECT_EQ(r149.words, 149);
    EXPECT_FALSE(has(r149, "no contractions"));
    const StyleReport r150 = analyzeStyle(textOf({10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
    EXPECT_EQ(r150.words, 150);
    const std::vector<std::string> t = titles(r150);
    ASSERT_GE(t.size(), 3u);
    // The three voice rules are checked as the last three titles, in this order.
    EXPECT_EQ(std::vector<std::string>(t.end() - 3, t.end()),
              (std::vector<std::string>{"no contractions", "no specifics", "no first person"}));
    EXPECT_EQ(observation(r150, "no contractions")->detail,
              "zero contractions in the whole text: reads formal-generic. Fine for a legal brief; a tell in a blog "
              "post or essay.");
    EXPECT_EQ(observation(r150, "no specifics")->detail,
              "almost no numbers, names or places. Generated text is generic by construction; one concrete detail "
              "per paragraph changes the read entirely.");
    EXPECT_EQ(observation(r150, "no first person")->detail,
              "no I/we anywhere. Not wrong, but a stance or an experience is the cheapest way to sound like a "
              "person.");

    // Contractions, first person, numbers and names switch the rules off.
    const StyleReport lively = analyzeStyle(textOf({10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}) +
                                            " I don't know, but we met Maria 3 times in 2024 at Paris and Rome.");
    EXPECT_FALSE(has(lively, "no contractions"));
    EXPECT_FALSE(has(lively, "no first person"));
    EXPECT_FALSE(has(lively, "no specifics"));
}

TEST(StyleAnalysis, NumbersDoNotDependOnTheLocale) {
    // 1 tell word in 80 words: 12.5 per 1000, in the JSON and in the detail.
    const std::string text = "Robust " + repeated("cat", 78) + ", don't.";
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const StyleReport inC = analyzeStyle(text);
    const std::string jsonC = toJson(inC);
    EXPECT_EQ(inC.tellDensityPer1000, 12.5);
    EXPECT_NE(jsonC.find("\"tell_density_per_1000\":12.5"), std::string::npos) << jsonC;
    EXPECT_NE(jsonC.find("(12.5/1000)"), std::string::npos) << jsonC;

    // Without the German locale no comma separator could appear, so the rest of the test is
    // skipped.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    std::locale previous;
    try {
        // The std::locale constructor throws when the name is unknown. The catch then leaves
        // previous holding the current global locale, so restoring it below is harmless.
        previous = std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::exception&) {
    }
    const std::string jsonDe = toJson(analyzeStyle(text));
    // Both the C++ global locale and the C locale are restored before any check, so a failing
    // expectation cannot leave later tests in the German locale.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(jsonDe, jsonC);
    EXPECT_EQ(jsonDe.find("12,5"), std::string::npos);
}

TEST(StyleAnalysis, HostileInputsStillGiveAReport) {
    // A 5 MiB run of letters with no punctuation counts as one word and one sentence.
    const std::string word(5 * 1024 * 1024, 'a');
    const StyleReport one = analyzeStyle(word);
    EXPECT_EQ(one.words, 1);
    EXPECT_EQ(one.sentences, 1);

    // Dots alone give no words and no sentences, yet still one paragraph.
    const StyleReport dots = analyzeStyle(std::string(200000, '.'));
    EXPECT_EQ(dots.words, 0);
    EXPECT_EQ(dots.sentences, 0);
    EXPECT_EQ(dots.paragraphs, 1);

    // Word characters and dots interleaved, the worst case of the sentence scans.
    const StyleReport mixed = analyzeStyle(repeated("a.", 100000, "") + " B.");
    EXPECT_EQ(mixed.sentences, 2);

    // Truncated and invalid UTF-8 bytes must not break sentence splitting, the report's internal
    // totals or the JSON output.
    const StyleReport bad = analyzeStyle(std::string("Caf\xC3 \xFF\xFE ok. Fine\xE2\x82 now."));
    EXPECT_EQ(bad.sentences, 2);
    expectConsistent(bad);
    EXPECT_NO_THROW(toJson(bad));
}

TEST(StyleAnalysis, BlankLinesAndAbbreviationChains) {
    // Runs of blank lines and chains of abbreviations are where the patterns
    // rescan the most; they still give a plain report.
    const StyleReport blank = analyzeStyle(std::string(200000, '\n') + "- item\n" + repeated(" \n", 50000, ""));
    EXPECT_EQ(blank.paragraphs, 1);
    EXPECT_EQ(blank.bullets, 1);
    // Dr. repeated 50000 times is not split into sentences, so with Smith left the text is one
    // sentence of 50002 words.
    const StyleReport chain = analyzeStyle(repeated("Dr.", 50000) + " Smith left.");
    EXPECT_EQ(chain.sentences, 1);
    EXPECT_EQ(chain.words, 50002);
}

TEST(StyleAnalysis, SameReportFromSeveralThreads) {
    const std::string text = textOf({3, 12, 30, 7, 19}) + "\n\nHowever, we delve \u2014 robustly \u2014 into it.\n\n" +
                             "- **Note:** one\n- **Also:** two\n\nIn conclusion, that's all.";
    // The reference JSON comes from one call on this thread; each of six threads then repeats the
    // analysis 20 times and must match it.
    const std::string expected = toJson(analyzeStyle(text));
    std::vector<std::future<std::string>> runs;
    for (int i = 0; i < 6; ++i)
        runs.push_back(std::async(std::launch::async, [&] {
            std::string last;
            for (int k = 0; k < 20; ++k) last = toJson(analyzeStyle(text));
            return last;
        }));
    for (auto& run : runs) EXPECT_EQ(run.get(), expected);
}

// A long text is measured by passes that run side by side; a text made of one
// block repeated many times must give the block's counts that many times over
// (and the same rates), as the short block measured alone in one pass does.
TEST(StyleAnalysis, ALongTextCountsAsItsRepeatedBlockDoes) {
    // The block mixes headings, bullets, bold-lead bullets, framing, tricolons, tell words,
    // transitions, dashes, contractions, first person, numbers and names, so every compared
    // counter is exercised.
    const std::string block =
        "## Notes on the plan\n"
        "- **Scope:** we delve into the landscape of robust tools\n"
        "- It's not a plan, it's a promise that I'll keep.\n"
        "1. Maria, Tom, and Ana met in Lisbon on 12 May 2024 \u2014 about 40% agreed.\n"
        "Furthermore, it is important to note that we may, in many cases, navigate a variety of options. "
        "However, the team could tend to leverage seamless, intricate, and holistic ideas. "
        "In conclusion, the \u00C9cole is here \u2013 don't worry.";
    constexpr int copies = 4000;
    std::string text;
    for (int i = 0; i < copies; ++i) {
        // Blank lines between copies keep each copy's paragraphs separate, so paragraph counts
        // scale as well.
        if (i) text += "\n\n";
        text += block;
    }
    // The joined text must be at least 512 KiB, far larger than the lone block.
    ASSERT_GE(text.size(), 512u * 1024u);
    const StyleReport one = analyzeStyle(block);
    const StyleReport many = analyzeStyle(text);
    ASSERT_GT(one.words, 0);
    EXPECT_EQ(many.words, copies * one.words);
    EXPECT_EQ(many.sentences, copies * one.sentences);
    EXPECT_EQ(many.paragraphs, copies * one.paragraphs);
    EXPECT_EQ(many.notXButY, copies * one.notXButY);
    EXPECT_EQ(many.tricolons, copies * one.tricolons);
    EXPECT_EQ(many.bullets, copies * one.bullets);
    EXPECT_EQ(many.headings, copies * one.headings);
    EXPECT_EQ(many.boldLeadBullets, copies * one.boldLeadBullets);
    // This sum and the product at the end ensure the compared counters and rates are not all zero,
    // which would let the equalities pass trivially.
    EXPECT_GT(one.notXButY + one.tricolons + one.bullets + one.headings + one.boldLeadBullets, 0);
    // A pointer-to-member loop runs the same check on the three ranked count lists: the same keys
    // in the same order, with each count multiplied by copies.
    for (OrderedCounts StyleReport::*counts :
         {&StyleReport::tellWords, &StyleReport::tellPhrases, &StyleReport::sentenceInitialTransitions}) {
        const OrderedCounts& a = one.*counts;
        const OrderedCounts& b = many.*counts;
        ASSERT_FALSE(a.pairs.empty());
        ASSERT_EQ(a.pairs.size(), b.pairs.size());
        for (std::size_t i = 0; i < a.pairs.size(); ++i) {
            EXPECT_EQ(b.pairs[i].key, a.pairs[i].key);
            EXPECT_EQ(b.pairs[i].count, copies * a.pairs[i].count);
        }
    }
    // Rates are compared exactly: when every count is scaled by copies, each per-1000 ratio is
    // unchanged.
    EXPECT_EQ(many.tellDensityPer1000, one.tellDensityPer1000);
    EXPECT_EQ(many.emDashesPer1000, one.emDashesPer1000);
    EXPECT_EQ(many.hedgesPer1000, one.hedgesPer1000);
    EXPECT_EQ(many.contractionsPer1000, one.contractionsPer1000);
    EXPECT_EQ(many.firstPersonPer1000, one.firstPersonPer1000);
    EXPECT_EQ(many.numbersPer1000, one.numbersPer1000);
    EXPECT_EQ(many.properNounsPer1000, one.properNounsPer1000);
    EXPECT_GT(one.contractionsPer1000 * one.firstPersonPer1000 * one.numbersPer1000 * one.properNounsPer1000, 0);
}
