/*
 * Tests the value side of the style report: the ordered counter and its fixed counts, the JSON
 * writer and reader, severity raw values, and field-wise equality and hashing. One helper builds a
 * sample report with every field set, and the key-order, text-form, round-trip, strictness and
 * equality tests all start from it. A second helper lists an object's keys in their stored order.
 * Because the JSON type is nlohmann's ordered kind, that order is the order the writer emitted, so
 * the checks pin member order and not just membership.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Style.h"
#include "engine/StyleJson.h"

using namespace ParvelleEngine;
using ojson = nlohmann::ordered_json;

namespace {

// Iterating an ordered_json visits keys in insertion order, so the returned list shows exactly the
// order the writer used.
std::vector<std::string> keysOf(const ojson& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

// Each field gets a distinct non-default value, so a dropped or swapped field shows up in the key,
// text and equality checks. paragraphShape is left unset, so the writer's omission of absent
// optionals can be tested against this report.
StyleReport sampleReport() {
    StyleReport r;
    r.words = 200;
    r.sentences = 12;
    r.paragraphs = 3;
    r.observations = {{StyleSeverity::high, "uniform sentence length", "detail one"},
                      {StyleSeverity::low, "no first person", "detail two"}};
    // The five histogram buckets come out in order under the keys "1-8", "9-15", "16-25", "26-40"
    // and "41+"; here 0+4+8+0+0 = 12 matches sentences.
    r.sentenceLength = SentenceLengthStats{16.7, 2.1, 0.13, 9, 22, {0, 4, 8, 0, 0}};
    r.tellWords = OrderedCounts({{"delve", 3}, {"robust", 1}});
    r.tellPhrases = OrderedCounts({{"in conclusion", 1}});
    r.tellDensityPer1000 = 25.0;
    // "moreover" comes before "however" even though its count is lower, so any sorting by key or
    // by count would be caught.
    r.sentenceInitialTransitions = OrderedCounts({{"moreover", 1}, {"however", 3}});
    r.emDashesPer1000 = 20.0;
    r.notXButY = 2;
    r.tricolons = 1;
    r.hedgesPer1000 = 12.5;
    r.bullets = 4;
    r.headings = 1;
    r.boldLeadBullets = 0;
    r.contractionsPer1000 = 0.0;
    // A negative zero, which TextForm expects to be written as -0.0, sign kept.
    r.firstPersonPer1000 = -0.0;
    r.numbersPer1000 = 133.3;
    r.properNounsPer1000 = 5.0;
    // One high and one low observation give high 1, medium 0, low 1, written under the keys high,
    // medium and low.
    r.summary = {1, 0, 1};
    return r;
}

}  // namespace

TEST(StyleCounter, RanksStablyAndMerges) {
    OrderedCounter c;
    c.add("moreover", 1);
    c.add("however", 2);
    c.add("thus", 2);
    // mostCommon orders by count, highest first, and keeps insertion order among ties: however and
    // thus both have 2, and however was added first.
    EXPECT_EQ(c.mostCommon(),
              (std::vector<OrderedCounter::Entry>{{"however", 2}, {"thus", 2}, {"moreover", 1}}));
    EXPECT_EQ(c.inInsertionOrder(),
              (std::vector<OrderedCounter::Entry>{{"moreover", 1}, {"however", 2}, {"thus", 2}}));
    EXPECT_EQ(c.total(), 5);
    // Adding to an existing key only raises its count (1 + 4 = 5) and keeps its place, so order()
    // still holds three entries.
    c.add("moreover", 4);
    EXPECT_EQ(c.count("moreover"), 5);
    EXPECT_EQ(c.order().size(), 3u);

    OrderedCounter a, b;
    a.add("delve", 2);
    b.add("tapestry", 1);
    b.add("delve", 1);
    // The merge lists a's keys first, then b's new ones, and sums shared counts: delve is 2 + 1 =
    // 3.
    EXPECT_EQ(a.adding(b).inInsertionOrder(),
              (std::vector<OrderedCounter::Entry>{{"delve", 3}, {"tapestry", 1}}));
    EXPECT_EQ(a.count("tapestry"), 0);  // adding leaves both operands alone
    EXPECT_EQ(OrderedCounter().total(), 0);
}

TEST(StyleCounter, TopTellsText) {
    EXPECT_EQ(topTellsText(OrderedCounter()), "");
    OrderedCounter c;
    for (const char* k : {"a", "b", "c", "d", "e", "f", "g"}) c.add(k, 1);
    c.add("g", 2);
    // g reaches 1 + 2 = 3 and leads, the rest tie at 1 in insertion order, and only six entries
    // are kept, so f is cut. Entries are joined by ", " and use U+00D7 between key and count.
    EXPECT_EQ(topTellsText(c), "g\u00D73, a\u00D71, b\u00D71, c\u00D71, d\u00D71, e\u00D71");
}

TEST(StyleCounts, KeysAndLookup) {
    const OrderedCounts counts({{"delve", 3}, {"robust", 1}});
    EXPECT_EQ(counts.keys(), (std::vector<std::string>{"delve", "robust"}));
    EXPECT_EQ(counts["robust"], 1);
    // Lookup returns an optional, which is empty for a key that was never given.
    EXPECT_EQ(counts["tapestry"], std::nullopt);
    EXPECT_NE(counts, OrderedCounts({{"robust", 1}, {"delve", 3}}));  // order matters
}

TEST(StyleJson, ReportKeysInFieldOrder) {
    ojson j;
    to_json(j, sampleReport());
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{
                             "words", "sentences", "paragraphs", "observations", "sentence_length", "tell_words",
                             "tell_phrases", "tell_density_per_1000", "sentence_initial_transitions",
                             "em_dashes_per_1000", "not_x_but_y", "tricolons", "hedges_per_1000", "bullets",
                             "headings", "bold_lead_bullets", "contractions_per_1000", "first_person_per_1000",
                             "numbers_per_1000", "proper_nouns_per_1000", "summary"}));
    EXPECT_EQ(keysOf(j["sentence_length"]),
              (std::vector<std::string>{"mean", "stdev", "cv", "min", "max", "histogram"}));
    EXPECT_EQ(keysOf(j["sentence_length"]["histogram"]),
              (std::vector<std::string>{"1-8", "9-15", "16-25", "26-40", "41+"}));
    EXPECT_EQ(keysOf(j["observations"][0]), (std::vector<std::string>{"severity", "title", "detail"}));
    EXPECT_EQ(keysOf(j["summary"]), (std::vector<std::string>{"high", "medium", "low"}));
    // Count maps keep their pair order (however after moreover), unsorted.
    EXPECT_EQ(keysOf(j["sentence_initial_transitions"]), (std::vector<std::string>{"moreover", "however"}));

    StyleReport withShape = sampleReport();
    withShape.paragraphShape = ParagraphShapeStats{2.5, 0.5};
    // to_json overwrites j. The key at index 5 shows paragraph_shape is written right after
    // sentence_length and before tell_words.
    to_json(j, withShape);
    EXPECT_EQ(keysOf(j)[5], "paragraph_shape");
    EXPECT_EQ(keysOf(j["paragraph_shape"]), (std::vector<std::string>{"sentences_per_paragraph_mean", "stdev"}));
}

TEST(StyleJson, TextForm) {
    const std::string json = toJson(sampleReport());
    // The text form is compact with no spaces, and a double with an integral value keeps its ".0",
    // as the 25.0 check shows.
    EXPECT_NE(json.find("\"tell_words\":{\"delve\":3,\"robust\":1}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"severity\":\"high\""), std::string::npos);
    EXPECT_NE(json.find("\"hedges_per_1000\":12.5"), std::string::npos);
    EXPECT_NE(json.find("\"first_person_per_1000\":-0.0"), std::string::npos);
    EXPECT_NE(json.find("\"tell_density_per_1000\":25.0"), std::string::npos);
    // The absent paragraphShape is omitted entirely rather than written as null, and no inner
    // member name such as pairs leaks into the output.
    EXPECT_EQ(json.find("null"), std::string::npos);
    EXPECT_EQ(json.find("paragraph_shape"), std::string::npos);
    EXPECT_EQ(json.find("pairs"), std::string::npos);
}

TEST(StyleJson, EmptyReport) {
    // Both optional statistics are empty here, so neither sentence_length nor paragraph_shape
    // appears; every rate is written as 0.0.
    EXPECT_EQ(toJson(StyleReport{}),
              "{\"words\":0,\"sentences\":0,\"paragraphs\":0,\"observations\":[],\"tell_words\":{},"
              "\"tell_phrases\":{},\"tell_density_per_1000\":0.0,\"sentence_initial_transitions\":{},"
              "\"em_dashes_per_1000\":0.0,\"not_x_but_y\":0,\"tricolons\":0,\"hedges_per_1000\":0.0,\"bullets\":0,"
              "\"headings\":0,\"bold_lead_bullets\":0,\"contractions_per_1000\":0.0,\"first_person_per_1000\":0.0,"
              "\"numbers_per_1000\":0.0,\"proper_nouns_per_1000\":0.0,\"summary\":{\"high\":0,\"medium\":0,"
              "\"low\":0}}");
}

TEST(StyleJson, RoundTripsAndKeepsMemberOrder) {
    StyleReport r = sampleReport();
    r.paragraphShape = ParagraphShapeStats{2.5, 0.5};
    // The indent argument gives the pretty-printed form, which the reader must accept just as
    // well.
    const StyleReport back = styleReportFromJson(toJson(r, 2));
    EXPECT_EQ(back, r);
    EXPECT_EQ(back.sentenceInitialTransitions.keys(), (std::vector<std::string>{"moreover", "however"}));
    EXPECT_EQ(std::hash<StyleReport>{}(back), std::hash<StyleReport>{}(r));
}

TEST(StyleJson, ReadingIsStrict) {
    const std::string good = toJson(sampleReport());
    // Replaces the first occurrence of from in the valid JSON. It records a failure when from is
    // missing, so a change to the writer cannot leave a case quietly testing nothing.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
        return s;
    };
    // An unknown severity, a missing required key, wrong types: the read fails.
    EXPECT_THROW(styleReportFromJson(replaced("\"high\",\"title\"", "\"HIGH\",\"title\"")), nlohmann::json::exception);
    // The leading comma is removed along with the key, so the JSON stays well formed and the
    // failure can only come from the missing key.
    EXPECT_THROW(styleReportFromJson(replaced(",\"summary\":{\"high\":1,\"medium\":0,\"low\":1}", "")),
                 nlohmann::json::exception);
    EXPECT_THROW(styleReportFromJson(replaced("\"words\":200", "\"words\":200.5")), nlohmann::json::exception);
    EXPECT_THROW(styleReportFromJson(replaced("\"words\":200", "\"words\":\"200\"")), nlohmann::json::exception);
    EXPECT_THROW(styleReportFromJson(replaced("\"bullets\":4", "\"bullets\":true")), nlohmann::json::exception);
    EXPECT_THROW(styleReportFromJson(replaced("\"delve\":3", "\"delve\":3.5")), nlohmann::json::exception);
    EXPECT_THROW(styleReportFromJson(replaced("\"mean\":16.7", "\"mean\":null")), nlohmann::json::exception);
    EXPECT_THROW(styleReportFromJson("[]"), nlohmann::json::exception);
    EXPECT_THROW(styleReportFromJson("{"), nlohmann::json::exception);

    // The optional statistics read as absent when missing or null.
    const StyleReport noShape = styleReportFromJson(replaced("\"tell_words\"", "\"paragraph_shape\":null,\"tell_words\""));
    EXPECT_FALSE(noShape.paragraphShape.has_value());
    EXPECT_EQ(noShape, sampleReport());
    // The whole sentence_length member, trailing comma included, is removed, so the remaining JSON
    // stays valid.
    const std::string noLength = replaced(
        "\"sentence_length\":{\"mean\":16.7,\"stdev\":2.1,\"cv\":0.13,\"min\":9,\"max\":22,\"histogram\":{\"1-8\":0,"
        "\"9-15\":4,\"16-25\":8,\"26-40\":0,\"41+\":0}},",
        "");
    EXPECT_FALSE(styleReportFromJson(noLength).sentenceLength.has_value());
    // An integer is accepted where a double is expected.
    EXPECT_EQ(styleReportFromJson(replaced("\"hedges_per_1000\":12.5", "\"hedges_per_1000\":12")).hedgesPer1000, 12.0);
}

TEST(StyleJson, SeverityRawValues) {
    // Raw values are lower-case and matched case-sensitively, which is why "HIGH" yields no
    // severity.
    for (StyleSeverity s : allStyleSeverities) EXPECT_EQ(styleSeverityFromRaw(rawValue(s)), s);
    EXPECT_EQ(rawValue(StyleSeverity::medium), "medium");
    EXPECT_EQ(styleSeverityFromRaw("HIGH"), std::nullopt);
}

TEST(StyleReportValue, EqualityAndHashAreFieldWise) {
    StyleReport a = sampleReport(), b = sampleReport();
    EXPECT_EQ(a, b);
    // Putting a report in an unordered_set needs both the std::hash specialization and operator==.
    // The later lookup of b passes only if equal reports hash alike.
    std::unordered_set<StyleReport> set{a};
    EXPECT_TRUE(set.count(b));
    b.observations[1].detail = "other";
    EXPECT_NE(a, b);
    b = a;
    // A change to one nested histogram bucket must still break equality, so comparison reaches
    // into the optional statistics.
    b.sentenceLength->histogram.long_ = 1;
    EXPECT_NE(a, b);
}
