/*
 * Converts severities to and from their text names, keeps counts under string keys in a fixed
 * order, and reads and writes a StyleReport and its records as ordered JSON. OrderedCounts is a
 * plain list of key and count pairs, while OrderedCounter adds counts up by key and remembers the
 * order in which each key first appeared. Each to_json writes its record's fields in a fixed key
 * order, and each from_json checks every member's JSON type and throws library exceptions on any
 * mismatch. The std::hash specialisations mix every field's hash in that same field order, so
 * equal records give equal hashes.
 */
#include <algorithm>
#include <functional>
#include <string>

#include "engine/Style.h"
#include "engine/StyleJson.h"

namespace ParvelleEngine {

using ojson = nlohmann::ordered_json;

// ---- severity -------------------------------------------------------------

std::string_view rawValue(StyleSeverity severity) {
    // The switch names all three enumerators; only a value cast from an out-of-range integer
    // reaches the fallback below.
    switch (severity) {
        case StyleSeverity::high: return "high";
        case StyleSeverity::medium: return "medium";
        case StyleSeverity::low: return "low";
    }
    return "low";
}

// Compares against each name exactly, so a differently cased name such as "High" gives nullopt
// rather than a severity.
std::optional<StyleSeverity> styleSeverityFromRaw(std::string_view raw) {
    for (StyleSeverity s : allStyleSeverities)
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

// ---- OrderedCounts --------------------------------------------------------

OrderedCounts::OrderedCounts(const std::vector<std::pair<std::string, std::int64_t>>& list) {
    // Pairs are copied in list order and duplicate keys are kept; operator[] below then returns
    // the first one.
    pairs.reserve(list.size());
    for (const auto& [key, count] : list) pairs.push_back({key, count});
}

std::vector<std::string> OrderedCounts::keys() const {
    std::vector<std::string> out;
    out.reserve(pairs.size());
    for (const auto& p : pairs) out.push_back(p.key);
    return out;
}

// A linear scan that returns nullopt for an absent key, where OrderedCounter::count returns 0.
std::optional<std::int64_t> OrderedCounts::operator[](std::string_view key) const {
    for (const auto& p : pairs)
        if (p.key == key) return p.count;
    return std::nullopt;
}

// ---- OrderedCounter -------------------------------------------------------

void OrderedCounter::add(const std::string& key, std::int64_t count) {
    // try_emplace inserts only a new key, so order_ records first appearances. For example,
    // add("a",2), add("b",1), add("a",3) leaves the order a, b with a at 5.
    auto [it, inserted] = counts_.try_emplace(key, count);
    if (inserted)
        order_.push_back(key);
    else
        it->second += count;
}

std::int64_t OrderedCounter::count(const std::string& key) const {
    const auto it = counts_.find(key);
    return it == counts_.end() ? 0 : it->second;
}

std::int64_t OrderedCounter::total() const {
    std::int64_t sum = 0;
    // at() cannot throw here, because every key in order_ was inserted into counts_ by add.
    for (const auto& key : order_) sum += counts_.at(key);
    return sum;
}

std::vector<OrderedCounter::Entry> OrderedCounter::inInsertionOrder() const {
    std::vector<Entry> out;
    out.reserve(order_.size());
    for (const auto& key : order_) out.emplace_back(key, counts_.at(key));
    return out;
}

std::vector<OrderedCounter::Entry> OrderedCounter::mostCommon() const {
    std::vector<Entry> out = inInsertionOrder();
    // stable_sort keeps insertion order among equal counts. For example, a=2, b=5, c=2 comes out
    // as b, a, c.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.second > b.second; });
    return out;
}

OrderedCounter OrderedCounter::adding(const OrderedCounter& other) const {
    OrderedCounter out = *this;
    // Keys from other that are new to this copy are appended after this copy's keys, in other's
    // order; shared keys add their counts.
    for (const auto& key : other.order_) out.add(key, other.counts_.at(key));
    return out;
}

// ---- JSON -----------------------------------------------------------------

namespace {

[[noreturn]] void typeError(const ojson& j, const char* wanted) {
    // The error takes the library's type_error class and the "type must be X, but is Y" message
    // form, so callers handle it like the library's own type errors.
    throw ojson::type_error::create(302, std::string("type must be ") + wanted + ", but is " + j.type_name(), &j);
}

const ojson& member(const ojson& j, const char* key) {
    if (!j.is_object()) typeError(j, "object");
    return j.at(key);  // throws out_of_range when the key is missing
}

std::int64_t readInt(const ojson& j, const char* key) {
    const ojson& v = member(j, key);
    // An unsigned value above INT64_MAX is rejected here instead of coming back negative through
    // get<std::int64_t>.
    if (!v.is_number_integer()) typeError(v, "integer");
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        throw ojson::out_of_range::create(406, std::string("number overflow reading ") + key, &v);
    return v.get<std::int64_t>();
}

double readDouble(const ojson& j, const char* key) {
    const ojson& v = member(j, key);
    // is_number also accepts integers, so a JSON 3 reads as 3.0.
    if (!v.is_number()) typeError(v, "number");
    return v.get<double>();
}

std::string readString(const ojson& j, const char* key) {
    const ojson& v = member(j, key);
    if (!v.is_string()) typeError(v, "string");
    return v.get<std::string>();
}

template <typename T>
T readRecord(const ojson& j, const char* key) {
    // The key must be present, because member throws out_of_range otherwise; the nested record's
    // own from_json does the type checks.
    T out;
    from_json(member(j, key), out);
    return out;
}

template <typename T>
std::optional<T> readOptional(const ojson& j, const char* key) {
    if (!j.is_object()) typeError(j, "object");
    const auto it = j.find(key);
    // A missing key and an explicit null both give nullopt, which matches to_json leaving out an
    // absent optional block.
    if (it == j.end() || it->is_null()) return std::nullopt;
    T out;
    from_json(*it, out);
    return out;
}

}  // namespace

void to_json(ojson& j, StyleSeverity v) { j = std::string(rawValue(v)); }

void to_json(ojson& j, const StyleObservation& v) {
    j = ojson::object();
    to_json(j["severity"], v.severity);
    j["title"] = v.title;
    j["detail"] = v.detail;
}

// Writes the five bucket labels in this fixed order; from_json below requires all five.
void to_json(ojson& j, const SentenceHistogram& v) {
    j = ojson::object();
    j["1-8"] = v.veryShort;
    j["9-15"] = v.short_;
    j["16-25"] = v.medium;
    j["26-40"] = v.long_;
    j["41+"] = v.veryLong;
}

void to_json(ojson& j, const SentenceLengthStats& v) {
    j = ojson::object();
    j["mean"] = v.mean;
    j["stdev"] = v.stdev;
    j["cv"] = v.cv;
    j["min"] = v.min;
    j["max"] = v.max;
    to_json(j["histogram"], v.histogram);
}

void to_json(ojson& j, const ParagraphShapeStats& v) {
    j = ojson::object();
    j["sentences_per_paragraph_mean"] = v.sentencesPerParagraphMean;
    j["stdev"] = v.stdev;
}

void to_json(ojson& j, const StyleSummary& v) {
    j = ojson::object();
    j["high"] = v.high;
    j["medium"] = v.medium;
    j["low"] = v.low;
}

void to_json(ojson& j, const OrderedCounts& v) {
    j = ojson::object();
    // ordered_json keeps pairs order. A repeated key overwrites the earlier value but keeps the
    // first key's position.
    for (const auto& p : v.pairs) j[p.key] = p.count;
}

void to_json(ojson& j, const StyleReport& v) {
    j = ojson::object();
    j["words"] = v.words;
    j["sentences"] = v.sentences;
    j["paragraphs"] = v.paragraphs;
    ojson observations = ojson::array();
    for (const auto& o : v.observations) {
        ojson item;
        to_json(item, o);
        observations.push_back(std::move(item));
    }
    j["observations"] = std::move(observations);
    // An empty optional writes no key at all, rather than null.
    if (v.sentenceLength) to_json(j["sentence_length"], *v.sentenceLength);
    if (v.paragraphShape) to_json(j["paragraph_shape"], *v.paragraphShape);
    to_json(j["tell_words"], v.tellWords);
    to_json(j["tell_phrases"], v.tellPhrases);
    j["tell_density_per_1000"] = v.tellDensityPer1000;
    to_json(j["sentence_initial_transitions"], v.sentenceInitialTransitions);
    j["em_dashes_per_1000"] = v.emDashesPer1000;
    j["not_x_but_y"] = v.notXButY;
    j["tricolons"] = v.tricolons;
    j["hedges_per_1000"] = v.hedgesPer1000;
    j["bullets"] = v.bullets;
    j["headings"] = v.headings;
    j["bold_lead_bullets"] = v.boldLeadBullets;
    j["contractions_per_1000"] = v.contractionsPer1000;
    j["first_person_per_1000"] = v.firstPersonPer1000;
    j["numbers_per_1000"] = v.numbersPer1000;
    j["proper_nouns_per_1000"] = v.properNounsPer1000;
    to_json(j["summary"], v.summary);
}

void from_json(const ojson& j, StyleSeverity& v) {
    if (!j.is_string()) typeError(j, "string");
    // get_ref reads the string without a copy. Any name that styleSeverityFromRaw does not know is
    // thrown as a type_error.
    const auto severity = styleSeverityFromRaw(j.get_ref<const std::string&>());
    if (!severity)
        throw ojson::type_error::create(302, "unknown severity \"" + j.get<std::string>() + "\"", &j);
    v = *severity;
}

void from_json(const ojson& j, StyleObservation& v) {
    v.severity = readRecord<StyleSeverity>(j, "severity");
    v.title = readString(j, "title");
    v.detail = readString(j, "detail");
}

void from_json(const ojson& j, SentenceHistogram& v) {
    v.veryShort = readInt(j, "1-8");
    v.short_ = readInt(j, "9-15");
    v.medium = readInt(j, "16-25");
    v.long_ = readInt(j, "26-40");
    v.veryLong = readInt(j, "41+");
}

void from_json(const ojson& j, SentenceLengthStats& v) {
    v.mean = readDouble(j, "mean");
    v.stdev = readDouble(j, "stdev");
    v.cv = readDouble(j, "cv");
    v.min = readInt(j, "min");
    v.max = readInt(j, "max");
    v.histogram = readRecord<SentenceHistogram>(j, "histogram");
}

void from_json(const ojson& j, ParagraphShapeStats& v) {
    v.sentencesPerParagraphMean = readDouble(j, "sentences_per_paragraph_mean");
    v.stdev = readDouble(j, "stdev");
}

void from_json(const ojson& j, StyleSummary& v) {
    v.high = readInt(j, "high");
    v.medium = readInt(j, "medium");
    v.low = readInt(j, "low");
}

void from_json(const ojson& j, OrderedCounts& v) {
    if (!j.is_object()) typeError(j, "object");
    // Clearing first means reading into a reused object replaces its pairs instead of appending to
    // them.
    v.pairs.clear();
    // ordered_json iterates in document order, so the counts keep the order in which the JSON
    // lists them.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it->is_number_integer()) typeError(*it, "integer");
        v.pairs.push_back({it.key(), it->get<std::int64_t>()});
    }
}

void from_json(const ojson& j, StyleReport& v) {
    if (!j.is_object()) typeError(j, "object");
    // Reads into a local report and moves it into v only at the end, so an exception partway
    // leaves v untouched.
    StyleReport r;
    r.words = readInt(j, "words");
    r.sentences = readInt(j, "sentences");
    r.paragraphs = readInt(j, "paragraphs");
    const ojson& observations = member(j, "observations");
    if (!observations.is_array()) typeError(observations, "array");
    // Each observation must be an object holding severity, title and detail; one bad item makes
    // the whole read throw.
    for (const auto& item : observations) {
        StyleObservation o;
        from_json(item, o);
        r.observations.push_back(std::move(o));
    }
    r.sentenceLength = readOptional<SentenceLengthStats>(j, "sentence_length");
    r.paragraphShape = readOptional<ParagraphShapeStats>(j, "paragraph_shape");
    r.tellWords = readRecord<OrderedCounts>(j, "tell_words");
    r.tellPhrases = readRecord<OrderedCounts>(j, "tell_phrases");
    r.tellDensityPer1000 = readDouble(j, "tell_density_per_1000");
    r.sentenceInitialTransitions = readRecord<OrderedCounts>(j, "sentence_initial_transitions");
    r.emDashesPer1000 = readDouble(j, "em_dashes_per_1000");
    r.notXButY = readInt(j, "not_x_but_y");
    r.tricolons = readInt(j, "tricolons");
    r.hedgesPer1000 = readDouble(j, "hedges_per_1000");
    r.bullets = readInt(j, "bullets");
    r.headings = readInt(j, "headings");
    r.boldLeadBullets = readInt(j, "bold_lead_bullets");
    r.contractionsPer1000 = readDouble(j, "contractions_per_1000");
    r.firstPersonPer1000 = readDouble(j, "first_person_per_1000");
    r.numbersPer1000 = readDouble(j, "numbers_per_1000");
    r.properNounsPer1000 = readDouble(j, "proper_nouns_per_1000");
    r.summary = readRecord<StyleSummary>(j, "summary");
    v = std::move(r);
}

// indent follows dump: a negative value gives one compact line, and 0 or more puts each member on
// its own line with that many spaces.
std::string toJson(const StyleReport& report, int indent) {
    ojson j;
    to_json(j, report);
    // Invalid UTF-8 in a key or text is written as U+FFFD, never thrown.
    return j.dump(indent, ' ', false, ojson::error_handler_t::replace);
}

StyleReport styleReportFromJson(std::string_view json) {
    // Malformed text throws parse_error here. After that, from_json throws type_error or
    // out_of_range on shape errors, so no partial report is returned.
    const ojson j = ojson::parse(json);
    StyleReport report;
    from_json(j, report);
    return report;
}

}  // namespace ParvelleEngine

// ---- hashing --------------------------------------------------------------

namespace {

inline void mix(std::size_t& seed, std::size_t value) {
    // The combine depends on order, because the seed's shifts feed earlier values into later ones;
    // swapping two fields generally changes the hash.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
inline void mixValue(std::size_t& seed, const T& value) {
    mix(seed, std::hash<T>{}(value));
}

}  // namespace

using namespace ParvelleEngine;

std::size_t std::hash<StyleObservation>::operator()(const StyleObservation& v) const noexcept {
    std::size_t h = 0;
    // The enum is hashed through std::hash<int> on its underlying value.
    mixValue(h, static_cast<int>(v.severity));
    mixValue(h, v.title);
    mixValue(h, v.detail);
    return h;
}

std::size_t std::hash<SentenceHistogram>::operator()(const SentenceHistogram& v) const noexcept {
    std::size_t h = 0;
    // Mixes the five buckets in declaration order, the same order the JSON keys use.
    for (std::int64_t n : {v.veryShort, v.short_, v.medium, v.long_, v.veryLong}) mixValue(h, n);
    return h;
}

std::size_t std::hash<SentenceLengthStats>::operator()(const SentenceLengthStats& v) const noexcept {
    std::size_t h = 0;
    mixValue(h, v.mean);
    mixValue(h, v.stdev);
    mixValue(h, v.cv);
    mixValue(h, v.min);
    mixValue(h, v.max);
    mixValue(h, v.histogram);
    return h;
}

std::size_t std::hash<ParagraphShapeStats>::operator()(const ParagraphShapeStats& v) const noexcept {
    std::size_t h = 0;
    mixValue(h, v.sentencesPerParagraphMean);
    mixValue(h, v.stdev);
    return h;
}

std::size_t std::hash<StyleSummary>::operator()(const StyleSummary& v) const noexcept {
    std::size_t h = 0;
    mixValue(h, v.high);
    mixValue(h, v.medium);
    mixValue(h, v.low);
    return h;
}

std::size_t std::hash<OrderedCounts>::operator()(const OrderedCounts& v) const noexcept {
    std::size_t h = 0;
    // Mixes key then count for each pair, so the same pairs in a different order usually hash
    // differently.
    for (const auto& p : v.pairs) {
        mixValue(h, p.key);
        mixValue(h, p.count);
    }
    return h;
}

std::size_t std::hash<StyleReport>::operator()(const StyleReport& v) const noexcept {
    std::size_t h = 0;
    mixValue(h, v.words);
    mixValue(h, v.sentences);
    mixValue(h, v.paragraphs);
    // Observations are mixed in sequence order, and the count of observations is not mixed
    // separately.
    for (const auto& o : v.observations) mixValue(h, o);
    // The presence flag is mixed before the contents, so an absent block and a present one feed
    // different values into the seed.
    mixValue(h, v.sentenceLength.has_value());
    if (v.sentenceLength) mixValue(h, *v.sentenceLength);
    mixValue(h, v.paragraphShape.has_value());
    if (v.paragraphShape) mixValue(h, *v.paragraphShape);
    mixValue(h, v.tellWords);
    mixValue(h, v.tellPhrases);
    mixValue(h, v.tellDensityPer1000);
    mixValue(h, v.sentenceInitialTransitions);
    mixValue(h, v.emDashesPer1000);
    mixValue(h, v.notXButY);
    mixValue(h, v.tricolons);
    mixValue(h, v.hedgesPer1000);
    mixValue(h, v.bullets);
    mixValue(h, v.headings);
    mixValue(h, v.boldLeadBullets);
    mixValue(h, v.contractionsPer1000);
    mixValue(h, v.firstPersonPer1000);
    mixValue(h, v.numbersPer1000);
    mixValue(h, v.properNounsPer1000);
    mixValue(h, v.summary);
    return h;
}
