/*
 * Checks a model's rewrite of a draft for kept facts, kept protected spans, a word-count ratio
 * inside a band, text that cleaning leaves unchanged, and a block skeleton equal to the draft's.
 * It also picks the best of several candidates. check fills a VoiceCheck, misses() turns its
 * failures into one count, and pickBest ranks candidates by that count. cleanReply trims raw model
 * output before any check: it drops think blocks, a short preface line and wrapping quotes. Word
 * comparisons run on body text, after think blocks and image tags are removed.
 */
#include "VoiceEngine/RewriteChecks.h"

#include <cmath>

#include "StatsText.h"
#include "VoiceEngine/DraftFacts.h"
#include "VoiceEngine/DraftStructure.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"
#include "engine/Clean.h"

namespace VoiceEngine {

using namespace detail;

// Counts one miss per missing fact and per missing span, plus one for each failed length, clean or
// structure test.
std::int64_t VoiceCheck::misses() const {
    return static_cast<std::int64_t>(factsMissing.size() + spansMissing.size()) + (lengthOK ? 0 : 1) +
           (cleanOK ? 0 : 1) + (structureOK ? 0 : 1);
}

namespace VoiceVerify {

namespace {

const Regex& leadingThinkRe() {
    // Matches optional leading wsClass() characters, "<think>", and then lazily everything up to
    // the first blank line or the end of the text. This cuts a think block that was never closed.
    static const Regex re("\\A" + wsClass() + "*<think>[\\s\\S]*?(?=\\n\\n|\\z)");
    return re;
}

// When a remover returns true, its output in b replaces a. Swapping avoids a copy.
std::u16string body16(std::u16string_view text) {
    std::u16string a(text), b;
    if (removeThinkBlocks(a, b)) a.swap(b);
    if (removeImageTags(a, b)) a.swap(b);
    return std::u16string(strip16(a));
}

std::vector<std::string> wordsOf(std::u16string_view text) {
    std::vector<std::string> out;
    for (auto w : words16(text)) out.push_back(u8(w));
    return out;
}

// Caller-supplied alternatives override VoiceFacts::alternatives. A fact is kept if any
// alternative's normalized form occurs in the rewrite, and an empty form counts as kept.
bool keptIn(const std::string& normRewrite, const std::string& fact, const Alternatives& alternatives) {
    const auto alts = alternatives ? alternatives(fact) : VoiceFacts::alternatives(fact);
    for (const auto& alt : alts) {
        const std::string form = VoiceFacts::norm(alt);
        if (form.empty() || Py::count(normRewrite, form) >= 1) return true;
    }
    return false;
}

}  // namespace

const std::vector<std::string>& prefaces() {
    static const std::vector<std::string> p = {"here is", "here's", "here are", "rewritten", "sure,", "okay,", "certainly"};
    return p;
}

const std::vector<std::pair<std::string, std::string>>& quotePairs() {
    static const std::vector<std::pair<std::string, std::string>> q = {
        {"\"", "\""}, {"'", "'"}, {"\u201C", "\u201D"}, {"\u2018", "\u2019"}};
    return q;
}

const icu::RegexPattern& leadingThinkRegex() { return leadingThinkRe().pattern(); }

std::vector<std::string> words(const std::string& text) { return wordsOf(u16(text)); }
std::vector<std::string> bodyWords(const std::string& text) { return wordsOf(body16(u16(text))); }

// Tests for a contiguous run. For example, ["a","b"] is found in ["x","a","b"] at index 1. An
// empty needle is always found.
bool contains(const std::vector<std::string>& haystack, const std::vector<std::string>& needle) {
    if (needle.empty()) return true;
    if (needle.size() > haystack.size()) return false;
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i)
        if (std::equal(needle.begin(), needle.end(), haystack.begin() + static_cast<std::ptrdiff_t>(i))) return true;
    return false;
}

bool spanKept(const std::string& rewrite, const std::string& span) { return contains(bodyWords(rewrite), words(span)); }

bool factKept(const std::string& rewrite, const std::string& fact, const Alternatives& alternatives) {
    return keptIn(VoiceFacts::norm(rewrite), fact, alternatives);
}

ParvelleEngine::CleanOptions maxTextClean() {
    ParvelleEngine::CleanOptions options;
    options.spaces = true;
    options.punct = true;
    return options;
}

bool cleanOK(const std::string& text) { return ParvelleEngine::cleanText(text, maxTextClean()) == text; }

VoiceCheck check(const std::string& draft, const std::string& rewrite, const std::vector<std::string>& facts,
                 const std::vector<std::string>& spans, std::optional<Band> band, const Alternatives& alternatives) {
    // Without a band, the lengthBand default is used.
    const Band b = band.value_or(lengthBand);
    VoiceCheck c;
    const std::string normRewrite = VoiceFacts::norm(rewrite);
    for (const auto& fact : facts) {
        if (keptIn(normRewrite, fact, alternatives))
            ++c.factsKept;
        else
            c.factsMissing.push_back(fact);
    }
    c.factsTotal = static_cast<std::int64_t>(facts.size());

    const std::u16string body = body16(u16(rewrite));
    const auto rewriteWords = wordsOf(body);
    std::vector<std::string> keptSpans;
    for (const auto& span : spans)
        if (contains(rewriteWords, words(span))) keptSpans.push_back(span);
    c.spansKept = static_cast<std::int64_t>(keptSpans.size());
    // Membership is checked by value, so a repeated span string is either all kept or all missing.
    for (const auto& span : spans)
        if (std::find(keptSpans.begin(), keptSpans.end(), span) == keptSpans.end()) c.spansMissing.push_back(span);
    c.spansTotal = static_cast<std::int64_t>(spans.size());

    c.draftWords = static_cast<std::int64_t>(wordSpans(u16(draft)).size());
    c.nWords = static_cast<std::int64_t>(rewriteWords.size());
    // A draft with zero words gives a ratio of 0.0, which passes only if the band's low end is 0
    // or below.
    c.lengthRatio = c.draftWords > 0 ? static_cast<double>(c.nWords) / static_cast<double>(c.draftWords) : 0.0;
    // Both ends of the band are inclusive.
    c.lengthOK = b.low <= c.lengthRatio && c.lengthRatio <= b.high;
    // The text is clean when cleaning with the spaces and punct options changes nothing.
    c.cleanOK = cleanOK(rewrite);
    c.structureDraft = VoiceStructure::skeleton(draft);
    c.structureRewrite = VoiceStructure::skeleton(rewrite);
    c.structureOK = c.structureDraft == c.structureRewrite;
    c.ok = c.factsMissing.empty() && c.spansMissing.empty() && c.lengthOK && c.cleanOK && c.structureOK;
    return c;
}

std::optional<VoiceBest> pickBest(const std::string& draft, const std::vector<std::string>& candidates,
                                  const std::vector<std::string>& facts, const std::vector<std::string>& spans,
                                  std::optional<Band> band, const Alternatives& alternatives) {
    // There is nothing to rank, so the result is empty.
    if (candidates.empty()) return std::nullopt;
    struct Keyed {
        std::int64_t misses;
        double distance;
        std::size_t index;
        VoiceCheck check;
    };
    std::vector<Keyed> keyed;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        VoiceCheck c = check(draft, candidates[i], facts, spans, band, alternatives);
        keyed.push_back({c.misses(), std::fabs(c.lengthRatio - 1), i, std::move(c)});
    }
    // Ranks by fewest misses, then by the ratio closest to 1, then by the earliest index. For
    // example, ratios of 0.9 and 1.2 with equal misses give distances 0.1 and 0.2, so the first
    // candidate wins.
    keyed = stableSorted(std::move(keyed), [](const Keyed& a, const Keyed& b) {
        if (a.misses != b.misses) return a.misses < b.misses;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.index < b.index;
    });
    const Keyed& best = keyed.front();
    return VoiceBest{static_cast<std::int64_t>(best.index), candidates[best.index], best.check};
}

std::string cleanReply(const std::string& reply) {
    std::u16string t = u16(reply), withoutThink;
    if (removeThinkBlocks(t, withoutThink)) t.swap(withoutThink);
    // Closed think blocks are removed first. The regex then cuts an unclosed one at the start.
    if (auto m = matchAt(leadingThinkRe(), t, 0)) t.erase(0, static_cast<std::size_t>(m->whole.end));
    std::string text = Py::strip(u8(t));

    const auto lines = Py::split(text, "\n");
    // A preface is dropped only when there are at least three lines, the second is blank, and the
    // lower-cased first line starts with a preface word and has fewer than 120 code points. For
    // example, "Here is the rewrite:\n\nText" becomes "Text".
    if (lines.size() >= 3 && Py::strip(lines[1]).empty()) {
        const std::string first = lowerUtf8(Py::strip(lines[0]));
        bool preface = false;
        for (const auto& p : prefaces())
            if (Py::hasPrefix(first, p)) preface = true;
        if (preface && Common::codePointCount(first) < 120) {
            std::string rest;
            for (std::size_t i = 2; i < lines.size(); ++i) rest += (i > 2 ? "\n" : "") + lines[i];
            text = Py::strip(rest);
        }
    }

    const std::int64_t length = static_cast<std::int64_t>(Common::codePointCount(text));
    // Pairs are tried in order, and the first one that wraps the text and does not appear inside
    // it wins. For example, "\"Hi\"" gives "Hi", but "\"a\" and \"b\"" is kept as it is.
    for (const auto& [open, close] : quotePairs()) {
        if (length < 2) continue;
        if (!Py::hasPrefix(text, open) || !Py::hasSuffix(text, close)) continue;
        const auto openLen = static_cast<std::int64_t>(Common::codePointCount(open));
        const auto closeLen = static_cast<std::int64_t>(Common::codePointCount(close));
        // The slice counts code points, so multibyte curly quotes are cut whole.
        const std::string inner = Py::slice(text, openLen, length - closeLen);
        if (Py::count(inner, close) < 1 && Py::count(inner, open) < 1) return Py::strip(inner);
    }
    return Py::strip(text);
}

}  // namespace VoiceVerify

}  // namespace VoiceEngine
