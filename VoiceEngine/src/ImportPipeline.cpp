#include "VoiceEngine/ImportPipeline.h"

#include <type_traits>

#include "ImportText.h"
#include "RedactionScans.h"
#include "StatsText.h"
#include "WordCounter.h"
#include "VoiceEngine/ChatExportReader.h"
#include "VoiceEngine/MailboxReader.h"
#include "VoiceEngine/Py.h"
#include "VoiceEngine/StyleStatistics.h"
#include "VoiceEngine/TextReaders.h"
#include "common/Unicode.h"

namespace VoiceEngine::VoiceImporter {

using importing::Pattern;

namespace {

// The text without what a scan of the style statistics finds (the think or the
// image pattern's matches), or the text itself when it finds nothing.
std::string without(std::string_view text, bool (*remove)(std::u16string_view, std::u16string&)) {
    const std::u16string units = Common::toUtf16(text);
    std::u16string out;
    if (!remove(units, out)) return std::string(text);
    return Common::fromUtf16(out);
}
std::string asciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

const std::vector<std::pair<std::string, VoiceRegister>>& registerBySource() {
    static const std::vector<std::pair<std::string, VoiceRegister>> table = {
        {"slack", VoiceRegister::chat}, {"transcript", VoiceRegister::chat}, {"jsonl", VoiceRegister::chat},
        {"mbox", VoiceRegister::email}, {"text", VoiceRegister::docs},
    };
    return table;
}

const std::vector<std::string>& stopwords() {
    static const std::vector<std::string> words = {
    "a", "about", "after", "again", "all", "also", "always", "am", "an", "and", "another", "any", "anything",
    "are", "as", "ask", "at", "back", "be", "because", "been", "before", "being", "best", "both", "but",
    "by", "can", "come", "could", "day", "did", "do", "does", "doing", "done", "down", "each", "else", "end",
    "enough", "even", "ever", "every", "few", "find", "first", "for", "from", "get", "give", "go", "going",
    "good", "got", "had", "has", "have", "having", "he", "her", "here", "hers", "him", "his", "how", "i",
    "if", "in", "into", "is", "it", "its", "keep", "know", "last", "later", "least", "less", "let", "like",
    "long", "look", "made", "make", "many", "may", "maybe", "me", "mean", "might", "more", "most", "much",
    "must", "my", "need", "never", "new", "next", "no", "not", "nothing", "now", "of", "off", "often", "on",
    "once", "one", "only", "or", "other", "our", "out", "over", "own", "per", "put", "rather", "really",
    "right", "said", "same", "say", "see", "seem", "send", "set", "she", "should", "since", "so", "some",
    "someone", "something", "soon", "still", "such", "sure", "take", "tell", "than", "that", "the", "their",
    "them", "then", "there", "these", "they", "thing", "think", "this", "those", "though", "three",
    "through", "time", "to", "today", "together", "too", "took", "try", "turn", "two", "under", "until",
    "up", "us", "use", "used", "very", "want", "was", "way", "we", "week", "well", "went", "were", "what",
    "when", "where", "whether", "which", "while", "who", "why", "will", "with", "without", "work", "would",
    "yes", "yet", "you", "your", "yours",
    };
    return words;
}

const std::unordered_set<std::string>& stopwordSet() {
    static const std::unordered_set<std::string> set(stopwords().begin(), stopwords().end());
    return set;
}

bool isStopWord(std::string_view lowered) {
    if (lowered.empty() || lowered.size() > PackedWord::longest) return false;
    PackedWord w;
    for (std::size_t i = 0; i < lowered.size(); ++i) w.add(i, static_cast<unsigned char>(lowered[i]));
    return w.isStopWord(lowered.size());
}

const std::vector<std::string>& pastedOutputMarkers() {
    static const std::vector<std::string> markers = {"\u25B6", "\u2718", "{\"", "errorCode"};
    return markers;
}

const std::vector<std::pair<std::string, std::string>>& placeholders() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"url_query", "[REDACTED-QUERY]"},
        {"token", "[REDACTED-TOKEN]"},
        {"key", "[REDACTED-KEY]"},
        {"email", "[REDACTED-EMAIL]"},
    };
    return table;
}

const std::vector<std::string>& tokenPrefixes() {
    // Hosted model service secret keys, chat service tokens, code-hosting
    // personal and app installation tokens, cloud access-key identifiers.
    static const std::vector<std::string> prefixes = {"sk-", "xox", "ghp_", "ghs_", "AKIA"};
    return prefixes;
}

ReadResult readWithAudit(const std::filesystem::path& path, VoiceImportFormat format,
                         const std::optional<std::string>& user, std::optional<VoiceRegister> reg,
                         const VoiceImportProgress& progress) {
    ReadResult result;
    switch (format) {
    case VoiceImportFormat::slackExport: result = readSlackExport(path, user, progress); break;
    case VoiceImportFormat::mbox: result = readMbox(path, user, progress); break;
    case VoiceImportFormat::text: result = readText(path); break;
    case VoiceImportFormat::jsonl: result = readJSONL(path, reg); break;
    }
    result.rows = stamp(std::move(result.rows), reg);
    return result;
}

std::vector<VoiceRow> read(const std::filesystem::path& path, VoiceImportFormat format,
                           const std::optional<std::string>& user, std::optional<VoiceRegister> reg) {
    return readWithAudit(path, format, user, reg).rows;
}

std::vector<VoiceRow> stamp(std::vector<VoiceRow> rows, std::optional<VoiceRegister> reg) {
    for (auto& row : rows) row.register_ = reg ? *reg : registerOf(row);
    return rows;
}

VoiceRegister registerOf(const VoiceRow& row) {
    return row.register_ ? *row.register_ : registerForSource(row.source);
}

VoiceRegister registerForSource(const std::optional<std::string>& source) {
    const std::string key = importing::lower(Py::strip(source.value_or("")));
    for (const auto& [name, reg] : registerBySource())
        if (name == key) return reg;
    return registerFallback;
}

// Words are counted by a linear scan that finds exactly the matches of the
// shared word pattern (a differential test holds the two together).
std::int64_t wordCount(std::string_view text) {
    std::int64_t n = 0;
    importing::forEachWord(text, [&](std::string_view) { ++n; });
    return n;
}

bool isEnglish(std::int64_t words, std::int64_t stopWords) {
    if (words < englishShortMessage) return true;
    return static_cast<double>(stopWords) / static_cast<double>(words) >= englishShare;
}

// Words are ASCII letters and apostrophes, counted with their stop words in one
// pass; a word with an apostrophe is never a stop word.
bool isEnglish(std::string_view text) {
    const WordCounter counted = countWords(text);
    return isEnglish(counted.words, counted.stopWords);
}

bool isPastedToolOutput(std::string_view text) {
    int present = 0;
    for (const auto& marker : pastedOutputMarkers())
        if (text.find(marker) != std::string_view::npos) ++present;
    return present >= 2;
}

// Cheap tests that a pattern cannot match, so that most texts skip it.
bool mayHoldThink(std::string_view text) {
    // "<thin", then "k" in either case or the lead byte of KELVIN SIGN (which the
    // case-blind pattern reads as "k").
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        const std::string_view rest = text.substr(i + 1, 5);
        if (rest.size() == 5 && asciiLower(std::string(rest.substr(0, 4))) == "thin" &&
            (rest[4] == 'k' || rest[4] == 'K' || rest[4] == '\xE2'))
            return true;
    }
    return false;
}
bool mayHoldImage(std::string_view text) { return text.find("[Image") != std::string_view::npos; }

std::string scrub(std::string_view text) {
    if (!mayHoldImage(text))
        return Common::isWellFormedUtf8(text) ? std::string(importing::stripView(text)) : Py::strip(std::string(text));
    return Py::strip(without(text, detail::removeImageTags));
}

std::string dedupeKey(std::string_view text) {
    std::string removed;
    std::string_view s = text;
    if (mayHoldThink(s)) s = removed = without(s, detail::removeThinkBlocks);
    if (mayHoldImage(s)) {
        std::string again = without(s, detail::removeImageTags);
        s = removed = std::move(again);
    }
    // Strip, every whitespace run to one space, strip again: the same as the
    // whitespace-run pattern, by a scan over the code points that stops once
    // the key's share of them is read. A run counts where something follows it.
    const std::size_t prefix = static_cast<std::size_t>(dedupePrefix);
    std::u32string collapsed;
    bool run = false;
    for (std::size_t i = 0; i < s.size() && collapsed.size() < prefix;) {
        const char32_t cp = Common::decodeNext(s, i);
        if (Py::isSpace(cp)) {
            run = !collapsed.empty();
            continue;
        }
        if (run) {
            collapsed.push_back(U' ');
            run = false;
            if (collapsed.size() == prefix) break;
        }
        collapsed.push_back(cp);
    }
    // Folding never shortens a text, so folding the first 80 code points is enough.
    std::u32string folded = Py::casefold(collapsed);
    if (folded.size() > static_cast<std::size_t>(dedupePrefix)) folded.resize(static_cast<std::size_t>(dedupePrefix));
    return Common::fromCodePoints(folded);
}

namespace {

// The text with every match replaced by what `render` appends for it; the
// matches are in order and apart.
template <class Render>
std::string replaced(std::string_view text, const std::vector<redaction::Match>& matches, Render&& render) {
    if (matches.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (const auto& m : matches) {
        out.append(text, from, m.start - from);
        render(out, m);
        from = m.end;
    }
    out.append(text, from);
    return out;
}

std::string replacedBy(std::string_view text, const std::vector<redaction::Match>& matches, std::string_view with,
                       std::int64_t& hits) {
    hits = static_cast<std::int64_t>(matches.size());
    return replaced(text, matches, [&](std::string& out, const redaction::Match&) { out += with; });
}

// redact(), on a text of its own: a pass that finds nothing leaves it as it is.
RedactResult redactOwned(std::string s, const std::vector<std::string>& ownEmail) {
    std::unordered_set<std::string> own;
    for (const auto& address : ownEmail) {
        std::string a = importing::lower(Py::strip(address));
        if (!a.empty()) own.insert(std::move(a));
    }
    RedactResult result;
    auto& hits = result.hits;
    // The link keeps its scheme, host and path up to the "?"; the whole query goes.
    if (const auto links = redaction::urlQueries(s); !links.empty()) {
        hits.urlQuery = static_cast<std::int64_t>(links.size());
        s = replaced(s, links, [&](std::string& out, const redaction::Match& m) {
            out.append(s, m.start, m.groupEnd - m.start);
            out += "?[REDACTED-QUERY]";
        });
    }
    if (const auto tokens = redaction::tokens(s); !tokens.empty()) s = replacedBy(s, tokens, "[REDACTED-TOKEN]", hits.token);
    if (const auto keys = redaction::keys(s); !keys.empty()) s = replacedBy(s, keys, "[REDACTED-KEY]", hits.key);
    const auto emails = redaction::emails(s);
    if (emails.empty()) {
        result.text = std::move(s);
        return result;
    }
    result.text = replaced(s, emails, [&](std::string& out, const redaction::Match& m) {
        const std::string_view address = std::string_view(s).substr(m.start, m.end - m.start);
        if (own.count(asciiLower(std::string(address)))) {
            out += address;
        } else {
            ++hits.email;
            out += "[REDACTED-EMAIL]";
        }
    });
    return result;
}

}  // namespace

// Each pass is a scan equal to its pattern (see RedactionScans.h): none can stop
// part way, so no secret after a long run is ever left in the clear.
RedactResult redact(std::string_view text, const std::vector<std::string>& ownEmail) {
    return redactOwned(std::string(text), ownEmail);
}

namespace {

// Whether the text, stripped, starts with "{": told by the first byte that is
// not ASCII whitespace when that byte is ASCII, else by the stripped text.
bool startsWithBrace(const std::string& t) {
    for (const char c : t) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) return Py::hasPrefix(Py::strip(t), "{");
        if (!Py::isSpace(b)) return c == '{';
    }
    return false;
}

// scrub(t), taking the text of t over where only its ends go.
std::string scrubTaking(std::string& t, bool& changed) {
    if (mayHoldImage(t) || !Common::isWellFormedUtf8(t)) {
        std::string s = scrub(t);
        changed = s != t;
        return s;
    }
    const std::string_view kept = importing::stripView(t);
    const auto from = static_cast<std::size_t>(kept.data() - t.data());
    const std::size_t size = kept.size();
    changed = size != t.size();
    std::string s = std::move(t);
    if (changed) {
        s.erase(from + size);
        s.erase(0, from);
    }
    return s;
}

// The chain counts each row's words once and does again only what a step
// changed: a text the image tags and stripping left as it was has the same
// words, and one that redaction left as it was the same words and key. Rows
// that are not const give their texts over.
template <class Rows>
FilterResult filterRowsOf(Rows& rows, const std::vector<std::string>& ownEmail, const VoiceKeySet* seen,
                          std::optional<VoiceRegister> reg) {
    constexpr bool taking = !std::is_const_v<Rows>;
    // Keys compare under canonical equivalence: the set holds their NFC forms.
    std::unordered_set<std::string> keys;
    if (seen)
        for (const auto& k : *seen) keys.insert(importing::canonical(k));
    FilterResult out;
    auto& f = out.report.filters;
    f.read = static_cast<std::int64_t>(rows.size());
    out.kept.reserve(rows.size());
    for (auto& row : rows) {
        const std::string& t = row.text;
        const WordCounter counted = countWords(t);
        if (!isEnglish(counted.words, counted.stopWords)) {
            ++f.languageDropped;
            continue;
        }
        const std::int64_t n = counted.words;
        if (n < minWords || n > maxWords) {
            ++f.lengthDropped;
            continue;
        }
        if (startsWithBrace(t)) {
            ++f.leadingBraceDropped;
            continue;
        }
        if (isPastedToolOutput(t)) {
            ++f.pastedOutputDropped;
            continue;
        }
        bool scrubbed = false;
        std::string s;
        if constexpr (taking) {
            s = scrubTaking(row.text, scrubbed);
        } else {
            s = scrub(t);
            scrubbed = s != t;
        }
        if (scrubbed) ++out.report.imageTagScrubbed;
        std::string k1 = importing::canonical(dedupeKey(s));
        if (keys.count(k1)) {
            ++f.duplicateDropped;
            continue;
        }
        const std::int64_t w = scrubbed ? wordCount(s) : n;
        RedactResult r = redactOwned(std::move(s), ownEmail);
        const bool redacted = r.hits.urlQuery + r.hits.token + r.hits.key + r.hits.email > 0;
        const std::int64_t after = redacted ? wordCount(r.text) : w;
        if (after < minWords || after > maxWords) {
            ++f.lengthDropped;
            continue;
        }
        std::string k2 = redacted ? importing::canonical(dedupeKey(r.text)) : k1;
        if (keys.count(k2)) {
            ++f.duplicateDropped;
            continue;
        }
        keys.insert(std::move(k1));
        keys.insert(std::move(k2));
        auto& red = out.report.redactions;
        red.urlQuery += r.hits.urlQuery;
        red.token += r.hits.token;
        red.key += r.hits.key;
        red.email += r.hits.email;
        VoiceRow kept;
        kept.ts = row.ts;
        kept.words = w;
        kept.text = std::move(r.text);
        kept.source = row.source.empty() ? "unknown" : row.source;
        kept.conversation = row.conversation;
        kept.register_ = reg ? *reg : registerOf(row);
        out.kept.push_back(std::move(kept));
    }
    f.kept = static_cast<std::int64_t>(out.kept.size());
    return out;
}

}  // namespace

FilterResult filterRows(const std::vector<VoiceRow>& rows, const std::vector<std::string>& ownEmail,
                        const VoiceKeySet* seen, std::optional<VoiceRegister> reg) {
    return filterRowsOf(rows, ownEmail, seen, reg);
}

FilterResult filterRows(std::vector<VoiceRow>&& rows, const std::vector<std::string>& ownEmail,
                        const VoiceKeySet* seen, std::optional<VoiceRegister> reg) {
    return filterRowsOf(rows, ownEmail, seen, reg);
}

bool isReady(std::int64_t messages, std::int64_t words) { return messages >= readyMessages || words >= readyWords; }

std::string run(const std::string& executable, const std::vector<std::string>& arguments,
                const VoiceImportError& failure) {
    std::string output;
    importing::runStreaming(executable, arguments, failure, [&](std::string_view piece) {
        output.append(piece);
        return true;
    });
    return Common::fromCodePoints(Common::toCodePoints(output));
}

}  // namespace VoiceEngine::VoiceImporter
