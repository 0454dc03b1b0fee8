#include "engine/StyleText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "StyleMatch.h"
#include "common/Py.h"
#include "common/Unicode.h"
#include "engine/Py.h"

namespace ParvelleEngine {

namespace {

// Pattern pieces: whitespace (S), non-whitespace (N), word character (C).
const std::string kSpaceSet =
    "\\u0020\\u0009\\u000A\\u000B\\u000C\\u000D\\u001C-\\u001F\\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029"
    "\\u202F\\u205F\\u3000";
const std::string S = "[" + kSpaceSet + "]";
const std::string N = "[^" + kSpaceSet + "]";
const std::string C = "[\\p{L}\\p{N}_]";

std::unique_ptr<const icu::RegexPattern> compile(const std::string& source, uint32_t flags = 0) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<const icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), flags, parseError, status));
    if (U_FAILURE(status) || !pattern) {
        // A fixed pattern that does not compile is a programming error.
        std::fprintf(stderr, "style pattern failed to compile (%s): %s\n", u_errorName(status), source.c_str());
        std::abort();
    }
    return pattern;
}

#define PARVELLE_PATTERN(name, source, flags)                                 \
    const icu::RegexPattern& name() {                                         \
        static const std::unique_ptr<const icu::RegexPattern> p = compile(source, flags); \
        return *p;                                                            \
    }

const std::string& B() { return Py::boundary(); }

std::string sentenceEndSource() { return "[.!?]+(?=" + S + "+[\"'\\u201C(]?[A-Z0-9]|" + S + "*\\z)"; }
std::string lastWordSource() { return "(" + C + "[\\p{L}\\p{N}_.]*)[.!?]+\\z"; }

std::u16string toU16(const std::string& s) { return Common::toUtf16(s); }

bool isMark(char16_t u) { return u == u'.' || u == u'!' || u == u'?'; }
bool isCapitalOrDigit(char16_t u) { return (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'); }
bool isOpeningQuote(char16_t u) { return u == u'"' || u == u'\'' || u == u'\u201C' || u == u'('; }

}  // namespace

bool isWordCodePointOutsideAscii(UChar32 cp) { return (U_GET_GC_MASK(cp) & (U_GC_L_MASK | U_GC_N_MASK)) != 0; }

// ---- patterns ----------------------------------------------------------------

PARVELLE_PATTERN(paragraphSplitRegex, "\\n" + S + "*\\n", 0)
PARVELLE_PATTERN(whitespaceRunRegex, S + "+", 0)
PARVELLE_PATTERN(sentenceEndRegex, sentenceEndSource(), 0)
PARVELLE_PATTERN(lastWordRegex, lastWordSource(), 0)
PARVELLE_PATTERN(hasWordRegex, C, 0)
PARVELLE_PATTERN(wordRunRegex, B() + "[\\p{L}\\p{N}_'\\-]+" + B(), 0)
PARVELLE_PATTERN(notXButYRegex,
                 B() + "(?:it'?s|this is|that'?s|isn'?t|is not|not just|not only|not merely|not simply)" + B() +
                     "[^.!?\\n]{2,80}?" + B() + "(?:but|it'?s|rather|instead)" + B(),
                 UREGEX_CASE_INSENSITIVE)
PARVELLE_PATTERN(tricolonRegex,
                 B() + C + "[\\p{L}\\p{N}_'\\-]*," + S + "+" + C + "[\\p{L}\\p{N}_'\\-]*,?" + S + "+(?:and|or)" + S +
                     "+" + C + "[\\p{L}\\p{N}_'\\-]*" + B(),
                 0)
PARVELLE_PATTERN(contractionRegex, B() + C + "+'(?:t|s|re|ve|ll|d|m)" + B(), UREGEX_CASE_INSENSITIVE)
PARVELLE_PATTERN(firstPersonRegex,
                 B() + "(?:I|I'm|I've|I'd|I'll|me|my|mine|we|we're|we've|our|us)" + B(), 0)
PARVELLE_PATTERN(numberRegex, B() + "\\p{Nd}[\\p{Nd},.]*%?" + B(), 0)
PARVELLE_PATTERN(properRegex, "(?<=[a-z,;] )[A-Z][a-z]{2,}" + B(), 0)
PARVELLE_PATTERN(bulletRegex, "(?<![^\\n])" + S + "*(?:[\\-*\\u2022]|\\p{Nd}+[.)])" + S + "+", 0)
PARVELLE_PATTERN(headingRegex,
                 "(?<![^\\n])" + S + "*#{1,6}" + S + "+" + N + "|(?<![^\\n])[A-Z][^\\n]{2,60}:" + S + "*(?![^\\n])",
                 0)
PARVELLE_PATTERN(boldLeadRegex,
                 "(?<![^\\n])" + S + "*(?:[\\-*\\u2022]" + S + "+|\\p{Nd}+[.)]" + S + "+)?\\*\\*[^*\\n]{2,60}?(?::\\*\\*|\\*\\*" +
                     S + "*[\\:\\u2014\\u2013\\-])",
                 0)
PARVELLE_PATTERN(conclusionRegex, B() + "in (?:conclusion|summary)" + B(), 0)


// ---- lists -------------------------------------------------------------------

namespace {

const char* const kAbbreviations[] = {"mr",  "mrs", "ms", "dr",  "prof", "sr",  "jr",  "st",     "vs",  "etc", "e.g",
                                      "i.e", "u.s", "u.k", "no", "fig",  "inc", "ltd", "co", "approx", "dept"};

const char* const kTellWords[] = {
    "delve",        "delves",         "delving",     "tapestry",      "testament",    "landscape",  "navigate",
    "navigating",   "crucial",        "robust",      "leverage",      "leveraging",   "foster",     "fostering",
    "underscore",   "underscores",    "pivotal",     "multifaceted",  "realm",        "embark",     "unlock",
    "harness",      "seamless",       "seamlessly",  "holistic",      "elevate",      "resonate",   "intricate",
    "nuanced",      "meticulous",     "meticulously", "vibrant",      "paramount",    "comprehensive",
    "streamline",   "transformative", "groundbreaking", "cutting-edge", "ever-evolving", "game-changer",
    "showcase",     "showcasing",     "myriad",      "plethora",      "utilize",      "facilitate", "endeavor",
    "commendable",  "invaluable",     "unwavering",  "captivate",     "captivating",  "enhance",    "enhancing",
    "empower",      "empowering",     "innovative",  "dynamic",       "synergy",      "bustling",   "beacon",
    "journey",      "unleash",        "revolutionize"};

const char* const kHedges[] = {"may",          "might",          "can",          "could",          "often",
                               "generally",    "typically",      "tend to",      "tends to",       "in many cases",
                               "it is possible", "potentially",  "arguably",     "to some extent", "in some ways",
                               "various",      "numerous",       "several"};

const char* const kTellPhrases[] = {"in today's",
                                    "in the ever-evolving",
                                    "it's important to note",
                                    "it is important to note",
                                    "it's worth noting",
                                    "it is worth noting",
                                    "in conclusion",
                                    "in summary",
                                    "to summarize",
                                    "ultimately,",
                                    "furthermore,",
                                    "moreover,",
                                    "additionally,",
                                    "that being said",
                                    "at the end of the day",
                                    "plays a crucial role",
                                    "plays a vital role",
                                    "a wide range of",
                                    "a variety of",
                                    "dive into",
                                    "let's explore",
                                    "let's dive",
                                    "as an ai",
                                    "in the realm of",
                                    "when it comes to",
                                    "a testament to",
                                    "the importance of",
                                    "it is essential to",
                                    "it's essential to",
                                    "not only",
                                    "serves as a",
                                    "in order to",
                                    "look no further",
                                    "whether you're",
                                    "here's the thing",
                                    "the bottom line",
                                    "in a world where",
                                    "as we navigate",
                                    "the world of",
                                    "rich tapestry",
                                    "shed light on",
                                    "stands as",
                                    "i hope this helps",
                                    "feel free to",
                                    "certainly!",
                                    "great question."};

const char* const kTransitions[] = {"furthermore",  "moreover",    "additionally",      "however",
                                    "therefore",    "thus",        "consequently",      "in addition",
                                    "on the other hand", "nevertheless", "nonetheless", "ultimately",
                                    "overall",      "in essence",  "importantly"};

std::vector<WordPattern> wordPatterns(const char* const* begin, const char* const* end,
                                      std::vector<std::unique_ptr<const icu::RegexPattern>>& storage) {
    std::vector<WordPattern> out;
    for (auto it = begin; it != end; ++it) {
        storage.push_back(compile(B() + Py::escapeLiteral(*it) + B()));
        out.push_back({*it, storage.back().get()});
    }
    return out;
}

std::vector<PhraseUnits> phraseUnits(const char* const* begin, const char* const* end) {
    std::vector<PhraseUnits> out;
    for (auto it = begin; it != end; ++it) out.push_back({*it, toU16(*it)});
    return out;
}

}  // namespace

const std::vector<std::string>& abbreviations() {
    static const std::vector<std::string> list(std::begin(kAbbreviations), std::end(kAbbreviations));
    return list;
}

const std::vector<std::string>& tellWords() {
    static const std::vector<std::string> list(std::begin(kTellWords), std::end(kTellWords));
    return list;
}

const std::vector<std::string>& hedges() {
    static const std::vector<std::string> list(std::begin(kHedges), std::end(kHedges));
    return list;
}

const std::vector<WordPattern>& tellWordRegexes() {
    static std::vector<std::unique_ptr<const icu::RegexPattern>> storage;
    static const std::vector<WordPattern> list = wordPatterns(std::begin(kTellWords), std::end(kTellWords), storage);
    return list;
}

const std::vector<WordPattern>& hedgeRegexes() {
    static std::vector<std::unique_ptr<const icu::RegexPattern>> storage;
    static const std::vector<WordPattern> list = wordPatterns(std::begin(kHedges), std::end(kHedges), storage);
    return list;
}

const std::vector<PhraseUnits>& tellPhraseUnits() {
    static const std::vector<PhraseUnits> list = [] {
        std::vector<PhraseUnits> out = phraseUnits(std::begin(kTellPhrases), std::end(kTellPhrases));
        // "great question." keeps its name in the report, but its full stop is
        // not part of the phrase: "great question!" and "great question," count too.
        for (PhraseUnits& entry : out)
            if (entry.phrase == "great question.") entry.units = toU16("great question");
        return out;
    }();
    return list;
}

const std::vector<PhraseUnits>& transitionUnits() {
    static const std::vector<PhraseUnits> list = phraseUnits(std::begin(kTransitions), std::end(kTransitions));
    return list;
}

bool isLeadingQuoteUnit(char16_t unit) { return isOpeningQuote(unit); }

// ---- linear sentence scans ---------------------------------------------------------

// sentenceEndRegex is [.!?]+ followed by a lookahead. A shorter run of marks is
// always followed by another mark, which neither lookahead branch accepts, so a
// match is always a whole maximal run of marks, and a run matches exactly when
// the lookahead holds at its end. The regex engine retries every start inside
// a failing run, which is what makes it quadratic; this scan looks once.
std::vector<Span> sentenceEndMatches(std::u16string_view text) {
    std::vector<Span> out;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (!isMark(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < n && isMark(text[i])) ++i;
        const std::size_t end = i;
        std::size_t w = end;
        while (w < n && isSpaceUnit(text[w])) ++w;
        bool ends = false;
        if (w == n) {
            ends = true;  // optional whitespace, then the end of the text
        } else if (w > end) {
            if (isCapitalOrDigit(text[w]))
                ends = true;
            else if (isOpeningQuote(text[w]) && w + 1 < n && isCapitalOrDigit(text[w + 1]))
                ends = true;
        }
        if (ends) out.push_back({start, end});
    }
    return out;
}

// lastWordRegex is (C[C.]*)[.!?]+\z. Let T be where the final run of marks
// begins. A start p matches exactly when text[p] is a word character and every
// code point from p up to T is a word character or a full stop, so the first
// match starts at the first word character of the longest such stretch ending
// at T. Group 1 then runs greedily on into the final run while it holds full
// stops, leaving at least one mark for [.!?]+.
std::optional<Span> lastWordGroup(std::u16string_view text) {
    const std::size_t n = text.size();
    std::size_t t = n;
    while (t > 0 && isMark(text[t - 1])) --t;
    if (t == n || t == 0) return std::nullopt;

    const char16_t* s = text.data();
    std::size_t stretch = t;
    while (stretch > 0) {
        std::size_t before = stretch;
        UChar32 cp;
        U16_PREV(s, 0, before, cp);
        if (cp == U'.' || isWordCodePoint(cp))
            stretch = before;
        else
            break;
    }
    std::size_t p = stretch;
    while (p < t && text[p] == u'.') ++p;
    if (p >= t) return std::nullopt;

    std::size_t dots = 0;
    while (t + dots < n && text[t + dots] == u'.') ++dots;
    const std::size_t end = t + std::min(dots, n - 1 - t);
    return Span{p, end};
}

// ---- list counting -------------------------------------------------------------------

namespace {

std::vector<std::u16string> units(const std::vector<std::string>& list) {
    std::vector<std::u16string> out;
    for (const auto& word : list) out.push_back(toU16(word));
    return out;
}

}  // namespace

namespace {

// The needles by how they begin, so that a position is only tried against the
// needles that can be there: by their first two units when both are ASCII, by
// the first alone when it is ASCII and the needle is one unit long or goes on
// outside ASCII, and the rest everywhere else.
class NeedleIndex {
public:
    explicit NeedleIndex(const std::vector<std::u16string>& needles) {
        std::vector<std::vector<std::uint16_t>> pairs(128 * 128), singles(128);
        for (std::size_t i = 0; i < needles.size(); ++i) {
            const std::u16string& needle = needles[i];
            const auto id = static_cast<std::uint16_t>(i);
            if (needle.empty()) continue;  // an empty needle counts 0
            if (needle[0] >= 128)
                other_.push_back(id);
            else if (needle.size() >= 2 && needle[1] < 128)
                pairs[needle[0] * 128u + needle[1]].push_back(id);
            else
                singles[needle[0]].push_back(id);
        }
        pairs_ = Buckets(pairs);
        singles_ = Buckets(singles);
    }

    // Calls try(id) for every needle that may start at p.
    template <typename Try>
    void forEachAt(std::u16string_view text, std::size_t p, Try&& tryNeedle) const {
        const char16_t u = text[p];
        if (u >= 128) {
            for (std::uint16_t id : other_) tryNeedle(id);
            return;
        }
        singles_.forEach(u, tryNeedle);
        if (p + 1 < text.size() && text[p + 1] < 128) pairs_.forEach(u * 128u + text[p + 1], tryNeedle);
    }

private:
    // Lists of ids by key, laid out one after another.
    struct Buckets {
        std::vector<std::uint32_t> starts;
        std::vector<std::uint16_t> ids;
        Buckets() = default;
        explicit Buckets(const std::vector<std::vector<std::uint16_t>>& lists) {
            starts.reserve(lists.size() + 1);
            for (const auto& list : lists) {
                starts.push_back(static_cast<std::uint32_t>(ids.size()));
                ids.insert(ids.end(), list.begin(), list.end());
            }
            starts.push_back(static_cast<std::uint32_t>(ids.size()));
        }
        template <typename Try>
        void forEach(std::size_t key, Try& tryNeedle) const {
            for (std::uint32_t k = starts[key], end = starts[key + 1]; k < end; ++k) tryNeedle(ids[k]);
        }
    };

    Buckets pairs_, singles_;
    std::vector<std::uint16_t> other_;
};

}  // namespace

std::vector<std::int64_t> countLiterals(std::u16string_view text, const std::vector<std::u16string>& needles,
                                        bool bounded) {
    const NeedleIndex index(needles);
    std::vector<std::int64_t> counts(needles.size(), 0);
    std::vector<std::size_t> nextAllowed(needles.size(), 0);
    const std::size_t n = text.size();
    for (std::size_t p = 0; p < n; ++p) {
        // A regex match starts on a code point, never on the second half of a pair.
        if (bounded && U16_IS_TRAIL(text[p]) && p > 0 && U16_IS_LEAD(text[p - 1])) continue;
        int startBoundary = -1;
        index.forEachAt(text, p, [&](std::size_t i) {
            const std::u16string& needle = needles[i];
            if (p < nextAllowed[i] || needle.size() > n - p) return;
            if (!std::equal(needle.begin(), needle.end(), text.begin() + static_cast<std::ptrdiff_t>(p))) return;
            if (bounded) {
                if (startBoundary < 0) startBoundary = boundaryAt(text, p) ? 1 : 0;
                if (!startBoundary || !boundaryAt(text, p + needle.size())) return;
            }
            ++counts[i];
            nextAllowed[i] = p + needle.size();
        });
    }
    return counts;
}

std::vector<std::int64_t> tellWordCounts(std::u16string_view text) {
    static const std::vector<std::u16string> needles = units(tellWords());
    return countLiterals(text, needles, true);
}

std::vector<std::int64_t> hedgeCounts(std::u16string_view text) {
    static const std::vector<std::u16string> needles = units(hedges());
    return countLiterals(text, needles, true);
}

std::vector<std::int64_t> tellPhraseCounts(std::u16string_view text) {
    static const std::vector<std::u16string> needles = [] {
        std::vector<std::u16string> out;
        for (const auto& entry : tellPhraseUnits()) out.push_back(entry.units);
        return out;
    }();
    return countLiterals(text, needles, false);
}

// ---- matching helpers ----------------------------------------------------------------

PatternMatcher::PatternMatcher(const icu::RegexPattern& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    matcher_.reset(pattern.matcher(status));
    if (U_FAILURE(status) || !matcher_) {
        std::fprintf(stderr, "cannot create a matcher: %s\n", u_errorName(status));
        std::abort();
    }
}

PatternMatcher::~PatternMatcher() = default;

void PatternMatcher::reset(std::u16string_view text) {
    static const char16_t empty[] = u"";
    const char16_t* data = text.empty() ? empty : text.data();
    input_.setTo(false, data, static_cast<int32_t>(text.size()));
    matcher_->reset(input_);
}

std::int64_t PatternMatcher::count(std::u16string_view text) {
    reset(text);
    std::int64_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher_->find(status) && U_SUCCESS(status)) ++n;
    return n;
}

std::vector<Span> PatternMatcher::spans(std::u16string_view text) {
    reset(text);
    std::vector<Span> out;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher_->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher_->start(status), end = matcher_->end(status);
        out.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(end)});
    }
    return out;
}

std::int64_t countMatches(const icu::RegexPattern& pattern, std::u16string_view text) {
    PatternMatcher matcher(pattern);
    return matcher.count(text);
}

std::u16string_view strip16(std::u16string_view s) {
    std::size_t first = 0, last = s.size();
    while (first < last && isSpaceUnit(s[first])) ++first;
    while (last > first && isSpaceUnit(s[last - 1])) --last;
    return s.substr(first, last - first);
}

// ---- units -----------------------------------------------------------------------------

bool hasCapitalSigma(std::u16string_view text) { return text.find(u'\u03A3') != std::u16string_view::npos; }

namespace StyleUnits {

std::u16string lowercaseWithIcu(std::u16string_view text) {
    if (text.empty()) return {};
    std::u16string out(text.size() + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                  static_cast<int32_t>(text.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = u_strToLower(out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), "", &status);
    }
    if (U_FAILURE(status)) return std::u16string(text);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

namespace {

constexpr std::size_t kFailed = std::string::npos;

// In the root locale only a capital sigma lower-cases by context (final or
// not); every other code point maps on its own. So the lower-case of a text
// without one is ASCII mapped through a table and each stretch of other units
// through ICU on its own (a stretch ends before an ASCII unit, never inside a
// pair), and a cut before an ASCII unit cuts the result in two as well.
// Writes to out when it is given; the length either way (kFailed when ICU fails).
std::size_t lowercaseSigmaFree(std::u16string_view text, char16_t* out) {
    const std::size_t n = text.size();
    std::size_t o = 0;
    for (std::size_t p = 0; p < n;) {
        if (text[p] < 0x80) {
            const char16_t u = text[p++];
            if (out) out[o] = u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u;
            ++o;
            continue;
        }
        std::size_t q = p + 1;
        while (q < n && text[q] >= 0x80) ++q;
        UErrorCode status = U_ZERO_ERROR;
        // Measured first, then written to exactly the room it needs.
        const int32_t length = u_strToLower(nullptr, 0, text.data() + p, static_cast<int32_t>(q - p), "", &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return kFailed;
        if (out) {
            status = U_ZERO_ERROR;
            u_strToLower(out + o, length, text.data() + p, static_cast<int32_t>(q - p), "", &status);
            if (U_FAILURE(status)) return kFailed;
        }
        o += static_cast<std::size_t>(length);
        p = q;
    }
    return o;
}

UnitBuffer bufferOf(std::u16string_view text) {
    UnitBuffer out{std::unique_ptr<char16_t[]>(new char16_t[std::max<std::size_t>(text.size(), 1)]), text.size()};
    std::copy(text.begin(), text.end(), out.units.get());
    return out;
}

// Converts piece by piece side by side: measure(from, to) is the length of a
// piece's result and write(from, to, out) writes it; kFailed from either stops.
template <typename Measure, typename Write>
std::optional<UnitBuffer> convertInPieces(const std::vector<std::size_t>& cuts, Measure measure, Write write) {
    const std::size_t pieces = cuts.size() - 1;
    const std::vector<std::size_t> lengths =
        runSideBySide(pieces, [&](std::size_t k) { return measure(cuts[k], cuts[k + 1]); });
    std::vector<std::size_t> offsets{0};
    for (std::size_t length : lengths) {
        if (length == kFailed) return std::nullopt;
        offsets.push_back(offsets.back() + length);
    }
    UnitBuffer out{std::unique_ptr<char16_t[]>(new char16_t[std::max<std::size_t>(offsets.back(), 1)]), offsets.back()};
    const std::vector<std::size_t> written = runSideBySide(
        pieces, [&](std::size_t k) { return write(cuts[k], cuts[k + 1], out.units.get() + offsets[k]); });
    for (std::size_t length : written)
        if (length == kFailed) return std::nullopt;
    return out;
}

}  // namespace

std::u16string lowercase(std::u16string_view text) {
    if (text.empty()) return {};
    if (hasCapitalSigma(text)) return lowercaseWithIcu(text);
    const std::size_t length = lowercaseSigmaFree(text, nullptr);
    if (length == kFailed) return lowercaseWithIcu(text);
    std::u16string out(length, u'\0');
    if (lowercaseSigmaFree(text, out.data()) == kFailed) return lowercaseWithIcu(text);
    return out;
}

UnitBuffer lowercaseInParallel(std::u16string_view text, std::size_t threads) {
    if (threads <= 1 || hasCapitalSigma(text)) return bufferOf(lowercase(text));
    const auto cuts = cutsInto(text.size(), threads, [&](std::size_t c) { return text[c] < 0x80; });
    auto out = convertInPieces(
        cuts, [&](std::size_t from, std::size_t to) { return lowercaseSigmaFree(text.substr(from, to - from), nullptr); },
        [&](std::size_t from, std::size_t to, char16_t* o) {
            return lowercaseSigmaFree(text.substr(from, to - from), o);
        });
    return out ? std::move(*out) : bufferOf(lowercase(text));
}

UnitBuffer toUtf16InParallel(std::string_view utf8, std::size_t threads) {
    const auto cuts = cutsInto(utf8.size(), std::max<std::size_t>(threads, 1),
                               [&](std::size_t c) { return static_cast<unsigned char>(utf8[c]) < 0x80; });
    auto out = convertInPieces(
        cuts, [&](std::size_t from, std::size_t to) { return Common::utf16Length(utf8.substr(from, to - from)); },
        [&](std::size_t from, std::size_t to, char16_t* o) { return Common::toUtf16Into(utf8.substr(from, to - from), o); });
    return std::move(*out);
}

// paragraphSplitRegex is \n S* \n. At a line feed, S* takes the whole
// whitespace run after it and gives back to its last line feed; with no line
// feed in that run no start inside it can match either, so the search goes on
// after the run. After a match it goes on after the match, as find() does.
std::vector<std::u16string_view> paragraphViews(std::u16string_view text) {
    std::vector<std::u16string_view> out;
    auto take = [&](std::u16string_view piece) {
        const std::u16string_view stripped = strip16(piece);
        if (!stripped.empty()) out.push_back(stripped);
    };
    const std::size_t n = text.size();
    std::size_t pos = 0;
    std::size_t i = text.find(u'\n');
    while (i != std::u16string_view::npos) {
        std::size_t e = i + 1, lastFeed = std::u16string_view::npos;
        while (e < n && isSpaceUnit(text[e])) {
            if (text[e] == u'\n') lastFeed = e;
            ++e;
        }
        std::size_t next = e;
        if (lastFeed != std::u16string_view::npos) {
            take(text.substr(pos, i - pos));
            pos = next = lastFeed + 1;
        }
        i = next < n ? text.find(u'\n', next) : std::u16string_view::npos;
    }
    take(text.substr(pos));
    return out;
}

std::vector<std::u16string> paragraphs(std::u16string_view text) {
    std::vector<std::u16string> out;
    for (std::u16string_view p : paragraphViews(text)) out.emplace_back(p);
    return out;
}

SentenceSplitter::SentenceSplitter() {
    for (const auto& a : abbreviations()) abbreviations_.push_back(toU16(a));
}

bool SentenceSplitter::isAbbreviation(std::u16string_view chunk) const {
    const std::optional<Span> group = lastWordGroup(chunk);
    if (!group) return false;
    // Lower-casing never maps a code point to fewer code points, and the
    // longest abbreviation has six: a longer word (before its final full
    // stops) cannot be one, however long the word is.
    std::size_t end = group->end;
    while (end > group->start && chunk[end - 1] == u'.') --end;
    if (end - group->start > 12) return false;
    std::u16string word = lowercase(chunk.substr(group->start, group->end - group->start));
    while (!word.empty() && word.back() == u'.') word.pop_back();
    return std::find(abbreviations_.begin(), abbreviations_.end(), word) != abbreviations_.end();
}

// The split is defined on the paragraph with each whitespace run collapsed to
// one space, but nothing it looks at depends on how long a run is or which
// whitespace it holds: a sentence end needs some whitespace after its marks
// (or only whitespace up to the end), the abbreviation word holds none, and
// stripping removes whole runs. So the split of the paragraph as it stands
// cuts at the same places, and each piece, collapsed, is the piece of the
// collapsed paragraph.
std::vector<std::u16string_view> SentenceSplitter::pieces(std::u16string_view paragraph) {
    const std::u16string_view flat = strip16(paragraph);
    std::vector<std::u16string_view> pieces;
    auto keep = [&](std::u16string_view piece) {
        if (hasWordCharacter(piece)) pieces.push_back(piece);
    };
    std::size_t start = 0;
    for (const Span& m : sentenceEndMatches(flat)) {
        const std::u16string_view chunk = flat.substr(start, m.end - start);
        if (isAbbreviation(chunk)) continue;
        keep(strip16(chunk));
        start = m.end;
    }
    const std::u16string_view rest = strip16(flat.substr(start));
    if (!rest.empty()) keep(rest);
    return pieces;
}

std::vector<std::u16string> SentenceSplitter::split(std::u16string_view paragraph) {
    std::vector<std::u16string> out;
    for (std::u16string_view piece : pieces(paragraph)) out.push_back(collapseWhitespace(piece));
    return out;
}

std::vector<std::u16string> sentences(std::u16string_view paragraph) {
    SentenceSplitter splitter;
    return splitter.split(paragraph);
}

}  // namespace StyleUnits

std::vector<std::string> paragraphs(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& p : StyleUnits::paragraphs(Common::toUtf16(text))) out.push_back(Common::fromUtf16(p));
    return out;
}

std::vector<std::string> sentences(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& s : StyleUnits::sentences(Common::toUtf16(text))) out.push_back(Common::fromUtf16(s));
    return out;
}

std::int64_t wordCount(std::string_view text) { return countWordRuns(Common::toUtf16(text)); }

// ---- numbers ---------------------------------------------------------------------------

double roundedTo(double value, int digits) {
    if (!std::isfinite(value)) return value;
    const std::string text = Common::pyFormatFixed(value, digits);
    double out = value;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

double perThousand(std::int64_t count, std::int64_t words) {
    if (words == 0) return 0;
    const double quotient = static_cast<double>(count * 1000) / static_cast<double>(words);
    return roundedTo(quotient, 1);
}

double populationStdev(const std::vector<std::int64_t>& values) {
    const std::int64_t n = static_cast<std::int64_t>(values.size());
    if (n == 0) return 0;
    double s = 0, q = 0;
    for (std::int64_t v : values) {
        const double d = static_cast<double>(v);
        s += d;
        q += d * d;
    }
    const double nd = static_cast<double>(n);
    const double variance = (q * nd - s * s) / static_cast<double>(n * n);
    if (variance <= 0) return 0;
    return std::sqrt(variance);
}

}  // namespace ParvelleEngine
