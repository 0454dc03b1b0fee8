#include <algorithm>
#include <charconv>
#include <cmath>
#include <future>
#include <string>
#include <thread>

#include <unicode/utf16.h>

#include "StyleMatch.h"
#include "common/Py.h"
#include "common/Unicode.h"
#include "engine/Style.h"
#include "engine/StyleText.h"

namespace ParvelleEngine {

namespace {

std::string str(std::int64_t n) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, res.ptr);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

OrderedCounts countsOf(const std::vector<OrderedCounter::Entry>& entries) { return OrderedCounts(entries); }

// The last 400 code points of text (a window of 802 units always holds them whole).
std::u16string tailOf(std::u16string_view text) {
    constexpr std::size_t kTail = 400;
    const std::size_t from = text.size() > 2 * kTail + 2 ? text.size() - (2 * kTail + 2) : 0;
    const std::u32string window = Common::codePointsFromUtf16(text.substr(from));
    return Common::toUtf16(Common::lastCodepoints(window, kTail));
}

// From this many UTF-16 units on, the passes over the text run side by side.
constexpr std::size_t kParallelUnits = 256 * 1024;

// countWordRuns of a long sentence in pieces side by side, cut where a scan
// of the whole would pass anyway.
std::int64_t countWordRunsInPieces(std::u16string_view sentence, const StyleWork& work) {
    const std::size_t threads = work.threads;
    if (threads <= 1 || sentence.size() < work.parallelFrom) return countWordRuns(sentence);
    const auto cuts = cutsInto(sentence.size(), threads, [&](std::size_t c) { return isWordRunCut(sentence, c); });
    std::int64_t total = 0;
    for (std::int64_t n : runSideBySide(cuts.size() - 1, [&](std::size_t k) {
             return countWordRunsIn(sentence, cuts[k], cuts[k + 1]);
         }))
        total += n;
    return total;
}

// What the passes that run beside the units find.
struct Shape {
    std::int64_t notXButY = 0;
    std::int64_t tricolons = 0;
    std::int64_t dashes = 0;
};
struct Lines {
    std::int64_t bullets = 0;
    std::int64_t headings = 0;
    std::int64_t boldLeadBullets = 0;
};
struct Voice {
    std::int64_t contractions = 0;
    std::int64_t firstPerson = 0;
    std::int64_t numbers = 0;
    std::int64_t properNouns = 0;
};

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// The lower-cased opening of a sentence, long enough for every transition
// after its leading quotes. In the root locale only a capital sigma lower-cases
// by context (final or not); without one in the opening, lower-casing the
// opening gives the opening of the lower-cased sentence.
std::u16string lowercaseOpening(std::u16string_view sentence) {
    std::size_t quotes = 0;
    while (quotes < sentence.size() && isLeadingQuoteUnit(sentence[quotes])) ++quotes;
    std::size_t cut = std::min(sentence.size(), quotes + 64);
    if (cut < sentence.size() && U16_IS_TRAIL(sentence[cut]) && U16_IS_LEAD(sentence[cut - 1])) ++cut;
    const std::u16string_view opening = sentence.substr(0, cut);
    if (hasCapitalSigma(opening)) return StyleUnits::lowercase(sentence);
    return StyleUnits::lowercase(opening);
}

// The opening of a sentence with its whitespace runs collapsed, as far as
// lowercaseOpening() reads it: up to two units past its 64 after the leading
// quotes, or the whole sentence when those hold a capital sigma.
// Collapsing runs one unit at a time, so the opening of the collapsed
// sentence is the collapse of as much of the sentence as it takes.
std::u16string collapsedOpening(std::u16string_view sentence) {
    std::size_t quotes = 0;
    while (quotes < sentence.size() && isLeadingQuoteUnit(sentence[quotes])) ++quotes;
    const std::size_t wanted = quotes + 66;
    std::size_t end = quotes;
    std::size_t units = quotes;
    bool inRun = false;
    while (end < sentence.size() && units < wanted) {
        const bool space = isSpaceUnit(sentence[end++]);
        if (!space || !inRun) ++units;
        inRun = space;
    }
    // Take the rest of a whitespace run the opening ends in: it collapses into the same one unit.
    while (end < sentence.size() && inRun && isSpaceUnit(sentence[end])) ++end;
    std::u16string opening = collapseWhitespace(sentence.substr(0, end));
    if (end < sentence.size() && hasCapitalSigma(opening))
        return collapseWhitespace(sentence);
    return opening;
}

std::string topTellsText(const OrderedCounter& counter) {
    std::vector<std::string> parts;
    for (const auto& [key, count] : counter.mostCommon()) {
        if (parts.size() == 6) break;
        parts.push_back(key + "\u00D7" + str(count));
    }
    return joined(parts, ", ");
}

StyleReport analyzeStyle(std::string_view input) {
    return analyzeStyleWith(input, {kParallelUnits, std::max(1u, std::thread::hardware_concurrency())});
}

StyleReport analyzeStyleWith(std::string_view input, const StyleWork& work) {
    StyleReport report;
    std::vector<StyleObservation> observations;
    auto observe = [&](StyleSeverity severity, std::string title, std::string detail) {
        observations.push_back({severity, std::move(title), std::move(detail)});
    };

    // 1. Units. The passes over the text below depend on it alone (and on its
    // lower-cased copy): on a long text they run side by side, each on a thread
    // of its own, and the report is put together from their results in order.
    // The word and phrase lists wait only for the lower-cased copy, so they run
    // beside the paragraph and sentence split.
    const UnitBuffer textBuffer =
        StyleUnits::toUtf16InParallel(input, input.size() >= work.parallelFrom ? work.threads : 1);
    const std::u16string_view text = textBuffer.view();
    const bool parallel = text.size() >= work.parallelFrom;
    const StyleWork pieces{work.parallelFrom, parallel ? work.threads : 1};
    const std::launch launch = parallel ? std::launch::async : std::launch::deferred;
    const std::shared_future<UnitBuffer> lowerTask =
        std::async(launch, [text, threads = pieces.threads] {
            return StyleUnits::lowercaseInParallel(text, threads);
        }).share();
    auto wordCountsTask = std::async(launch, [lowerTask] { return tellWordCounts(lowerTask.get().view()); });
    auto phraseCountsTask = std::async(launch, [lowerTask] { return tellPhraseCounts(lowerTask.get().view()); });
    auto hedgeCountsTask = std::async(launch, [lowerTask] { return hedgeCounts(lowerTask.get().view()); });
    auto shapeTask = std::async(launch, [text] {
        Shape shape;
        shape.notXButY = countNotXButY(text);
        shape.tricolons = countTricolons(text);
        shape.dashes = static_cast<std::int64_t>(Common::countOccurrences(text, u"\u2014") +
                                                 Common::countOccurrences(text, u"\u2013"));
        return shape;
    });
    auto linesTask = std::async(launch, [text] {
        const LineStarts starts = lineStarts(text);
        Lines lines;
        lines.bullets = countAtLineStarts(bulletRegex(), text, starts);
        lines.headings = countAtLineStarts(headingRegex(), text, starts);
        lines.boldLeadBullets = countAtLineStarts(boldLeadRegex(), text, starts);
        return lines;
    });
    auto voiceTask = std::async(launch, [text] {
        Voice voice;
        voice.contractions = countContractions(text);
        voice.firstPerson = countFirstPerson(text);
        voice.numbers = countMatches(numberRegex(), text);
        voice.properNouns = countMatches(properRegex(), text);
        return voice;
    });

    // Paragraphs and sentences are views into the text; a sentence's
    // whitespace runs count as one space, which changes none of its word runs
    // (no run holds whitespace, and one whitespace unit or many are alike to
    // a boundary) and is applied to the opening where transitions are read.
    const std::vector<std::u16string_view> paragraphList = StyleUnits::paragraphViews(text);
    StyleUnits::SentenceSplitter splitter;
    std::vector<std::u16string_view> sentenceList;
    std::vector<std::int64_t> sentencesPerParagraph;
    sentencesPerParagraph.reserve(paragraphList.size());
    for (const auto paragraph : paragraphList) {
        const std::vector<std::u16string_view> own = splitter.pieces(paragraph);
        sentencesPerParagraph.push_back(static_cast<std::int64_t>(own.size()));
        sentenceList.insert(sentenceList.end(), own.begin(), own.end());
    }
    std::vector<std::int64_t> lengths;
    lengths.reserve(sentenceList.size());
    std::int64_t words = 0;
    for (const auto s : sentenceList) {
        lengths.push_back(countWordRunsInPieces(s, pieces));
        words += lengths.back();
    }
    const auto sentenceCount = static_cast<std::int64_t>(sentenceList.size());
    const auto paragraphCount = static_cast<std::int64_t>(paragraphList.size());

    // 2. Sentence length.
    if (sentenceCount >= 2) {
        double sum = 0;
        for (std::int64_t n : lengths) sum += static_cast<double>(n);
        const double mean = sum / static_cast<double>(sentenceCount);
        const double sd = populationStdev(lengths);
        const double cv = mean != 0 ? sd / mean : 0;
        SentenceHistogram histogram;
        for (std::int64_t n : lengths) {
            if (n <= 8)
                ++histogram.veryShort;
            else if (n <= 15)
                ++histogram.short_;
            else if (n <= 25)
                ++histogram.medium;
            else if (n <= 40)
                ++histogram.long_;
            else
                ++histogram.veryLong;
        }
        const auto [minIt, maxIt] = std::minmax_element(lengths.begin(), lengths.end());
        report.sentenceLength =
            SentenceLengthStats{roundedTo(mean, 1), roundedTo(sd, 1), roundedTo(cv, 2), *minIt, *maxIt, histogram};

        if (sentenceCount >= 5) {
            const std::string cv2 = Common::pyFormatFixed(cv, 2);
            if (cv < 0.35)
                observe(StyleSeverity::high, "uniform sentence length",
                        "sentences average " + Common::pyFormatFixed(mean, 0) +
                            " words with very little variation (cv " + cv2 +
                            "). Human prose usually mixes very short and long sentences; this is the single "
                            "strongest 'generated' signal.");
            else if (cv < 0.5)
                observe(StyleSeverity::medium, "fairly uniform sentence length",
                        "cv " + cv2 + "; a few deliberately short or long sentences would help.");
            if (histogram.veryShort == 0)
                observe(StyleSeverity::medium, "no short sentences",
                        "not one sentence under nine words. Add a punchy one.");
        }
    }

    // 3. Paragraph shape.
    if (paragraphCount >= 4) {
        const double psd = populationStdev(sentencesPerParagraph);
        std::int64_t total = 0;
        for (std::int64_t n : sentencesPerParagraph) total += n;
        const double pmean = static_cast<double>(total) / static_cast<double>(paragraphCount);
        report.paragraphShape = ParagraphShapeStats{roundedTo(pmean, 1), roundedTo(psd, 1)};
        if (psd < 0.8)
            observe(StyleSeverity::medium, "uniform paragraph shape",
                    "every paragraph has about " + Common::pyFormatFixed(pmean, 0) +
                        " sentences. Generated drafts are metronomic; let one paragraph run long and one be a line.");
    }

    // 4-5. Tell words and phrases.
    OrderedCounter tellWordTally, tellPhraseTally, transitionTally;
    // The word-list patterns are boundary + literal + boundary; one pass over
    // the text counts all of them exactly as the patterns would.
    const std::vector<std::int64_t> wordCounts = wordCountsTask.get();
    for (std::size_t i = 0; i < wordCounts.size(); ++i)
        if (wordCounts[i] >= 1) tellWordTally.add(tellWords()[i], wordCounts[i]);
    const std::vector<std::int64_t> phraseCounts = phraseCountsTask.get();
    for (std::size_t i = 0; i < phraseCounts.size(); ++i)
        if (phraseCounts[i] >= 1) tellPhraseTally.add(tellPhraseUnits()[i].phrase, phraseCounts[i]);

    // 6. Tell density.
    const std::int64_t tells = tellWordTally.total() + tellPhraseTally.total();
    report.tellDensityPer1000 = perThousand(tells, words);
    if (words >= 80) {
        const OrderedCounter combined = tellWordTally.adding(tellPhraseTally);
        const double density = report.tellDensityPer1000;
        if (density >= 12.0)
            observe(StyleSeverity::high, "dense LLM vocabulary",
                    str(tells) + " tell-words/phrases in " + str(words) + " words (" + Common::pyRepr(density) +
                        "/1000): " + topTellsText(combined));
        else if (density >= 5.0)
            observe(StyleSeverity::medium, "noticeable LLM vocabulary", topTellsText(combined));
    }

    // 7. Sentence-initial transitions.
    if (sentenceCount >= 1) {
        for (const auto& sentence : sentenceList) {
            const std::u16string lowered = lowercaseOpening(collapsedOpening(sentence));
            std::u16string_view rest = lowered;
            while (!rest.empty() && isLeadingQuoteUnit(rest.front())) rest.remove_prefix(1);
            for (const auto& entry : transitionUnits())
                if (startsWith(rest, entry.units)) transitionTally.add(entry.phrase, 1);
        }
        const std::int64_t openers = transitionTally.total();
        if (static_cast<double>(openers) / static_cast<double>(sentenceCount) >= 0.15 && openers >= 3)
            observe(StyleSeverity::medium, "stock transitions",
                    str(openers) + " of " + str(sentenceCount) + " sentences open with " +
                        joined(transitionTally.order(), "/") +
                        ". Cut most; the logic usually survives without them.");
    }

    // 8. Dashes.
    const Shape shape = shapeTask.get();
    const std::int64_t dashes = shape.dashes;
    report.emDashesPer1000 = perThousand(dashes, words);
    if (words >= 80 && dashes >= 4 && report.emDashesPer1000 >= 15.0) {
        const auto gap = static_cast<std::int64_t>(std::floor(static_cast<double>(words) / static_cast<double>(dashes)));
        observe(StyleSeverity::medium, "em-dash habit",
                str(dashes) + " dashes in " + str(words) + " words \u2014 one every " + str(gap) +
                    " words. Humans use them; models lean on them. Replace most with commas, colons or full stops.");
    }

    // 9. Not X but Y.
    report.notXButY = shape.notXButY;
    if (report.notXButY >= 2)
        observe(StyleSeverity::high, "'it's not X, it's Y' framing",
                str(report.notXButY) +
                    " instances. This contrast template is one of the most recognizable generated rhythms.");

    // 10. Tricolons.
    report.tricolons = shape.tricolons;
    if (sentenceCount >= 1 &&
        static_cast<double>(report.tricolons) / static_cast<double>(sentenceCount) >= 0.25 &&
        report.tricolons >= 3)
        observe(StyleSeverity::medium, "tricolon habit",
                str(report.tricolons) + " three-item lists ('a, b, and c'). Vary to two or four, or drop the list.");

    // 11. Hedges.
    std::int64_t hedges = 0;
    for (std::int64_t n : hedgeCountsTask.get()) hedges += n;
    report.hedgesPer1000 = perThousand(hedges, words);
    if (words >= 80 && report.hedgesPer1000 >= 25.0)
        observe(StyleSeverity::low, "heavy hedging",
                str(hedges) + " hedges (may/might/often/typically/various\u2026). Commit to claims.");

    // 12. Lists and headings.
    const Lines lines = linesTask.get();
    report.bullets = lines.bullets;
    report.headings = lines.headings;
    report.boldLeadBullets = lines.boldLeadBullets;
    if (report.boldLeadBullets >= 3)
        observe(StyleSeverity::high, "'**Term:** explanation' bullets",
                str(report.boldLeadBullets) + " bold-lead bullets. This exact shape is a chatbot default.");
    if (paragraphCount >= 1 && report.bullets >= 6 && report.bullets >= paragraphCount)
        observe(StyleSeverity::medium, "bullet-heavy",
                str(report.bullets) + " bullets across " + str(paragraphCount) +
                    " paragraphs. Prose that should be prose.");

    // 13. Sign-off.
    const std::u16string tail = tailOf(lowerTask.get().view());
    if (countMatches(conclusionRegex(), tail) >= 1 || Common::countOccurrences(tail, u"to summarize") >= 1)
        observe(StyleSeverity::medium, "summarizing sign-off",
                "the text ends with 'In conclusion / In summary'. Essays for teachers end that way; almost nothing "
                "else does.");

    // 14. Voice and specifics.
    const Voice voice = voiceTask.get();
    report.contractionsPer1000 = perThousand(voice.contractions, words);
    report.firstPersonPer1000 = perThousand(voice.firstPerson, words);
    report.numbersPer1000 = perThousand(voice.numbers, words);
    report.properNounsPer1000 = perThousand(voice.properNouns, words);
    if (words >= 150) {
        if (report.contractionsPer1000 == 0)
            observe(StyleSeverity::low, "no contractions",
                    "zero contractions in the whole text: reads formal-generic. Fine for a legal brief; a tell in a "
                    "blog post or essay.");
        if (report.numbersPer1000 < 3.0 && report.properNounsPer1000 < 5.0)
            observe(StyleSeverity::medium, "no specifics",
                    "almost no numbers, names or places. Generated text is generic by construction; one concrete "
                    "detail per paragraph changes the read entirely.");
        if (report.firstPersonPer1000 == 0)
            observe(StyleSeverity::low, "no first person",
                    "no I/we anywhere. Not wrong, but a stance or an experience is the cheapest way to sound like a "
                    "person.");
    }

    // 15-16. Summary and counts.
    for (const auto& o : observations) {
        switch (o.severity) {
            case StyleSeverity::high: ++report.summary.high; break;
            case StyleSeverity::medium: ++report.summary.medium; break;
            case StyleSeverity::low: ++report.summary.low; break;
        }
    }
    report.observations = std::move(observations);
    report.tellWords = countsOf(tellWordTally.mostCommon());
    report.tellPhrases = countsOf(tellPhraseTally.mostCommon());
    report.sentenceInitialTransitions = countsOf(transitionTally.inInsertionOrder());
    report.words = words;
    report.sentences = sentenceCount;
    report.paragraphs = paragraphCount;
    return report;
}

}  // namespace ParvelleEngine
