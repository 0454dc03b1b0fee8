#include "VoiceEngine/StyleStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "StatsText.h"
#include "common/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine {

namespace detail {

const Regex& thinkRe() {
    static const Regex re("<think>[\\s\\S]*?</think>", true);
    return re;
}
const Regex& imageRe() {
    static const Regex re("\\[Image[^\\]]*\\]" + wsClass() + "*");
    return re;
}
const Regex& sentenceSplitRe() {
    static const Regex re("(?<=[.!?])" + wsClass() + "+|\\n+");
    return re;
}
const Regex& wordRe() {
    static const Regex re("[A-Za-z][A-Za-z'\\u2019]*");
    return re;
}
const Regex& contractionRe() {
    static const Regex re("['\\u2019](t|s|re|ve|ll|d|m)\\z", true);
    return re;
}

bool isSpaceUnitBeyondAscii(char16_t u) { return Common::Py::isSpace(static_cast<char32_t>(u)); }

// The word and sentence-break patterns run over the whole corpus, so they are
// scanned by hand here; the scans find exactly the matches of wordRe() and
// sentenceSplitRe() (a differential test holds them to the ICU patterns).
namespace {
bool isAsciiLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }
bool isSentenceEnd(char16_t u) { return u == u'.' || u == u'!' || u == u'?'; }
// Whether `u` is the lower-case ASCII letter `lower` or its upper case.
bool isLetterAnyCase(char16_t u, char16_t lower) { return u == lower || u == lower - 32; }
}  // namespace

std::vector<Span> scanWordSpans(std::u16string_view text) {
    std::vector<Span> out;
    out.reserve(text.size() / 6 + 1);
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (!isAsciiLetter(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && (isAsciiLetter(text[j]) || text[j] == u'\'' || text[j] == u'\u2019')) ++j;
        out.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j)});
        i = j;
    }
    return out;
}

std::vector<Span> scanSentenceBreaks(std::u16string_view text) {
    std::vector<Span> out;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Most units are neither a line feed nor whitespace after ".", "!"
        // or "?": pass over printable ASCII other than those three quickly.
        const char16_t u = text[i];
        if (u > 0x20 && u < 0x7F && u != u'.' && u != u'!' && u != u'?') {
            ++i;
            continue;
        }
        std::size_t j = i;
        if (i > 0 && isSentenceEnd(text[i - 1]) && isSpaceUnit(text[i])) {
            while (j < n && isSpaceUnit(text[j])) ++j;
        } else if (text[i] == u'\n') {
            while (j < n && text[j] == u'\n') ++j;
        } else {
            ++i;
            continue;
        }
        out.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j)});
        i = j;
    }
    return out;
}

std::u16string_view strip16(std::u16string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && isSpaceUnit(s[a])) ++a;
    while (b > a && isSpaceUnit(s[b - 1])) --b;
    return s.substr(a, b - a);
}

namespace {

// Whether "<think>" (with `close`, "</think>") begins at i, in any case.
bool thinkTagAt(std::u16string_view text, std::size_t i, bool close) {
    static constexpr char16_t name[] = u"think";
    std::size_t at = i;
    if (at >= text.size() || text[at++] != u'<') return false;
    if (close && (at >= text.size() || text[at++] != u'/')) return false;
    // Under case folding "k" also matches KELVIN SIGN.
    for (std::size_t k = 0; k < 5; ++k, ++at)
        if (at >= text.size() || !(isLetterAnyCase(text[at], name[k]) || (name[k] == u'k' && text[at] == u'\u212A')))
            return false;
    return at < text.size() && text[at] == u'>';
}

// The first "<think>" (or "</think>") at or after i, or npos.
std::size_t findThinkTag(std::u16string_view text, std::size_t i, bool close) {
    for (i = text.find(u'<', i); i != std::u16string_view::npos; i = text.find(u'<', i + 1))
        if (thinkTagAt(text, i, close)) return i;
    return std::u16string_view::npos;
}

bool removeSpans(std::u16string_view text, const std::vector<Span>& spans, std::u16string& out) {
    if (spans.empty()) return false;
    out.clear();
    std::size_t from = 0;
    for (const Span& s : spans) {
        out.append(text.substr(from, static_cast<std::size_t>(s.start) - from));
        from = static_cast<std::size_t>(s.end);
    }
    out.append(text.substr(from));
    return true;
}

}  // namespace

// A block runs from an opening tag to the nearest closing tag after it. Once an
// opening tag has no closing tag after it, no later one has: the scan ends.
std::vector<Span> scanThinkBlocks(std::u16string_view text) {
    std::vector<Span> out;
    std::size_t i = 0;
    for (;;) {
        const std::size_t open = findThinkTag(text, i, false);
        if (open == std::u16string_view::npos) break;
        const std::size_t close = findThinkTag(text, open + 7, true);
        if (close == std::u16string_view::npos) break;
        i = close + 8;
        out.push_back({static_cast<int32_t>(open), static_cast<int32_t>(i)});
    }
    return out;
}

// A tag runs from "[Image" to the first "]" after it, with the whitespace that
// follows; once a "[Image" has no "]" after it, no later one has.
std::vector<Span> scanImageTags(std::u16string_view text) {
    std::vector<Span> out;
    std::size_t i = 0;
    for (;;) {
        const std::size_t open = text.find(u"[Image", i);
        if (open == std::u16string_view::npos) break;
        std::size_t end = text.find(u']', open + 6);
        if (end == std::u16string_view::npos) break;
        ++end;
        while (end < text.size() && isSpaceUnit(text[end])) ++end;
        out.push_back({static_cast<int32_t>(open), static_cast<int32_t>(end)});
        i = end;
    }
    return out;
}

bool removeThinkBlocks(std::u16string_view text, std::u16string& out) {
    return removeSpans(text, scanThinkBlocks(text), out);
}

bool removeImageTags(std::u16string_view text, std::u16string& out) {
    return removeSpans(text, scanImageTags(text), out);
}

std::u16string normalise16(std::u16string_view text) {
    // Large texts are copied only where a pattern matched.
    // A reasoning block needs a "<" and an image placeholder needs "[Image";
    // texts without them (nearly all) skip the scans.
    std::u16string a, b;
    std::u16string_view t = text;
    if (t.find(u'<') != std::u16string_view::npos && removeThinkBlocks(t, a)) t = a;
    if (t.find(u"[Image") != std::u16string_view::npos && removeImageTags(t, b)) t = b;
    return std::u16string(strip16(t));
}

std::u16string normalise16(std::u16string&& text) {
    if (text.find(u'<') == std::u16string::npos && text.find(u"[Image") == std::u16string::npos) {
        // Nothing to remove: trim in place instead of copying a large text.
        const auto kept = strip16(text);
        const auto from = static_cast<std::size_t>(kept.data() - text.data());
        const std::size_t size = kept.size();
        text.erase(from + size);
        text.erase(0, from);
        return std::move(text);
    }
    return normalise16(std::u16string_view(text));
}


namespace {
// The first position at or after i of ".", "!", "?" or a line feed, or n:
// every sentence break lies at one of them or right after one.
std::size_t nextBreakMark(std::u16string_view text, std::size_t i) {
    i = skipQuietBlocks(text, i, [](Units v) {
        return (v == lane(u'.')) | (v == lane(u'!')) | (v == lane(u'?')) | (v == lane(u'\n'));
    });
    const std::size_t n = text.size();
    for (; i < n; ++i) {
        const char16_t u = text[i];
        if (u == u'.' || u == u'!' || u == u'?' || u == u'\n') return i;
    }
    return n;
}
}  // namespace

std::vector<std::u16string_view> sentences16(std::u16string_view text) {
    // The breaks of scanSentenceBreaks, found from the marks they follow,
    // cutting the pieces as it goes.
    std::vector<std::u16string_view> out;
    out.reserve(text.size() / 16 + 1);
    std::size_t pos = 0;
    auto piece = [&](std::size_t from, std::size_t to) {
        const auto s = strip16(text.substr(from, to - from));
        if (!s.empty()) out.push_back(s);
    };
    const std::size_t n = text.size();
    std::size_t i = 0;
    while ((i = nextBreakMark(text, i)) < n) {
        std::size_t at = i;
        if (text[i] != u'\n') {
            // Whitespace right after ".", "!" or "?" is a break.
            if (i + 1 >= n || !isSpaceUnit(text[i + 1])) {
                ++i;
                continue;
            }
            at = i + 1;
        }
        std::size_t j = at;
        if (at > 0 && isSentenceEnd(text[at - 1])) {
            while (j < n && isSpaceUnit(text[j])) ++j;  // the whole whitespace run
        } else {
            while (j < n && text[j] == u'\n') ++j;  // a run of line feeds
        }
        piece(pos, at);
        pos = i = j;
    }
    piece(pos, n);
    return out;
}

std::vector<Span> wordSpans(std::u16string_view text) { return scanWordSpans(text); }

std::size_t countDigitRuns(std::u16string_view text) { return countMarks(text).digitRuns; }

namespace {
// The voice engine's whitespace list (kWsList), unit by unit.
bool isListedSpace(char16_t u) {
    if (u <= 0x20) return u == 0x20 || (u >= 0x09 && u <= 0x0D) || (u >= 0x1C && u <= 0x1F);
    if (u < 0x85) return false;
    return u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 ||
           u == 0x202F || u == 0x205F || u == 0x3000;
}
// Length of a link prefix at text[i], or 0. Under case folding "s" also
// matches U+017F; no other text unit folds to a letter of the prefixes.
std::size_t linkPrefixAt(std::u16string_view text, std::size_t i) {
    const std::size_t n = text.size();
    if (i + 4 <= n && isLetterAnyCase(text[i], u'h') && isLetterAnyCase(text[i + 1], u't') &&
        isLetterAnyCase(text[i + 2], u't') && isLetterAnyCase(text[i + 3], u'p')) {
        std::size_t k = i + 4;
        if (k < n && (isLetterAnyCase(text[k], u's') || text[k] == u'\u017F') && text.substr(k + 1, 3) == u"://")
            return k + 4 - i;
        if (text.substr(k, 3) == u"://") return k + 3 - i;
        return 0;
    }
    if (i + 4 <= n && isLetterAnyCase(text[i], u'w') && isLetterAnyCase(text[i + 1], u'w') &&
        isLetterAnyCase(text[i + 2], u'w') && text[i + 3] == u'.')
        return 4;
    return 0;
}
}  // namespace

std::vector<Span> scanLinks(std::u16string_view text) {
    std::vector<Span> out;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const char16_t u = text[i];
        if (u != u'h' && u != u'H' && u != u'w' && u != u'W') {
            ++i;
            if ((i & 7) == 0)  // a link begins with one of these four letters
                i = skipQuietBlocks(text, i, [](Units v) {
                    return (v == lane(u'h')) | (v == lane(u'H')) | (v == lane(u'w')) | (v == lane(u'W'));
                });
            continue;
        }
        const std::size_t p = linkPrefixAt(text, i);
        if (p == 0 || i + p >= n || isListedSpace(text[i + p])) {
            ++i;
            continue;
        }
        std::size_t j = i + p;
        while (j < n && !isListedSpace(text[j])) ++j;
        out.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j)});
        i = j;
    }
    return out;
}

void words16Into(std::u16string_view text, std::vector<std::u16string_view>& out) {
    out.clear();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {  // the scan of scanWordSpans
        if (!isAsciiLetter(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && (isAsciiLetter(text[j]) || text[j] == u'\'' || text[j] == u'\u2019')) ++j;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
}

std::vector<std::u16string_view> words16(std::u16string_view text) {
    std::vector<std::u16string_view> out;
    out.reserve(text.size() / 5 + 1);
    words16Into(text, out);
    return out;
}

std::size_t countWhitespacePieces(std::u16string_view s) {
    std::size_t n = 0;
    bool in = false;
    for (char16_t u : s) {
        if (isSpaceUnit(u)) {
            in = false;
        } else if (!in) {
            in = true;
            ++n;
        }
    }
    return n;
}

char32_t firstScalar(std::u16string_view s) {
    if (s.empty()) return 0;
    const char16_t a = s[0];
    if (U16_IS_LEAD(a) && s.size() > 1 && U16_IS_TRAIL(s[1])) return U16_GET_SUPPLEMENTARY(a, s[1]);
    if (U16_IS_SURROGATE(a)) return 0xFFFD;
    return a;
}

std::size_t scalarCount(std::u16string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (U16_IS_LEAD(s[i]) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) ++i;
        ++n;
    }
    return n;
}

bool isLetterCategory(char32_t cp) {
    const auto t = u_charType(static_cast<UChar32>(cp));
    return t == U_UPPERCASE_LETTER || t == U_LOWERCASE_LETTER || t == U_TITLECASE_LETTER ||
           t == U_MODIFIER_LETTER || t == U_OTHER_LETTER;
}

bool isNumberCategory(char32_t cp) {
    const auto t = u_charType(static_cast<UChar32>(cp));
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

namespace {
template <bool Lower>
std::u16string mapCase(std::u16string_view s) {
    bool ascii = true;
    for (char16_t u : s)
        if (u >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::u16string out(s);
        for (auto& u : out) {
            if (Lower && u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
            if (!Lower && u >= u'a' && u <= u'z') u = static_cast<char16_t>(u - 32);
        }
        return out;
    }
    icu::UnicodeString x(s.data(), static_cast<int32_t>(s.size()));
    if (Lower)
        x.toLower(icu::Locale::getRoot());
    else
        x.toUpper(icu::Locale::getRoot());
    return std::u16string(x.getBuffer(), static_cast<std::size_t>(x.length()));
}
}  // namespace

std::u16string lower16(std::u16string_view s) { return mapCase<true>(s); }
std::u16string upper16(std::u16string_view s) { return mapCase<false>(s); }
std::string lowerUtf8(std::string_view s) { return u8(lower16(u16(s))); }
std::string upperUtf8(std::string_view s) { return u8(upper16(u16(s))); }

std::u16string u16(std::string_view utf8) {
    std::u16string out;
    appendUtf16(out, utf8);
    return out;
}

std::size_t decodeUtf16(std::string_view utf8, char16_t* out) {
    // Well-formed UTF-8 (nearly every message) is decoded here in one pass,
    // plain ASCII eight bytes at a time; on the first ill-formed byte the
    // whole text goes through the shared decoder instead, which reads such
    // bytes as U+FFFD.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    char16_t* o = out;
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p + i, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                for (std::size_t k = 0; k < 8; ++k) o[k] = p[i + k];
                o += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        bool ok = len != 0 && i + len <= n && p[i + 1] >= lo && p[i + 1] <= hi;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if (k > 1 && (p[i + k] < 0x80 || p[i + k] > 0xBF)) ok = false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok) {
            // Never longer than the bytes: each ill-formed byte is one U+FFFD.
            const std::u16string all = Common::toUtf16(utf8);
            std::copy(all.begin(), all.end(), out);
            return all.size();
        }
        if (cp < 0x10000) {
            *o++ = static_cast<char16_t>(cp);
        } else {
            *o++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        i += len;
    }
    return static_cast<std::size_t>(o - out);
}

void appendUtf16(std::u16string& out, std::string_view utf8) {
    const std::size_t start = out.size();
    out.resize(start + utf8.size());
    out.resize(start + decodeUtf16(utf8, out.data() + start));
}
std::string u8(std::u16string_view utf16) { return Common::fromUtf16(utf16); }

}  // namespace detail

using namespace detail;

const std::vector<std::string>& VoiceStyleVector::keys() {
    static const std::vector<std::string> k = {
        "n_words",          "n_sentences",          "mean_sentence_len",        "sd_sentence_len",
        "median_sentence_len", "lower_start_share", "dropped_apostrophe_rate", "contraction_rate",
        "contraction_rate_straight", "contraction_rate_curly", "avg_word_len", "question_rate",
        "exclam_rate",      "comma_rate",           "dash_connector_rate",      "em_dash_count",
        "arrow_count",
    };
    return k;
}

std::optional<double> VoiceStyleVector::operator[](std::string_view key) const {
    const double values[] = {
        static_cast<double>(nWords), static_cast<double>(nSentences), meanSentenceLen, sdSentenceLen,
        medianSentenceLen, lowerStartShare, droppedApostropheRate, contractionRate, contractionRateStraight,
        contractionRateCurly, avgWordLen, questionRate, exclamRate, commaRate, dashConnectorRate,
        static_cast<double>(emDashCount), static_cast<double>(arrowCount),
    };
    const auto& k = keys();
    for (std::size_t i = 0; i < k.size(); ++i)
        if (k[i] == key) return values[i];
    return std::nullopt;
}

namespace VoiceStats {

const std::unordered_set<std::string>& droppedApostrophe() {
    static const std::unordered_set<std::string> set = {
        "dont",  "cant",   "wont",    "im",       "ive",     "id",    "ill",   "lets",  "thats",
        "whats", "youre",  "didnt",   "doesnt",   "isnt",    "hes",   "shes",  "theyre", "hasnt",
        "havent", "couldnt", "shouldnt", "wouldnt", "aint", "wasnt", "werent", "theres", "heres",
        "wheres", "arent", "youve", "weve", "theyve", "youll",
    };
    return set;
}

const icu::RegexPattern& thinkRegex() { return thinkRe().pattern(); }
const icu::RegexPattern& imageRegex() { return imageRe().pattern(); }
const icu::RegexPattern& sentenceSplitRegex() { return sentenceSplitRe().pattern(); }
const icu::RegexPattern& wordRegex() { return wordRe().pattern(); }
const icu::RegexPattern& contractionRegex() { return contractionRe().pattern(); }

std::string normalise(const std::string& text) { return u8(normalise16(u16(text))); }

std::vector<std::string> sentences(const std::string& text) {
    const std::u16string t = u16(text);
    std::vector<std::string> out;
    for (auto s : sentences16(t)) out.push_back(u8(s));
    return out;
}

std::vector<std::string> words(const std::string& text) {
    const std::u16string t = u16(text);
    std::vector<std::string> out;
    for (auto w : words16(t)) out.push_back(u8(w));
    return out;
}

double sampleStdev(const std::vector<double>& values) {
    const std::size_t n = values.size();
    if (n < 2) return 0;  // undefined for fewer than two values; never NaN
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / static_cast<double>(n);
    double sq = 0;
    for (double v : values) sq += (v - mean) * (v - mean);
    return std::sqrt(sq / static_cast<double>(n - 1));
}

double median(std::vector<double> values) {
    const std::size_t n = values.size();
    if (n == 0) return 0;
    // The elements a full sort would put at n / 2 (and n / 2 - 1).
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(values.begin(), mid, values.end());
    if (n % 2 == 1) return *mid;
    return (*std::max_element(values.begin(), mid) + *mid) * 0.5;
}

}  // namespace VoiceStats

namespace detail {

namespace {
// A lower-cased ASCII word of up to eight units packed into an integer; 0
// for any other word.
std::uint64_t packLower(std::u16string_view w) {
    if (w.empty() || w.size() > 8) return 0;
    std::uint64_t key = 0;
    for (char16_t u : w) {
        if (u >= 0x80) return 0;
        const auto c = static_cast<std::uint64_t>(u >= u'A' && u <= u'Z' ? u + 32 : u);
        key = key << 8 | c;
    }
    return key;
}
}  // namespace

bool isDroppedApostropheWord(std::u16string_view w) {
    // The set holds plain ASCII words of at most eight letters, packed once.
    static const std::vector<std::uint64_t> keys = [] {
        std::vector<std::uint64_t> k;
        for (const auto& word : VoiceStats::droppedApostrophe()) k.push_back(packLower(u16(word)));
        std::sort(k.begin(), k.end());
        return k;
    }();
    const std::uint64_t key = packLower(w);
    return key != 0 && std::binary_search(keys.begin(), keys.end(), key);
}

bool isContractionWord(std::u16string_view w) {
    // An apostrophe, then t, s, d or m, or re, ve or ll, at the end, in any
    // case; a word of the word pattern holds nothing that folds to these
    // letters but the letters themselves.
    auto apostrophe = [](char16_t u) { return u == u'\'' || u == u'\u2019'; };
    auto lower = [](char16_t u) { return static_cast<char16_t>(u >= u'A' && u <= u'Z' ? u + 32 : u); };
    const std::size_t n = w.size();
    if (n >= 2 && apostrophe(w[n - 2])) {
        const char16_t a = lower(w[n - 1]);
        if (a == u't' || a == u's' || a == u'd' || a == u'm') return true;
    }
    if (n >= 3 && apostrophe(w[n - 3])) {
        const char16_t a = lower(w[n - 2]), b = lower(w[n - 1]);
        if ((a == u'r' && b == u'e') || (a == u'v' && b == u'e') || (a == u'l' && b == u'l')) return true;
    }
    return false;
}

void WordMeasures::add(std::u16string_view w, std::size_t times) {
    words += times;
    scalars += w.size() * times;  // words hold BMP characters only
    if (isDroppedApostropheWord(w)) dropped += times;
    if (isContractionWord(w)) {
        contractions += times;
        if (w.find(u'\'') != std::u16string_view::npos) straight += times;
        if (w.find(u'\u2019') != std::u16string_view::npos) curly += times;
    }
}

MarkCounts countMarks(std::u16string_view t) {
    MarkCounts c;
    const std::size_t n = t.size();
    std::size_t dashFree = 0;  // where the next " - " may begin
    bool inDigits = false;
    for (std::size_t i = 0; i < n;) {
        if ((i & 7) == 0 && i > 0) {
            // Blocks without a digit, a counted mark or a unit from U+0660
            // on leave every count as it is and end any digit run.
            const std::size_t next = skipQuietBlocks(t, i, [](Units v) {
                return ((v >= lane(u'0')) & (v <= lane(u'9'))) | (v == lane(u',')) | (v == lane(u'(')) |
                       (v == lane(u';')) | (v == lane(u'-')) | (v >= 0x660);
            });
            if (next != i) {
                inDigits = false;
                i = next;
                if (i >= n) break;
            }
        }
        const char16_t u = t[i];
        if (u >= 0x660) {  // no decimal digit below U+0660 but 0 to 9
            UChar32 cp = u;
            std::size_t len = 1;
            if (U16_IS_LEAD(u) && i + 1 < n && U16_IS_TRAIL(t[i + 1])) {
                cp = U16_GET_SUPPLEMENTARY(u, t[i + 1]);
                len = 2;
            }
            const bool digit = u_charType(cp) == U_DECIMAL_DIGIT_NUMBER;
            c.digitRuns += digit && !inDigits;
            inDigits = digit;
            if (u == u'\u2014') ++c.emDashes;
            i += len;
            continue;
        }
        const bool digit = u >= u'0' && u <= u'9';
        c.digitRuns += digit && !inDigits;
        inDigits = digit;
        switch (u) {
        case u',': ++c.commas; break;
        case u'(': ++c.parens; break;
        case u';': ++c.semicolons; break;
        case u'-':
            if (i + 1 < n && t[i + 1] == u'>') ++c.arrows;
            if (i >= 1 && i + 1 < n && t[i - 1] == u' ' && t[i + 1] == u' ' && i - 1 >= dashFree) {
                ++c.dashConnectors;
                dashFree = i + 2;
            }
            break;
        default: break;
        }
        ++i;
    }
    return c;
}

}  // namespace detail

namespace VoiceStats {

}  // namespace VoiceStats

namespace detail {

VoiceStyleVector styleOf(const std::vector<std::u16string_view>& S, const WordMeasures& words,
                         const MarkCounts& marks) {
    using namespace VoiceStats;
    VoiceStyleVector v;

    // One pass over each sentence: its length in pieces, its question and
    // exclamation marks, and its first scalar.
    std::vector<double> L;
    L.reserve(S.size());
    std::size_t letterStarts = 0, lowerStarts = 0, questions = 0, exclaims = 0;
    for (auto s : S) {
        std::size_t pieces = 0;
        bool in = false, question = false, exclaim = false;
        for (char16_t u : s) {
            if (isSpaceUnit(u)) {
                in = false;
                continue;
            }
            if (!in) {
                in = true;
                ++pieces;
            }
            question = question || u == u'?';
            exclaim = exclaim || u == u'!';
        }
        L.push_back(static_cast<double>(pieces));
        questions += question;
        exclaims += exclaim;
        const char32_t c = firstScalar(s);
        if (c < 0x80) {
            if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) {
                ++letterStarts;
                if (c >= U'a') ++lowerStarts;
            }
        } else if (isLetterCategory(c)) {
            ++letterStarts;
            if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE)) ++lowerStarts;
        }
    }

    v.nWords = static_cast<std::int64_t>(words.words);
    v.nSentences = static_cast<std::int64_t>(S.size());
    if (!S.empty()) {
        double sum = 0;
        for (double x : L) sum += x;
        v.meanSentenceLen = sum / static_cast<double>(S.size());
        v.sdSentenceLen = S.size() >= 2 ? sampleStdev(L) : 0;
        v.medianSentenceLen = median(std::move(L));
        if (letterStarts > 0) v.lowerStartShare = static_cast<double>(lowerStarts) / static_cast<double>(letterStarts);
        v.questionRate = static_cast<double>(questions) / static_cast<double>(S.size());
        v.exclamRate = static_cast<double>(exclaims) / static_cast<double>(S.size());
    }

    if (words.words > 0) {
        const double n = static_cast<double>(words.words);
        v.droppedApostropheRate = static_cast<double>(words.dropped) / n * 1000;
        v.contractionRate = static_cast<double>(words.contractions) / n * 1000;
        v.contractionRateStraight = static_cast<double>(words.straight) / n * 1000;
        v.contractionRateCurly = static_cast<double>(words.curly) / n * 1000;
        v.avgWordLen = static_cast<double>(words.scalars) / n;
        v.commaRate = static_cast<double>(marks.commas) / n * 100;
        v.dashConnectorRate = static_cast<double>(marks.dashConnectors) / n * 100;
    }
    v.emDashCount = static_cast<std::int64_t>(marks.emDashes);
    v.arrowCount = static_cast<std::int64_t>(marks.arrows);
    return v;
}

}  // namespace detail

namespace VoiceStats {

VoiceStyleVector styleVector(const std::string& text) {
    const std::u16string t = normalise16(u16(text));
    WordMeasures words;
    for (auto w : words16(t)) words.add(w);
    return styleOf(sentences16(t), words, countMarks(t));
}

}  // namespace VoiceStats

}  // namespace VoiceEngine
