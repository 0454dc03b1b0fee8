// The corpus statistics take many short cuts (hand scans, shared tallies,
// views into one joined text). This test holds the whole result to a plain
// reference that follows the measures step by step with the ICU patterns,
// on random corpora built to reach every measure and its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "common/Py.h"
#include "common/Unicode.h"
#include "VoiceEngine/ProfileStatistics.h"
#include "VoiceEngine/StyleStatistics.h"

using namespace VoiceEngine;

namespace {
namespace ref {

// Goes through the shared UTF-16 helper so the ICU patterns see the same code units as any other
// UTF-16 use of Common.
icu::UnicodeString uni(const std::string& s) {
    const std::u16string w = Common::toUtf16(s);
    return icu::UnicodeString(w.data(), static_cast<int32_t>(w.size()));
}
std::string utf8(const icu::UnicodeString& u) {
    return Common::fromUtf16(std::u16string_view(u.getBuffer(), static_cast<std::size_t>(u.length())));
}

// Each find resumes after the previous match, so the matches never overlap; the returned strings
// are the matched groups in text order.
std::vector<std::string> matches(const icu::RegexPattern& p, const std::string& text) {
    const icu::UnicodeString input = uni(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(p.matcher(input, status));
    std::vector<std::string> out;
    while (m->find(status)) out.push_back(utf8(m->group(status)));
    return out;
}
// Only the number of non-overlapping matches is kept.
std::size_t count(const icu::RegexPattern& p, const std::string& text) { return matches(p, text).size(); }
std::string replaceAll(const icu::RegexPattern& p, const std::string& text, const char* with) {
    const icu::UnicodeString input = uni(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(p.matcher(input, status));
    return utf8(m->replaceAll(icu::UnicodeString(with), status));
}
// The pieces between the matches.
std::vector<std::string> cut(const icu::RegexPattern& p, const std::string& text) {
    const icu::UnicodeString input = uni(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(p.matcher(input, status));
    std::vector<std::string> out;
    // from holds the end of the last match; each piece runs from there to the next match start,
    // and the tail is always pushed, so n matches give n + 1 pieces, some possibly empty: cutting
    // ",," on "," gives three empty pieces.
    int32_t from = 0;
    while (m->find(status)) {
        out.push_back(utf8(input.tempSubStringBetween(from, m->start(status))));
        from = m->end(status);
    }
    out.push_back(utf8(input.tempSubStringBetween(from)));
    return out;
}

// The root locale avoids language-specific casing, yet the length can still change: U+0130 lowers
// to "i" plus a combining dot.
std::string lower(const std::string& s) {
    icu::UnicodeString u = uni(s);
    u.toLower(icu::Locale::getRoot());
    return utf8(u);
}
// True for the five general letter categories: upper, lower, title, modifier and other letters.
bool isLetter(char32_t c) {
    const auto t = u_charType(static_cast<UChar32>(c));
    return t == U_UPPERCASE_LETTER || t == U_LOWERCASE_LETTER || t == U_TITLECASE_LETTER || t == U_MODIFIER_LETTER ||
           t == U_OTHER_LETTER;
}
// Decimal digits, letter numbers and other numbers all count, so Arabic-Indic and mathematical
// digits qualify.
bool isNumber(char32_t c) {
    const auto t = u_charType(static_cast<UChar32>(c));
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}
bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Reasoning blocks are removed before image tags, and the strip runs last, so whitespace exposed
// at either end by a removal is dropped too.
std::string normalise(const std::string& text) {
    const std::string a = replaceAll(VoiceStats::thinkRegex(), text, "");
    return Common::Py::strip(replaceAll(VoiceStats::imageRegex(), a, ""));
}
// Pieces that are blank after stripping are discarded, so separators at the start, at the end or
// side by side never make empty sentences.
std::vector<std::string> sentences(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& piece : cut(VoiceStats::sentenceSplitRegex(), text))
        if (auto s = Common::Py::strip(piece); !s.empty()) out.push_back(s);
    return out;
}
std::vector<std::string> words(const std::string& text) { return matches(VoiceStats::wordRegex(), text); }

// Sentence lengths count whitespace-separated tokens, while nWords counts word-regex matches, so
// the two can disagree on the same text.
VoiceStyleVector styleVector(const std::string& text) {
    VoiceStyleVector v;
    const std::string t = normalise(text);
    const auto S = sentences(t);
    const auto W = words(t);
    std::vector<double> L;
    for (const auto& s : S) L.push_back(static_cast<double>(Common::Py::splitWhitespace(s).size()));
    v.nWords = static_cast<std::int64_t>(W.size());
    v.nSentences = static_cast<std::int64_t>(S.size());
    // With no sentences every sentence-based field keeps its default value.
    if (!S.empty()) {
        double sum = 0;
        for (double x : L) sum += x;
        v.meanSentenceLen = sum / static_cast<double>(S.size());
        // A sample deviation needs two values, so a single sentence gives 0.
        v.sdSentenceLen = S.size() >= 2 ? VoiceStats::sampleStdev(L) : 0;
        v.medianSentenceLen = VoiceStats::median(L);
        double letters = 0, lowers = 0, questions = 0, exclaims = 0;
        for (const auto& s : S) {
            // sentences() keeps only non-empty stripped strings, which is what lets the first code
            // point be read here.
            const char32_t c = Common::toCodePoints(s)[0];
            // Only sentences opening with a letter enter the share: "hi.", "OK." and "42." give
            // letters 2, lowers 1, share 0.5.
            if (isLetter(c)) {
                ++letters;
                if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE)) ++lowers;
            }
            // A sentence counts once however many question or exclamation marks it holds.
            if (contains(s, "?")) ++questions;
            if (contains(s, "!")) ++exclaims;
        }
        v.lowerStartShare = letters > 0 ? lowers / letters : 0;
        v.questionRate = questions / static_cast<double>(S.size());
        v.exclamRate = exclaims / static_cast<double>(S.size());
    }
    if (!W.empty()) {
        const double n = static_cast<double>(W.size());
        double dropped = 0, contractions = 0, straight = 0, curly = 0, scalars = 0;
        for (const auto& w : W) {
            // Dropped-apostrophe forms are looked up in lower case, so "DONT" and "dont" both
            // count.
            if (VoiceStats::droppedApostrophe().count(lower(w))) ++dropped;
            // A word holding both apostrophe kinds adds to both the straight and the curly rate,
            // but only once to the total.
            if (count(VoiceStats::contractionRegex(), w) > 0) {
                ++contractions;
                if (contains(w, "'")) ++straight;
                if (contains(w, "\u2019")) ++curly;
            }
            scalars += static_cast<double>(Common::codePointCount(w));
        }
        // Per thousand words: 3 contractions in 200 words give 15.
        v.droppedApostropheRate = dropped / n * 1000;
        v.contractionRate = contractions / n * 1000;
        v.contractionRateStraight = straight / n * 1000;
        v.contractionRateCurly = curly / n * 1000;
        v.avgWordLen = scalars / n;
        // Commas and " - " are counted in the whole normalised text, not per word, then scaled per
        // 100 words: 4 commas in 50 words give 8.
        v.commaRate = static_cast<double>(Common::Py::count(t, ",")) / n * 100;
        v.dashConnectorRate = static_cast<double>(Common::Py::count(t, " - ")) / n * 100;
    }
    // Em dashes and arrows are raw counts, taken even when there are no words.
    v.emDashCount = Common::Py::count(t, "\u2014");
    v.arrowCount = Common::Py::count(t, "->");
    return v;
}

using Pairs = std::vector<std::pair<std::string, std::int64_t>>;

// pairs keeps items in first-seen order with their counts; at maps each item to its index in pairs
// so a repeat bumps the existing entry.
struct Tally {
    Pairs pairs;
    std::map<std::string, std::size_t> at;
    void add(const std::string& item) {
        // emplace leaves an existing key untouched, so for a repeat fresh is false and it->second
        // is the stored index.
        auto [it, fresh] = at.emplace(item, pairs.size());
        if (fresh)
            pairs.emplace_back(item, 1);
        else
            ++pairs[it->second].second;
    }
};

// Orders by count, highest first, and breaks ties with Common::pyLess on the token: counts 2, 5, 2
// put the 5 first, then the two 2s by pyLess.
std::vector<VoiceCount> rank(const Pairs& pairs) {
    Pairs sorted = pairs;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return Common::pyLess(a.first, b.first);
    });
    std::vector<VoiceCount> out;
    for (const auto& [token, n] : sorted) out.push_back({token, n});
    return out;
}

// U+2019 is three bytes in UTF-8, hence the length 3; the search resumes at the inserted "'",
// which cannot match again, so the loop ends.
std::string flat(const std::string& text) {
    std::string x = text;
    for (std::size_t at = x.find("\u2019"); at != std::string::npos; at = x.find("\u2019", at))
        x.replace(at, 3, "'");
    return lower(x);
}

// The first phrase in list order that prefixes the flattened, stripped sentence and ends at a word
// boundary wins; "why" hits "why, though?" but not "whyever", because the next character, "e", is
// a letter. No hit returns "".
std::string opensWith(const std::string& sentence, const std::vector<std::string>& phrases) {
    const std::string f = Common::Py::strip(flat(sentence));
    for (const auto& p : phrases) {
        if (!Common::Py::hasPrefix(f, p)) continue;
        if (f.size() == p.size()) return p;
        // Here p is a proper prefix of f, so the remainder is non-empty.
        const char32_t next = Common::toCodePoints(f.substr(p.size()))[0];
        if (!isLetter(next) && !isNumber(next)) return p;
    }
    return {};
}

// Each sentence adds at most one phrase; the first value is the total of all hits, the second the
// ranked table.
std::pair<std::int64_t, std::vector<VoiceCount>> phraseHits(const std::vector<std::string>& S,
                                                            const std::vector<std::string>& phrases) {
    Tally t;
    for (const auto& s : S)
        if (auto hit = opensWith(s, phrases); !hit.empty()) t.add(hit);
    std::int64_t hits = 0;
    for (const auto& p : t.pairs) hits += p.second;
    return {hits, rank(t.pairs)};
}

// Each sentence contributes its lowered leading phrases of one up to k whitespace tokens, with
// trim characters cut from the end of each.
std::vector<VoiceCount> openers(const std::vector<std::string>& S) {
    const std::string trim(VoiceStats::openerTrim);
    Tally t;
    for (const auto& s : S) {
        const auto toks = Common::Py::splitWhitespace(s);
        if (toks.empty()) continue;
        const std::string first = Common::Py::rstrip(lower(toks[0]), trim);
        // A first token that is a greeting word limits the sentence to that one token, so "hey
        // there" adds only "hey".
        const std::size_t k = VoiceStats::greetingWords().count(first) ? 1 : VoiceStats::maxOpenerWords;
        std::set<std::string> seen;
        std::string joined;
        for (std::size_t n = 1; n <= std::min(k, toks.size()); ++n) {
            if (n > 1) joined += " ";
            joined += toks[n - 1];
            const std::string phrase = Common::Py::strip(Common::Py::rstrip(lower(joined), trim));
            bool letter = false;
            for (char32_t c : Common::toCodePoints(phrase)) letter = letter || isLetter(c);
            // Skips phrases with no letter, with a straight double quote, or already seen in this
            // sentence; a second token made only of trim characters trims back to the first
            // phrase, and seen stops the double count.
            if (!letter || contains(phrase, "\"") || !seen.insert(phrase).second) continue;
            t.add(phrase);
        }
    }
    // A phrase is dropped when a longer phrase starting with it plus a space has the same count;
    // with three-word openers, three "let me know" and one "let us go" keep "let" (4), "let me
    // know" (3) and "let us go" (1).
    Pairs kept;
    for (const auto& [p, c] : t.pairs) {
        bool covered = false;
        for (const auto& [q, d] : t.pairs) covered = covered || (d == c && Common::Py::hasPrefix(q, p + " "));
        if (!covered) kept.emplace_back(p, c);
    }
    return rank(kept);
}

bool pyIsUpper(const std::string& text) {
    bool upper = false;
    for (char32_t c : Common::toCodePoints(text)) {
        const auto cp = static_cast<UChar32>(c);
        if (u_hasBinaryProperty(cp, UCHAR_LOWERCASE) || u_charType(cp) == U_TITLECASE_LETTER) return false;
        upper = upper || u_hasBinaryProperty(cp, UCHAR_UPPERCASE);
    }
    return upper;
}

// Lowercased forms of every word written anywhere other than fully upper case; a word in this set
// is never counted as shouted.
std::set<std::string> softCased(const std::vector<std::string>& messages) {
    std::set<std::string> soft;
    for (const auto& m : messages)
        for (const auto& w : words(normalise(m)))
            if (!pyIsUpper(w)) soft.insert(lower(w));
    return soft;
}

// A repeated terminal such as those listed in repeatedTerminal decides at once; otherwise URLs,
// then paths, are blanked before words are scanned.
bool isShouting(const std::string& message, const std::set<std::string>& soft) {
    for (const auto& rt : VoiceStats::repeatedTerminal())
        if (contains(message, rt)) return true;
    std::string x = replaceAll(VoiceStats::urlRegex(), normalise(message), " ");
    x = replaceAll(VoiceStats::pathRegex(), x, " ");
    std::int64_t run = 0;
    for (const auto& w : words(x)) {
        std::int64_t letters = 0;
        // Apostrophes of either kind are not counted, so "I'D" has 2 letters.
        for (char32_t c : Common::toCodePoints(w)) letters += (c != U'\'' && c != U'\u2019');
        const bool shouted = letters >= VoiceStats::shoutMinLetters && pyIsUpper(w) &&
                             !VoiceStats::shoutAcronyms().count(w) && !soft.count(lower(w));
        // Any word that is not shouted resets the run, so the shouted words must be consecutive.
        run = shouted ? run + 1 : 0;
        if (run >= VoiceStats::shoutRun) return true;
    }
    return false;
}

// Candidates are lowered words seen at least minTypoCount times and long enough, not English, not
// dropped-apostrophe forms, not corpus shorthand, without a straight apostrophe, not an
// inflection, and within one edit of a long enough English word.
std::vector<VoiceCount> typoCandidates(const std::vector<std::string>& LW, const std::set<std::string>& shorthand) {
    Tally t;
    for (const auto& w : LW) t.add(w);
    Pairs found;
    for (const auto& [w, c] : t.pairs) {
        if (c < VoiceStats::minTypoCount) continue;
        if (static_cast<std::int64_t>(Common::codePointCount(w)) < VoiceStats::minTypoLen) continue;
        if (VoiceStats::english().count(w) || VoiceStats::droppedApostrophe().count(w) || shorthand.count(w)) continue;
        if (contains(w, "'") || VoiceStats::isInflectionOfEnglish(w)) continue;
        bool near = false;
        // The scan goes on after a hit; the result is the same as if it stopped.
        for (const auto& e : VoiceStats::englishWords())
            if (static_cast<std::int64_t>(Common::codePointCount(e)) >= VoiceStats::minTypoTargetLen &&
                VoiceStats::withinOne(w, e))
                near = true;
        if (near) found.emplace_back(w, c);
    }
    return rank(found);
}

VoiceProfileStats profileStats(const std::vector<std::string>& messages) {
    VoiceProfileStats st;
    std::string joined;
    // Messages are joined with newlines, so the corpus-level measures see each message boundary as
    // a line break.
    for (std::size_t i = 0; i < messages.size(); ++i) joined += (i ? "\n" : "") + messages[i];
    st.vector = styleVector(joined);
    const std::string t = normalise(joined);
    const auto S = sentences(t);
    std::vector<std::string> LW;
    for (const auto& w : words(t)) LW.push_back(lower(w));
    const double m = static_cast<double>(messages.size()), s = static_cast<double>(S.size()),
                 n = static_cast<double>(LW.size());
    // Each rate returns 0 when its denominator is zero, so an empty corpus gives zeros instead of
    // NaN.
    auto perMessage = [&](double x) { return m > 0 ? x / m : 0.0; };
    auto perSentence = [&](double x) { return s > 0 ? x / s : 0.0; };
    auto per100Words = [&](double x) { return n > 0 ? x / n * 100 : 0.0; };

    st.nMessages = static_cast<std::int64_t>(messages.size());
    st.wordsPerMessage = perMessage(n);
    Tally shorthand, dropped;
    for (const auto& w : LW) {
        if (VoiceStats::knownShorthand().count(w)) shorthand.add(w);
        if (VoiceStats::droppedApostrophe().count(w)) dropped.add(w);
    }
    st.shorthand = rank(shorthand.pairs);
    std::set<std::string> shorthandTokens;
    // These tokens keep shorthand out of the typo candidates below.
    for (const auto& c : st.shorthand) shorthandTokens.insert(c.token);
    // The path rate is taken on this text, so paths inside URLs are not counted as file paths.
    const std::string noLinks = replaceAll(VoiceStats::urlRegex(), t, " ");

    double challenges = 0, worth = 0;
    for (const auto& sentence : S) {
        bool challenge = !opensWith(sentence, VoiceStats::challengeOpeners()).empty();
        const std::string f = Common::Py::strip(flat(sentence));
        // Without a challenge opener, a question still counts when it holds both an addressee word
        // and a modal word.
        if (!challenge && Common::Py::hasSuffix(f, "?")) {
            bool addressee = false, modal = false;
            for (const auto& w : words(f)) {
                addressee = addressee || VoiceStats::challengeAddressees().count(w);
                modal = modal || VoiceStats::challengeModals().count(w);
            }
            challenge = addressee && modal;
        }
        challenges += challenge;
        bool asks = false;
        // Worth phrases may appear anywhere in the flattened sentence, not only at its start.
        for (const auto& p : VoiceStats::worthPhrases()) asks = asks || contains(flat(sentence), p);
        worth += asks;
    }
    st.challengeShare = perSentence(challenges);
    st.challengeOpeners = phraseHits(S, VoiceStats::challengeOpeners()).second;
    const auto [decided, decisions] = phraseHits(S, VoiceStats::decisionOpeners());
    st.decisionPhrases = decisions;
    st.decisionShare = perSentence(static_cast<double>(decided));
    const auto soft = softCased(messages);
    st.droppedApostropheForms = rank(dropped.pairs);
    st.openers = openers(S);
    st.typoCandidates = typoCandidates(LW, shorthandTokens);

    double greets = 0, signs = 0, bullets = 0, lists = 0, shouts = 0, stacks = 0;
    for (const auto& msg : messages) {
        // Per-message measures normalise each message on its own, unlike the joined text used
        // above.
        const auto mw = words(normalise(msg));
        if (!mw.empty()) {
            const auto& g = VoiceStats::greetings();
            greets += std::find(g.begin(), g.end(), lower(mw.front())) != g.end();
            bool signsOff = false;
            // Only the last three words are checked: five words give indices 2 to 4, two words
            // give 0 and 1.
            for (std::size_t i = mw.size() > 3 ? mw.size() - 3 : 0; i < mw.size(); ++i) {
                const auto& so = VoiceStats::signoffs();
                signsOff = signsOff || std::find(so.begin(), so.end(), lower(mw[i])) != so.end();
            }
            signs += signsOff;
        }
        // One bullet match is enough, while a numbered list needs at least two numbered matches.
        bullets += count(VoiceStats::bulletRegex(), msg) > 0;
        lists += count(VoiceStats::numberedRegex(), msg) >= 2;
        shouts += isShouting(msg, soft);
        stacks += count(VoiceStats::alsoRegex(), msg) >= static_cast<std::size_t>(VoiceStats::alsoStackMin);
    }
    st.greetingRate = perMessage(greets);
    st.signoffRate = perMessage(signs);
    st.digitRate = per100Words(static_cast<double>(count(VoiceStats::digitRegex(), t)));
    st.urlRate = per100Words(static_cast<double>(count(VoiceStats::urlRegex(), t)));
    st.pathRate = per100Words(static_cast<double>(count(VoiceStats::pathRegex(), noLinks)));
    st.arrowRate = per100Words(static_cast<double>(Common::Py::count(t, "->")));
    st.parenRate = per100Words(static_cast<double>(Common::Py::count(t, "(")));
    st.semicolonRate = per100Words(static_cast<double>(Common::Py::count(t, ";")));
    st.moneyRate = per100Words(static_cast<double>(count(VoiceStats::moneyRegex(), t)));
    st.bulletOrHeadingRate = perMessage(bullets);
    st.numberedListShare = perMessage(lists);
    // A percentage of messages rather than a share.
    st.shoutRate = perMessage(shouts) * 100;
    st.alsoStackShare = perMessage(stacks);
    st.worthShare = perSentence(worth);
    return st;
}

}  // namespace ref

// Pieces that reach every measure: words in every case, contractions with
// both apostrophes, shorthand, misspellings, greetings, sign-offs, phrases,
// links, paths, money, lists, bullets, "also" (with the long s that folds to
// "s"), reasoning blocks and image tags, non-ASCII letters whose lower case
// changes length, digits of other scripts, surrogate pairs and bad bytes.
const std::vector<std::string>& pieces() {
    // Built once on first call and shared by every corpus.
    static const std::vector<std::string> p = {
        "the", "we", "you", "should", "can't", "can\u2019t", "cant", "dont", "DONT", "I'm", "it\u2019s", "ma'am",
        "we're", "Y'ALL", "realy", "thnks", "becuase", "teh", "knows", "thanks", "Thanks", "regards", "best",
        "cheers", "hi", "Hello", "hey", "Dear", "yo", "morning", "why", "Why,", "whyever", "or", "is that",
        "what about", "prove me wrong", "ok lets", "OK let\u2019s", "lets go with", "go with", "ship it",
        "decided", "ok so", "worth it", "heroic", "ROI", "any money", "pays for", "u", "btw", "idk", "w/",
        "b/c", "tbh", "REALLY", "GREAT", "SHIP", "THIS", "NOW", "API", "JSON", "DON'T", "I'D", "IS", "\u00C9T\u00C9",
        "https://example.com/a/B", "HTTP://X.IO", "www.site.org/p", "htt\u017Fp", "/usr/local/bin", "~/notes.txt",
        "../x/y", "./run.sh", "and/or", "a/b", "1/2", "/\u00E9t\u00E9/x", "x//y", "$5", "$ 5", "5dollars",
        "USD 100", "usd100", "100 EUR", "\u20AC20", "20\u20AC", "1,000.50 bucks", "5 grand", "100 eurozone",
        "xusd 100", "a grand total", "$1.5k", "42", "\u0663\u0664", "\U0001D7CE", "v1.2.3", "1.", "2)", "(3)",
        ";4.", "10.", "- item", "* star", "+ plus", "## Title", "####### seven", "#tag", "\u2022dot", "\t-",
        "also", "ALSO", "Also", "al\u017Fo", "alsoran", "_also", "also_", "->", "(", ";", ",", " - ", "\u2014",
        ".", "!", "?", "!!", "??", "?!", "...", ":", "\"quoted\"", "\u201Cq\u201D", "'", "\u2019",
        "<think>plan</think>", "<THINK>x", "</think>", "<b>", "[Image: chart]", "[Image]", "\u0130stanbul",
        "\u0130", "Stra\u00DFe", "\u212Aelvin", "na\u00EFve", "\u01C5", "\U0001F600", "\U00010400", "\xFF",
        "\xE2\x82", "\u00A0", "\u3000", "\u2028", "\u0085", "\u001C", "\u200B",
    };
    return p;
}
// The plain space appears four times, so a third of all joins are single spaces.
const std::vector<std::string> separators = {" ", " ", " ", " ", "\n", "\n\n", ". ", "? ", "! ", ", ", "\t", "  "};

// Each message has 0 to 14 pieces, so empty messages occur; without markup any piece holding '<'
// or "[Image" becomes "x", which also removes "<b>".
std::vector<std::string> randomCorpus(std::mt19937& rng, std::size_t messages, bool markup) {
    std::uniform_int_distribution<std::size_t> piece(0, pieces().size() - 1), sep(0, separators.size() - 1),
        length(0, 14);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < messages; ++i) {
        std::string m;
        const std::size_t n = length(rng);
        for (std::size_t k = 0; k < n; ++k) {
            std::string p = pieces()[piece(rng)];
            if (!markup && (p.find('<') != std::string::npos || p.find("[Image") != std::string::npos)) p = "x";
            m += p;
            if (k + 1 < n) m += separators[sep(rng)];
        }
        out.push_back(m);
    }
    return out;
}

// Field-by-field checks come first so a failure names the key, and the final whole-object
// comparison is made last.
void expectSame(const VoiceProfileStats& fast, const VoiceProfileStats& slow, const std::string& what) {
    EXPECT_EQ(fast.vector, slow.vector) << what;
    for (const auto& key : VoiceStyleVector::keys()) EXPECT_EQ(fast[key], slow[key]) << what << " " << key;
    for (const auto& key : VoiceProfileStats::extraKeys()) EXPECT_EQ(fast[key], slow[key]) << what << " " << key;
    for (const auto& key : VoiceProfileStats::tableKeys()) {
        // Every listed table key is assumed to give a non-null table.
        const auto a = *fast.table(key), b = *slow.table(key);
        // ASSERT ends this call on a size mismatch, so the loop never indexes past the shorter
        // table.
        ASSERT_EQ(a.size(), b.size()) << what << " " << key;
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(a[i] == b[i]) << what << " " << key << " " << i << ": " << a[i].token << " " << a[i].count
                                      << " vs " << b[i].token << " " << b[i].count;
    }
    EXPECT_TRUE(fast == slow) << what;
}

}  // namespace

TEST(VoiceProfileReference, RandomCorporaGiveTheReferenceStatistics) {
    // A fixed seed makes every run build the same corpora, and the failure text lists each message
    // escaped.
    std::mt19937 rng(10);
    for (int round = 0; round < 120; ++round) {
        const bool markup = round % 3 == 0;  // reasoning blocks and image tags send messages down another path
        // The message count cycles through 1 to 40.
        const auto corpus = randomCorpus(rng, 1 + static_cast<std::size_t>(round % 40), markup);
        std::string what = "round " + std::to_string(round) + ":";
        for (const auto& m : corpus) what += " [" + Common::Py::escapeLiteral(m) + "]";
        expectSame(VoiceStats::profileStats(corpus), ref::profileStats(corpus), what);
        // Stops at the first failing round so the output stays readable.
        if (HasFailure()) return;
    }
}

// A larger corpus of the same pieces, so that tallies grow and ranks have
// many ties to break.
TEST(VoiceProfileReference, LargeRandomCorpus) {
    std::mt19937 rng(11);
    // Without markup, so only the plain measures and the ranking ties are exercised.
    const auto corpus = randomCorpus(rng, 1500, false);
    expectSame(VoiceStats::profileStats(corpus), ref::profileStats(corpus), "large corpus");
}

TEST(VoiceProfileReference, EdgeCorpora) {
    // Covers no messages, empty messages, a reasoning block spanning messages, casing that changes
    // length, non-ASCII digits in lists, bad UTF-8 bytes and repeated terminals.
    const std::vector<std::vector<std::string>> table = {
        {},
        {""},
        {"", "", ""},
        {"<think>a</think>"},
        {"<think>open", "HELLO THERE", "</think> hi"},  // a reasoning block across messages
        {"[Image] [Image x]  ", "see [Image] now"},
        {"THIS IS REALLY GREAT", "great"},
        {"THIS IS REALLY GREAT"},
        {"\u0130\u0130\u0130 \u0130\u0130\u0130 x", "\u00C9T\u00C9 \u00C9T\u00C9"},
        {"let me know", "let me know", "let me know", "let us go"},
        {"hey there", "hey you", "hey"},
        {"1. a\n2. b", "1) a 2) b", "1. 2. x", "\u0663. a \u0664. b", "\U0001D7CE. a (\U0001D7CF) b"},
        {"- item", "x\n  ## Title", "\u2022item", "a - b", "#hashtag", "\t\t+ x", "###x", "-\u3000y"},
        {"also this. ALSO that", "also this alsoran", "al\u017Fo ALSO", "_also also", "\u00E9also also"},
        {"/etc/x see http://a.io/p/q/tmp/z and www.b.com/c /tmp/y", "~/n", "x/y /z", "\u00E9/a/b", "_/a"},
        {"why not?", "Why, though?", "Why-not", "whyever", "Should you ask him?", "Should he ask?"},
        {"\xFF\xFE bad", "ok \xC3"},
        {"realy realy thnks thnks becuase becuase teh teh knows knows"},
        {"wait!!", "really?!", "HUH??"},
    };
    for (const auto& corpus : table) {
        std::string what;
        for (const auto& m : corpus) what += " [" + Common::Py::escapeLiteral(m) + "]";
        expectSame(VoiceStats::profileStats(corpus), ref::profileStats(corpus), what);
    }
}
