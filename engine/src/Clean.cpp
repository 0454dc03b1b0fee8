#include "engine/Clean.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <mutex>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "ClassifierInternal.h"
#include "TableAccess.h"
#include "common/Unicode.h"
#include "engine/Classifier.h"
#include "engine/Normalization.h"
#include "engine/Scan.h"
#include "ScanInternal.h"

namespace ParvelleEngine {

namespace {

// Every character except the blanks and line ends of the whitespace set.
#define PARVELLE_NON_SPACE \
    R"([^\u0020\u0009\u000A\u000B\u000C\u000D\u001C-\u001F\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000])"

// An en dash, em dash or horizontal bar with any blanks around it, between two
// non-space characters.
constexpr const char* dashPattern =
    "(?<=" PARVELLE_NON_SPACE R"()[ \t]*[\u2013\u2014\u2015][ \t]*(?=)" PARVELLE_NON_SPACE ")";

// Blanks before LF, CR LF or the end of the text.
constexpr const char* trailingPattern = R"([ \t]+(?=\r?\n|\z))";

// Two or more blanks between two non-space characters.
constexpr const char* collapsePattern =
    "(?<=" PARVELLE_NON_SPACE R"()[ \t]{2,}(?=)" PARVELLE_NON_SPACE ")";

#undef PARVELLE_NON_SPACE

class Patterns {
public:
    Patterns()
        : dash(compile(dashPattern)), trailing(compile(trailingPattern)), collapse(compile(collapsePattern)) {}

    std::unique_ptr<icu::RegexPattern> dash;
    std::unique_ptr<icu::RegexPattern> trailing;
    std::unique_ptr<icu::RegexPattern> collapse;

private:
    static std::unique_ptr<icu::RegexPattern> compile(const char* pattern) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, parseError, status));
        if (U_FAILURE(status) || !compiled) std::abort();  // a fault of this source file
        return compiled;
    }
};

const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

// A stretch of UTF-16 units [first, second) where a match may lie.
using Window = std::pair<std::int32_t, std::int32_t>;

bool isBlank(char32_t c) { return c == U' ' || c == U'\t'; }
bool isDash(char32_t c) { return c >= 0x2013 && c <= 0x2015; }

// Every match of the dash pattern holds one dash and the blanks around it.
template <class Char>
std::vector<Window> dashWindows(std::basic_string_view<Char> t, bool firstOnly = false) {
    std::vector<Window> out;
    const std::size_t n = t.size();
    for (std::size_t d = 0; d < n; ++d) {
        if (!isDash(t[d])) continue;
        std::size_t a = d;
        while (a > 0 && isBlank(t[a - 1])) --a;
        std::size_t b = d + 1;
        while (b < n && isBlank(t[b])) ++b;
        out.emplace_back(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
        if (firstOnly) break;
    }
    return out;
}

// Every match of the trailing and collapse patterns is one whole run of
// blanks: the runs before LF, CR LF or the end, or the runs of two or more.
template <class Char>
std::vector<Window> blankRunWindows(std::basic_string_view<Char> t, bool trailing, bool firstOnly = false) {
    std::vector<Window> out;
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        if (!isBlank(t[i])) {
            ++i;
            continue;
        }
        const std::size_t a = i;
        while (i < n && isBlank(t[i])) ++i;
        const std::size_t b = i;
        const bool wanted = trailing ? (b == n || t[b] == U'\n' || (t[b] == U'\r' && b + 1 < n && t[b + 1] == U'\n'))
                                     : b - a >= 2;
        if (wanted) {
            out.emplace_back(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
            if (firstOnly) break;
        }
    }
    return out;
}

const icu::UnicodeString& emptyText() {
    static const icu::UnicodeString empty;
    return empty;
}

// This thread's matcher of a pattern, made on first use and then reset to each
// text: making a matcher allocates its backtracking stack, a cost that a
// document would otherwise pay once per paragraph. Null if ICU cannot make one.
icu::RegexMatcher* threadMatcher(const icu::RegexPattern& pattern) {
    thread_local std::vector<std::pair<const icu::RegexPattern*, std::unique_ptr<icu::RegexMatcher>>> matchers;
    for (auto& [p, m] : matchers)
        if (p == &pattern) return m.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> made(pattern.matcher(emptyText(), status));
    if (U_FAILURE(status) || !made) return nullptr;
    matchers.emplace_back(&pattern, std::move(made));
    return matchers.back().second.get();
}

// Replaces the matches of the pattern by a literal text, the same matches a
// search over the whole text finds (left to right, never overlapping), but
// searching only inside the windows, which hold every place a match can lie.
// The windows are ascending; lookbehind and lookahead see past their bounds.
// Besides sparing the search of every other position, this keeps the passes
// linear: over the whole text, the trailing pattern retries at every position
// of a long run of blanks that no line end follows (quadratic in its length).
//
// The pattern runs over a short UTF-16 copy of each window with the code point
// before it and the two after it, all that the patterns look around (the end
// of the copy is the end of the text only where the text ends there), so the
// text itself is never converted whole, and it is rewritten in place.
bool replaceInWindows(const icu::RegexPattern& pattern, std::u32string& text, const std::vector<Window>& windows,
                      std::u32string_view literal) {
    if (windows.empty()) return false;
    icu::RegexMatcher* matcher = threadMatcher(pattern);
    if (!matcher) return false;
    // Leaves the matcher pointing at a text that outlives it on every exit.
    struct Detach {
        icu::RegexMatcher* m;
        ~Detach() { m->reset(emptyText()); }
    } detach{matcher};
    const std::size_t n = text.size();
    std::vector<std::pair<std::size_t, std::size_t>> matches;  // code point ranges, ascending
    std::u16string piece;
    std::vector<std::size_t> pointAt;  // UTF-16 offset in the piece -> code point index in the text
    UErrorCode status = U_ZERO_ERROR;
    std::size_t copied = 0;
    for (auto [windowFirst, windowLimit] : windows) {
        const std::size_t first = std::max(static_cast<std::size_t>(windowFirst), copied);
        const auto limit = static_cast<std::size_t>(windowLimit);
        if (first >= limit) continue;
        const std::size_t from = first > 0 ? first - 1 : 0;
        const std::size_t to = std::min(n, limit + 2);
        piece.clear();
        pointAt.clear();
        std::int32_t regionStart = 0, regionLimit = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (i == first) regionStart = static_cast<std::int32_t>(piece.size());
            if (i == limit) regionLimit = static_cast<std::int32_t>(piece.size());
            const char32_t c = text[i];
            if (c >= 0x10000 && c <= 0x10FFFF) {
                pointAt.push_back(i);
                pointAt.push_back(i);
                piece.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                piece.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                pointAt.push_back(i);
                piece.push_back(static_cast<char16_t>(c));
            }
        }
        if (limit == to) regionLimit = static_cast<std::int32_t>(piece.size());
        pointAt.push_back(to);
        const icu::UnicodeString input(false, piece.data(), static_cast<std::int32_t>(piece.size()));
        matcher->reset(input);
        matcher->region(regionStart, regionLimit, status);
        matcher->useTransparentBounds(true);
        matcher->useAnchoringBounds(false);
        while (U_SUCCESS(status) && matcher->find()) {
            const std::int32_t start = matcher->start(status);
            const std::int32_t end = matcher->end(status);
            if (U_FAILURE(status)) break;
            matches.emplace_back(pointAt[static_cast<std::size_t>(start)], pointAt[static_cast<std::size_t>(end)]);
            copied = matches.back().second;
        }
        matcher->reset(emptyText());  // `input` reads `piece`, which the next window rewrites
        if (U_FAILURE(status)) return false;
    }
    if (matches.empty()) return false;
    std::int64_t growth = 0;
    bool lengthens = false;
    for (const auto& [start, end] : matches) {
        growth += static_cast<std::int64_t>(literal.size()) - static_cast<std::int64_t>(end - start);
        lengthens = lengthens || literal.size() > end - start;
    }
    if (lengthens) {
        // A match gives way to a longer literal (a lone dash becomes " - "): written anew.
        std::u32string out;
        out.reserve(static_cast<std::size_t>(static_cast<std::int64_t>(n) + std::max<std::int64_t>(growth, 0)));
        std::size_t read = 0;
        for (const auto& [start, end] : matches) {
            out.append(text, read, start - read);
            out.append(literal);
            read = end;
        }
        out.append(text, read, std::u32string::npos);
        text = std::move(out);
        return true;
    }
    // Every match gives way to a literal no longer than itself: closed up in place.
    std::size_t write = matches.front().first;
    std::size_t read = write;
    for (const auto& [start, end] : matches) {
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(read), text.begin() + static_cast<std::ptrdiff_t>(start),
                  text.begin() + static_cast<std::ptrdiff_t>(write));
        write += start - read;
        std::copy(literal.begin(), literal.end(), text.begin() + static_cast<std::ptrdiff_t>(write));
        write += literal.size();
        read = end;
    }
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(read), text.end(), text.begin() + static_cast<std::ptrdiff_t>(write));
    write += n - read;
    text.resize(write);
    return true;
}

// CR LF to LF, then every remaining CR to LF, in place.
void unifyLineEnds(std::u32string& cps) {
    std::size_t w = 0;
    const std::size_t n = cps.size();
    for (std::size_t r = 0; r < n; ++r) {
        const char32_t c = cps[r];
        if (c == U'\r') {
            if (r + 1 < n && cps[r + 1] == U'\n') continue;  // the LF follows
            cps[w++] = U'\n';
        } else {
            cps[w++] = c;
        }
    }
    cps.resize(w);
}

bool anyPrepass(const CleanOptions& o) {
    return o.nfc || o.nfkc || o.newlines || o.gutters || o.punct || o.trailing || o.collapse;
}

// The walk of applyClean over code points, writing UTF-8.
std::string applyCleanCodePoints(std::u32string_view cps, const FlagSet& enabled) {
    std::string out;
    out.reserve(cps.size());
    Detail::Walk walk(cps);
    std::optional<char32_t> prevKept;
    const std::size_t n = cps.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t cp = cps[i];
        if (cp < 0x80 && Detail::cannotBeFinding(cp)) {
            out.push_back(static_cast<char>(cp));
            prevKept = cp;
            continue;
        }
        if (const auto v = walk.classify(i, prevKept)) {
            if (v->flag != Flag::gutters && enabled.contains(v->flag)) {
                if (!v->replacement.empty()) {
                    out.append(v->replacement);
                    prevKept = *lastCodePoint(v->replacement);
                }
                continue;
            }
        }
        Common::appendUtf8(out, cp);
        if (!TableAccess::inGlue(cp)) prevKept = cp;
    }
    return out;
}

}  // namespace

FlagSet enabledFlags(const CleanOptions& options) {
    FlagSet flags{Flag::default_};
    for (const auto& [field, flag] : flagByOption) {
        if (options.*field) flags.insert(flag);
    }
    return flags;
}

namespace Detail {

static bool allAscii(std::u32string_view cps) {
    char32_t any = 0;
    for (char32_t c : cps) any |= c;
    return any < 0x80;
}

std::u32string prepass(std::u32string cps, const CleanOptions& options) {
    // ASCII text is in every normalisation form already.
    if ((options.nfkc || options.nfc) && !allAscii(cps)) {
        if (options.nfkc) nfkcInPlace(cps);
        else nfcInPlace(cps);
    }
    if (options.newlines) unifyLineEnds(cps);
    if (options.gutters) stripGuttersInPlace(cps);

    // The pattern passes run only where each can match. The places are found once
    // and found again only where a pass before changed the text.
    const std::u32string_view view(cps);
    const std::vector<Window> dash = options.punct ? dashWindows(view) : std::vector<Window>();
    std::vector<Window> trailing = options.trailing ? blankRunWindows(view, true) : std::vector<Window>();
    std::vector<Window> collapse = options.collapse ? blankRunWindows(view, false) : std::vector<Window>();
    if (dash.empty() && trailing.empty() && collapse.empty()) return cps;

    const auto& p = patterns();
    bool changed = !dash.empty() && replaceInWindows(*p.dash, cps, dash, U" - ");
    if (options.trailing) {
        if (changed) trailing = blankRunWindows(std::u32string_view(cps), true);
        changed = replaceInWindows(*p.trailing, cps, trailing, U"") || changed;
    }
    if (options.collapse) {
        if (changed) collapse = blankRunWindows(std::u32string_view(cps), false);
        replaceInWindows(*p.collapse, cps, collapse, U" ");
    }
    return cps;
}

}  // namespace Detail

std::string prepass(std::string_view text, const CleanOptions& options) {
    if (!anyPrepass(options)) return std::string(text);
    return fromCodePoints(Detail::prepass(toCodePoints(text), options));
}

namespace {

// The text with every character kept: the text itself when it is well-formed
// (no U+FFFD stands for an ill-formed byte), else its scalars re-encoded.
std::string keptAsIs(std::string_view text, std::u32string_view cps) {
    if (cps.find(U'\uFFFD') == std::u32string_view::npos) return std::string(text);
    return fromCodePoints(cps);
}

}  // namespace

std::string applyClean(std::string_view text, const FlagSet& enabled) {
    const auto cps = toCodePoints(text);
    if (Detail::possibleFindings(cps) == 0) return keptAsIs(text, cps);
    return applyCleanCodePoints(cps, enabled);
}

CleanResult clean(std::string_view text, const CleanOptions& options) {
    const FlagSet enabled = enabledFlags(options);
    auto input = toCodePoints(text);
    const std::size_t bound = Detail::possibleFindings(input);

    CleanResult result;
    // The findings describe the text as given; they are taken first, so that
    // the passes can then work on the input's own code points.
    result.findings = Detail::findings(input, enabled, bound);
    result.summary = summarize(result.findings);
    if (anyPrepass(options)) {
        result.text = applyCleanCodePoints(Detail::prepass(std::move(input), options), enabled);
    } else if (bound == 0) {
        result.text = keptAsIs(text, input);  // nothing to remove or replace
    } else {
        result.text = applyCleanCodePoints(input, enabled);
    }
    return result;
}

struct CleanScratch::Buffers {};

CleanScratch::CleanScratch() : buffers_(std::make_unique<Buffers>()) {}
CleanScratch::~CleanScratch() = default;
CleanScratch::CleanScratch(CleanScratch&&) noexcept = default;
CleanScratch& CleanScratch::operator=(CleanScratch&&) noexcept = default;

void cleanInto(std::string_view text, const CleanOptions& options, CleanResult& out, CleanScratch& /*scratch*/) {
    out = clean(text, options);
}

std::string cleanText(std::string_view text, const CleanOptions& options) {
    const FlagSet enabled = enabledFlags(options);
    if (!anyPrepass(options)) return applyClean(text, enabled);
    return applyCleanCodePoints(Detail::prepass(toCodePoints(text), options), enabled);
}

}  // namespace ParvelleEngine
