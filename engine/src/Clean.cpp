#include "engine/Clean.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <memory>
#include <vector>
#include <mutex>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "Blocks.h"
#include "ClassifierInternal.h"
#include "TableAccess.h"
#include "common/Memory.h"
#include "common/Unicode.h"
#include "engine/Classifier.h"
#include "engine/Normalization.h"
#include "engine/Scan.h"
#include "engine/UnicodeData.h"
#include "NormalizationData.h"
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

#undef PARVELLE_NON_SPACE

// The two blank passes are patterns too, matched without a search (see
// replaceBlankWindows):
//   trailing: blanks before LF, CR LF or the end of the text, [ \t]+(?=\r?\n|\z)
//   collapse: two or more blanks between two non-space characters,
//             (?<=NON_SPACE)[ \t]{2,}(?=NON_SPACE)

class Patterns {
public:
    Patterns() : dash(compile(dashPattern)) {}

    std::unique_ptr<icu::RegexPattern> dash;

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
void dashWindows(std::u32string_view t, std::vector<Window>& out) {
    out.clear();
    const std::size_t n = t.size();
    for (std::size_t d = 0; d < n; ++d) {
        if (!isDash(t[d])) continue;
        std::size_t a = d;
        while (a > 0 && isBlank(t[a - 1])) --a;
        std::size_t b = d + 1;
        while (b < n && isBlank(t[b])) ++b;
        out.emplace_back(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
    }
}

// Every match of the trailing and collapse patterns is one whole run of
// blanks: the runs before LF, CR LF or the end (into `trailing`), and the runs
// of two or more (into `collapse`), found in one walk. Either may be null.
void blankRunWindows(std::u32string_view t, std::vector<Window>* trailing, std::vector<Window>* collapse) {
    if (trailing) trailing->clear();
    if (collapse) collapse->clear();
    const std::size_t n = t.size();
    const char32_t* p = t.data();
    // A blank that another blank, a CR, an LF or the end follows: the first of
    // every run that either pass can want. Other text is passed over eight
    // code points at a time.
    const auto starts = [&](std::size_t i) {
        const char32_t d = i + 1 < n ? p[i + 1] : U'\n';
        return isBlank(p[i]) && (isBlank(d) || d == U'\n' || d == U'\r');
    };
    std::size_t i = 0;
    while (i < n) {
        while (i + 9 <= n && !Blocks::anyBlankBeforeBlankOrBreak(p + i)) i += 8;
        while (i < n && !starts(i)) ++i;
        if (i >= n) break;
        const std::size_t a = i;
        while (i < n && isBlank(p[i])) ++i;
        const std::size_t b = i;
        const Window window(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
        if (trailing && (b == n || p[b] == U'\n' || (p[b] == U'\r' && b + 1 < n && p[b + 1] == U'\n'))) {
            trailing->push_back(window);
        }
        if (collapse && b - a >= 2) collapse->push_back(window);
    }
}

// What the passes after normalisation could act on, found in one walk that
// looks at many code points at a time. A pass whose answer is no has nothing
// to do.
struct Survey {
    bool cr = false;          // a CR
    bool dash = false;        // an en dash, em dash or horizontal bar
    bool gutterMark = false;  // a character that can be a gutter mark
    bool blankPair = false;   // two blanks in a row
    bool blankBreak = false;  // a blank before CR, LF or the end
};

Survey survey(std::u32string_view t) {
    const std::size_t n = t.size();
    Survey s;
    if (n == 0) return s;
    unsigned cr = 0, dash = 0, gutter = 0, pair = 0, brk = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const char32_t c = t[i];
        const char32_t d = t[i + 1];
        const unsigned blank = (c == U' ') | (c == U'\t');
        cr |= c == U'\r';
        dash |= c - 0x2013u < 3u;
        gutter |= (c - 0x2502u < 2u) | (c - 0x258Cu < 4u);
        pair |= blank & ((d == U' ') | (d == U'\t'));
        brk |= blank & ((d == U'\n') | (d == U'\r'));
    }
    const char32_t last = t[n - 1];
    cr |= last == U'\r';
    dash |= last - 0x2013u < 3u;
    gutter |= (last - 0x2502u < 2u) | (last - 0x258Cu < 4u);
    brk |= isBlank(last) ? 1u : 0u;
    s.cr = cr != 0;
    s.dash = dash != 0;
    s.gutterMark = gutter != 0;
    s.blankPair = pair != 0;
    s.blankBreak = brk != 0;
    return s;
}

bool containsCodePoint(std::u32string_view t, char32_t c) {
    bool any = false;
    for (char32_t x : t) any |= x == c;  // no early exit: many code points at a time
    return any;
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

// The buffers of the pattern passes, kept from call to call.
struct WindowBuffers {
    std::vector<std::pair<std::size_t, std::size_t>> matches;  // code point ranges, ascending
    std::u16string piece;
    std::vector<std::size_t> pointAt;  // UTF-16 offset in the piece -> code point index in the text
    std::u32string rewritten;
};

bool replaceMatches(std::u32string& text, std::u32string_view literal, WindowBuffers& buffers);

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
                      std::u32string_view literal, WindowBuffers& buffers) {
    if (windows.empty()) return false;
    icu::RegexMatcher* matcher = threadMatcher(pattern);
    if (!matcher) return false;
    // Leaves the matcher pointing at a text that outlives it on every exit.
    struct Detach {
        icu::RegexMatcher* m;
        ~Detach() { m->reset(emptyText()); }
    } detach{matcher};
    const std::size_t n = text.size();
    auto& matches = buffers.matches;
    auto& piece = buffers.piece;
    auto& pointAt = buffers.pointAt;
    matches.clear();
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
    return replaceMatches(text, literal, buffers);
}

// Replaces buffers.matches (ascending code point ranges, apart) by the literal.
bool replaceMatches(std::u32string& text, std::u32string_view literal, WindowBuffers& buffers) {
    const auto& matches = buffers.matches;
    const std::size_t n = text.size();
    if (matches.empty()) return false;
    std::int64_t growth = 0;
    bool lengthens = false;
    for (const auto& [start, end] : matches) {
        growth += static_cast<std::int64_t>(literal.size()) - static_cast<std::int64_t>(end - start);
        lengthens = lengthens || literal.size() > end - start;
    }
    if (lengthens) {
        // A match gives way to a longer literal (a lone dash becomes " - "): written anew.
        std::u32string& out = buffers.rewritten;
        out.clear();
        out.reserve(static_cast<std::size_t>(static_cast<std::int64_t>(n) + std::max<std::int64_t>(growth, 0)));
        std::size_t read = 0;
        for (const auto& [start, end] : matches) {
            out.append(text, read, start - read);
            out.append(literal);
            read = end;
        }
        out.append(text, read, std::u32string::npos);
        text.swap(out);  // the old text's buffer serves the next rewrite, unless it is large
        if (out.capacity() > (std::size_t{1} << 18)) std::u32string().swap(out);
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

// The space characters of the collapse pattern's lookaround: a blank run is
// collapsed only between two characters outside this set.
bool isPatternSpace(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The trailing and collapse patterns need no search: every match is a whole
// blank run (see blankRunWindows), so a trailing window is a match as it is,
// and a collapse window is one exactly when a character outside the space
// set stands on each side of it (the lookbehind and lookahead). `between`
// asks for that. Gives what replaceInWindows gives with the pattern.
bool replaceBlankWindows(std::u32string& text, const std::vector<Window>& windows, std::u32string_view literal,
                         bool between, WindowBuffers& buffers) {
    auto& matches = buffers.matches;
    matches.clear();
    const std::size_t n = text.size();
    for (auto [first, limit] : windows) {
        const auto a = static_cast<std::size_t>(first);
        const auto b = static_cast<std::size_t>(limit);
        if (between && (a == 0 || b >= n || isPatternSpace(text[a - 1]) || isPatternSpace(text[b]))) continue;
        matches.emplace_back(a, b);
    }
    return replaceMatches(text, literal, buffers);
}

// CR LF to LF, then every remaining CR to LF, in place, from the first CR on.
void unifyLineEnds(std::u32string& cps) {
    const std::size_t n = cps.size();
    std::size_t w = cps.find(U'\r');
    if (w == std::u32string::npos) return;
    for (std::size_t r = w; r < n; ++r) {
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

// A change the blank passes make to UTF-8 text: the bytes [first, last), whole
// characters, give way to `literal` (nothing, or one space).
struct ByteEdit {
    std::size_t first;
    std::size_t last;
    std::string_view literal;
};

// The code point that starts at p[i] in well-formed UTF-8.
char32_t codePointAt(const unsigned char* p, std::size_t i) {
    const unsigned char b0 = p[i];
    if (b0 < 0x80) return b0;
    if (b0 < 0xE0) return (char32_t{b0 & 0x1Fu} << 6) | (p[i + 1] & 0x3Fu);
    if (b0 < 0xF0) return (char32_t{b0 & 0x0Fu} << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
    return (char32_t{b0 & 0x07u} << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
}

// The code point that ends at p[i - 1] in well-formed UTF-8 (i > 0).
char32_t codePointBefore(const unsigned char* p, std::size_t i) {
    std::size_t start = i - 1;
    while ((p[start] & 0xC0) == 0x80) --start;
    return codePointAt(p, start);
}

// The trailing and collapse passes as edits of well-formed UTF-8 text, found
// one after another as a writer asks for them: the runs that blankRunWindows
// finds on its code points, judged as replaceBlankWindows judges them. A run
// that trailing removes is never one that collapse would shorten (a line end
// or the end follows it), and removing it leaves every other run and its
// neighbours as they were, so both passes are judged on the text as given
// and made in one go. With `noBreakAsBlank` a no-break space counts as a
// blank (the text as NFKC leaves it, when a no-break space is all that NFKC
// changes). No run starts before byte `from`.
class BlankEdits {
public:
    BlankEdits() = default;
    BlankEdits(std::string_view text, std::size_t from, bool trailing, bool collapse, bool noBreakAsBlank)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()), i_(from), trailing_(trailing),
          collapse_(collapse), noBreakAsBlank_(noBreakAsBlank) {
        if (!trailing && !collapse) i_ = n_;
    }

    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // The next edit, or one that starts at `none` when none is left.
    ByteEdit next() {
        for (;;) {
            i_ = nextStart(i_);
            if (i_ >= n_) return {none, none, {}};
            const std::size_t a = i_;
            std::size_t blanks = 0;
            for (std::size_t w = width(i_); w != 0; w = i_ < n_ ? width(i_) : 0) {
                i_ += w;
                ++blanks;
            }
            const std::size_t b = i_;
            const bool beforeBreak =
                b == n_ || p_[b] == '\n' || (p_[b] == '\r' && b + 1 < n_ && p_[b + 1] == '\n');
            if (trailing_ && beforeBreak) return {a, b, ""};
            if (collapse_ && blanks >= 2 && a > 0 && b < n_ && !isPatternSpace(codePointBefore(p_, a)) &&
                !isPatternSpace(codePointAt(p_, b))) {
                return {a, b, " "};
            }
        }
    }

private:
    // The bytes of the blank at p[i], 0 if there is none.
    std::size_t width(std::size_t i) const {
        if (p_[i] == ' ' || p_[i] == '\t') return 1;
        return noBreakAsBlank_ && p_[i] == 0xC2 && i + 1 < n_ && p_[i + 1] == 0xA0 ? 2 : 0;
    }

    // A blank that another blank, a CR, an LF or the end follows: the first of
    // every run that either pass can want.
    bool starts(std::size_t i) const {
        const std::size_t w = width(i);
        if (w == 0) return false;
        const std::size_t j = i + w;
        return j == n_ || p_[j] == '\n' || p_[j] == '\r' || width(j) != 0;
    }

    // The next start from `i` on, or the end. The last sixteen bytes or fewer
    // are looked at in a copy that an LF follows, as the end does a blank.
    std::size_t nextStart(std::size_t i) const {
        while (i + 17 <= n_) {
            const unsigned candidates = Blocks::blankRunStarts(p_ + i, noBreakAsBlank_);
            if (candidates == 0) {
                i += 16;
                continue;
            }
            i += static_cast<std::size_t>(std::countr_zero(candidates));
            if (starts(i)) return i;
            ++i;
        }
        if (i >= n_) return n_;
        unsigned char tail[32] = {};
        std::memcpy(tail, p_ + i, n_ - i);
        tail[n_ - i] = '\n';
        unsigned candidates = Blocks::blankRunStarts(tail, noBreakAsBlank_) & ((1u << (n_ - i)) - 1);
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(candidates));
            if (starts(at)) return at;
        }
        return n_;
    }

    const unsigned char* p_ = nullptr;
    std::size_t n_ = 0;
    std::size_t i_ = 0;
    bool trailing_ = false;
    bool collapse_ = false;
    bool noBreakAsBlank_ = false;
};

bool anyPrepass(const CleanOptions& o) {
    return o.nfc || o.nfkc || o.newlines || o.gutters || o.punct || o.trailing || o.collapse;
}

// A printable ASCII character, tab, LF or CR: never a finding.
inline bool quietAscii(char32_t c) { return (c - 0x20u < 0x5Fu) | (c == U'\t') | (c == U'\n') | (c == U'\r'); }

inline std::size_t utf8Length(char32_t c) {
    return 1 + (c >= 0x80 ? 1 : 0) + (c >= 0x800 ? 1 : 0) + (c >= 0x10000 ? 1 : 0);
}

// The first index from `i` on whose character could be a finding, or the end.
// Runs of quiet ASCII go eight at a time. Adds the UTF-8 length of what it
// passes over to `*bytes` when that is given.
inline std::size_t skipQuiet(std::u32string_view cps, std::size_t i, const std::uint8_t* rows, std::size_t* bytes) {
    const std::size_t n = cps.size();
    const char32_t* p = cps.data();
    for (;;) {
        // Printable ASCII alone; tab, LF and CR are rare enough to go one by one.
        const std::size_t blockStart = i;
        while (i + 8 <= n && !Blocks::anyOutside(p + i, 0x20, 0x5F)) i += 8;
        if (bytes) *bytes += i - blockStart;
        if (i >= n) return n;
        const char32_t c = p[i];
        if (c < 0x80 ? !quietAscii(c) : (c >= 0x110000 || rows[c] != 0)) return i;
        if (bytes) *bytes += utf8Length(c);
        ++i;
    }
}

// skipQuiet for a walk over a well-formed text that knows the bytes of its
// UTF-8 `source` that are neither quiet ASCII nor continuation bytes (the
// `stops`, ascending: the lead byte of every character above ASCII and every
// other ASCII character): between two of them stands quiet ASCII alone, one
// byte per code point, passed over at once. `*byte` is where cps[i] starts;
// `*next` is the first stop not yet passed.
inline std::size_t skipQuietStops(std::u32string_view cps, std::size_t i, const std::uint8_t* rows, std::size_t* byte,
                                  std::size_t sourceSize, std::span<const std::size_t> stops, std::size_t* next) {
    const std::size_t n = cps.size();
    for (;;) {
        while (*next < stops.size() && stops[*next] < *byte) ++*next;
        const std::size_t to = *next < stops.size() ? stops[*next] : sourceSize;
        i += to - *byte;
        *byte = to;
        if (i >= n) return n;
        const char32_t c = cps[i];
        if (c < 0x80 ? !quietAscii(c) : (c >= 0x110000 || rows[c] != 0)) return i;
        *byte += utf8Length(c);
        ++i;
    }
}

// The last scalar of a replacement (all of them end in ASCII but one may not).
inline char32_t lastOf(std::string_view replacement) {
    const auto last = static_cast<unsigned char>(replacement.back());
    return last < 0x80 ? last : *lastCodePoint(replacement);
}

// The findings of a text, into a result (whose list keeps its storage from
// text to text) or to a sink, with the counts per action.
class FindingWriter {
public:
    FindingWriter(CleanResult& out, const FlagSet& enabled, FindingSink* sink)
        : out_(out), enabled_(enabled), sink_(sink) {
        out_.summary = CleanSummary{};
        out_.findings.clear();
    }

    void add(std::size_t index, std::int64_t line, std::int64_t col, char32_t cp, const Detail::Verdict& v) {
        const Action action = Detail::actionFor(v, enabled_);
        if (sink_) sink_->found(static_cast<std::int64_t>(index), line, col, cp, v.kind, v.flag, action);
        else out_.findings.appendFound(static_cast<std::int64_t>(index), line, col, cp, v.kind, v.flag, action);
        switch (action) {
            case Action::removed: ++out_.summary.removed; break;
            case Action::replaced: ++out_.summary.replaced; break;
            case Action::keptLoadBearing: ++out_.summary.keptLoadBearing; break;
            case Action::foundNotTargeted: ++out_.summary.foundNotTargeted; break;
        }
    }

private:
    CleanResult& out_;
    const FlagSet& enabled_;
    FindingSink* sink_;
};

// Writes a text from its UTF-8 source: what is kept is copied, and the edits
// of the blank passes (ascending, apart, on whole characters) are made on the
// way. A finding that an edit covers (a no-break space among blanks) goes
// with the edit.
class SourceWriter {
public:
    SourceWriter(std::string& out, std::string_view source, BlankEdits edits)
        : out_(out), source_(source), edits_(edits), edit_(edits_.next()) {}

    // The source up to byte `to` is kept.
    void keepTo(std::size_t to) {
        while (pos_ < to) {
            if (edit_.first < to) {
                out_.append(source_.data() + pos_, edit_.first - pos_);
                out_.append(edit_.literal);
                pos_ = edit_.last;
                edit_ = edits_.next();
            } else {
                out_.append(source_.data() + pos_, to - pos_);
                pos_ = to;
            }
        }
    }

    // The character at bytes [at, end) gives way to `literal`.
    void replace(std::size_t at, std::size_t end, std::string_view literal) {
        keepTo(at);
        if (pos_ > at) return;  // an edit made already covers it
        if (edit_.first == at) {
            keepTo(at + 1);  // an edit starts with it
            return;
        }
        out_.append(literal);
        pos_ = end;
    }

private:
    std::string& out_;
    std::string_view source_;
    BlankEdits edits_;
    ByteEdit edit_;  // the next edit not yet made
    std::size_t pos_ = 0;
};

// One walk over the code points: the findings of the text (when `findings`),
// and the text with each finding whose flag is enabled removed or replaced
// (when `text`; gutter marks excepted: only the gutter pass removes those).
// The two keep their own last kept character: the findings describe the text
// as given, the clean what is left of it. Returns how many characters could
// be findings. A text left as it was is not written: `*unchanged` says so.
// When `source` is given it is exactly the UTF-8 of the code points, and what
// is kept is copied from it rather than encoded anew, with the blank passes'
// `edits` of it made on the way (see fusedBlankPasses: the walk then cleans
// the text as those passes leave it). A text left as it was by the walk
// itself counts as unchanged, edits or not. `stops`, when given with a
// source, are the survey's (see skipQuietStops).
template <bool Findings, bool Text>
std::size_t walk(std::u32string_view cps, const FlagSet& enabled, FindingWriter* findings, std::string* text,
                 bool* unchanged, const std::string_view* source = nullptr, const BlankEdits& edits = {},
                 const std::vector<std::size_t>* stops = nullptr) {
    const std::uint8_t* rows = Detail::findingRows();
    const std::size_t n = cps.size();
    std::size_t possible = 0;
    std::size_t byte = 0;  // with a source: the byte where cps[i] starts
    std::size_t* const counting = Text && source ? &byte : nullptr;
    std::size_t nextStop = 0;
    const bool byStops = counting && stops;
    const auto skip = [&](std::size_t from) {
        return byStops ? skipQuietStops(cps, from, rows, counting, source->size(), *stops, &nextStop)
                       : skipQuiet(cps, from, rows, counting);
    };
    std::size_t i = skip(0);
    if (i == n) {
        if constexpr (Text) *unchanged = true;
        return 0;
    }
    Detail::Walk classifier(cps);
    std::optional<char32_t> scanKept;   // for the findings
    std::optional<char32_t> cleanKept;  // for the text
    std::int64_t line = 1;
    std::size_t lineStart = 0;  // index after the last LF before `counted`
    std::size_t counted = 0;    // LFs before this index are counted in `line`
    std::size_t keptFrom = 0;   // start of the characters kept but not yet written
    std::optional<SourceWriter> writer;
    if (Text && source) writer.emplace(*text, *source, edits);
    std::size_t from = 0;       // the walk's position before the skip
    while (i < n) {
        if (i > from) {
            scanKept = cps[i - 1];  // quiet characters are never glue
            cleanKept = cps[i - 1];
        }
        const char32_t cp = cps[i];
        ++possible;
        const bool glue = cp >= 0x80 && Detail::glueByRow(rows, cp);
        const std::optional<char32_t> scanKeptBefore = scanKept;
        const auto verdict = classifier.classify(i, Findings ? scanKept : cleanKept);
        if constexpr (Findings) {
            if (verdict) {
                const std::size_t lineEnds = Blocks::count(cps.data() + counted, i - counted, U'\n');
                if (lineEnds > 0) {
                    line += static_cast<std::int64_t>(lineEnds);
                    std::size_t k = i;
                    while (cps[k - 1] != U'\n') --k;
                    lineStart = k;
                }
                counted = i;
                findings->add(i, line, static_cast<std::int64_t>(i - lineStart) + 1, cp, *verdict);
            }
            if (!glue) scanKept = cp;
        }
        if constexpr (Text) {
            auto cleanVerdict = verdict;
            // Only glue depends on the last kept character.
            if (Findings && verdict && glue && cleanKept != scanKeptBefore) {
                cleanVerdict = classifier.classify(i, cleanKept);
            }
            if (cleanVerdict && cleanVerdict->flag != Flag::gutters && enabled.contains(cleanVerdict->flag)) {
                if (writer) {
                    writer->replace(byte, byte + utf8Length(cp), cleanVerdict->replacement);
                } else {
                    Common::appendUtf8(*text, cps.substr(keptFrom, i - keptFrom));
                    text->append(cleanVerdict->replacement);
                }
                if (!cleanVerdict->replacement.empty()) cleanKept = lastOf(cleanVerdict->replacement);
                keptFrom = i + 1;
            } else if (!glue) {
                cleanKept = cp;
            }
        }
        from = i + 1;
        if (counting) byte += utf8Length(cp);
        i = skip(from);
    }
    if constexpr (Text) {
        *unchanged = keptFrom == 0;
        if (keptFrom > 0) {
            if (writer) writer->keepTo(source->size());
            else Common::appendUtf8(*text, cps.substr(keptFrom));
        }
    }
    return possible;
}

}  // namespace

FlagSet enabledFlags(const CleanOptions& options) {
    FlagSet flags{Flag::default_};
    for (const auto& [field, flag] : flagByOption) {
        if (options.*field) flags.insert(flag);
    }
    return flags;
}

struct CleanScratch::Buffers {
    std::u32string cps;
    std::vector<Window> dash;
    std::vector<Window> trailing;
    std::vector<Window> collapse;
    WindowBuffers windows;
    std::vector<std::size_t> stops;
};

namespace {

// The passes on the code points, in place; false when nothing changed.
// `known`, when given, is what the text holds for the passes after normalisation.
// `plainPrefix` is where the normalisation can start to change the text.
bool prepassInPlace(std::u32string& cps, const CleanOptions& options, CleanScratch::Buffers& b,
                    const Survey* known = nullptr, std::size_t plainPrefix = 0) {
    bool changed = false;
    if (options.nfkc || options.nfc) changed = Detail::normalizeInPlace(cps, options.nfkc, plainPrefix);
    if (!(options.newlines || options.gutters || options.punct || options.trailing || options.collapse)) return changed;
    const Survey s = known && !changed ? *known : survey(cps);
    if (options.newlines && s.cr) {
        unifyLineEnds(cps);
        changed = true;
    }
    // The places of the blank passes are found once, and found again only
    // where a pass before changed the text in a way that can make new ones.
    bool blanksMoved = false;
    if (options.gutters && s.gutterMark && Detail::stripGuttersInPlace(cps)) {
        changed = true;
        blanksMoved = true;
    }
    if (options.punct && s.dash) {
        dashWindows(cps, b.dash);
        if (replaceInWindows(*patterns().dash, cps, b.dash, U" - ", b.windows)) {
            changed = true;
            blanksMoved = true;
        }
    }
    const bool trailing = options.trailing && (blanksMoved || s.blankBreak);
    const bool collapse = options.collapse && (blanksMoved || s.blankPair);
    if (!trailing && !collapse) return changed;
    blankRunWindows(cps, trailing ? &b.trailing : nullptr, collapse ? &b.collapse : nullptr);
    bool trimmed = false;
    if (trailing && replaceBlankWindows(cps, b.trailing, U"", false, b.windows)) {
        changed = true;
        trimmed = true;
    }
    if (collapse) {
        if (trimmed) blankRunWindows(cps, nullptr, &b.collapse);
        changed = replaceBlankWindows(cps, b.collapse, U" ", true, b.windows) || changed;
    }
    return changed;
}

// The text with every character kept: the text itself when it is well-formed
// (no U+FFFD stands for an ill-formed byte), else its scalars re-encoded.
void keepAsIs(std::string_view text, std::u32string_view cps, std::string& out) {
    if (!containsCodePoint(cps, U'\uFFFD')) out.assign(text);
    else Common::appendUtf8(out, cps);
}

// The same, told whether the text is well-formed.
void keepAsIs(std::string_view text, std::u32string_view cps, bool wellFormed, std::string& out) {
    if (wellFormed) out.assign(text);
    else Common::appendUtf8(out, cps);
}

// One walk over the UTF-8 bytes, sixteen at a time: whether the text is quiet
// ASCII alone (printable, tab, LF, CR: no findings, and its own code points),
// what the passes after normalisation could act on, and, when a form is
// asked for, what the normalisation can change. The dashes are E2 80 93-95,
// the gutter marks E2 94 82-83 and E2 96 8C-8F; the characters above ASCII
// are looked at one by one.
struct ByteSurvey {
    bool quietAscii = true;
    Survey passes;
    // What the form asked for can change; right only for a well-formed text.
    Detail::FormChange form = Detail::FormChange::none;
    // No blank run that the blank passes can want, nor a no-break space,
    // starts before this byte.
    std::size_t firstBlankRun = 0;
};

// `form`: 0 for none, 1 for NFC, 2 for NFKC. `stops`, when given, receives
// the bytes that a walk must look at (see skipQuietStops).
ByteSurvey surveyBytes(std::string_view text, int form, std::vector<std::size_t>* stops) {
    ByteSurvey s;
    if (stops) stops->clear();
    const std::size_t n = text.size();
    if (n == 0) return s;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    unsigned loud = 0, cr = 0, pair = 0, brk = 0;
    std::size_t firstRun = n;
    std::size_t nextLead = 0;  // the characters above ASCII before this byte are looked at
    // The character above ASCII whose lead byte is p[j].
    const auto lookAt = [&](std::size_t j) {
        if (j < nextLead) return;
        nextLead = j + 1;
        const unsigned char c = p[j];
        const unsigned char d = j + 1 < n ? p[j + 1] : 0;
        const unsigned char e = j + 2 < n ? p[j + 2] : 0;
        if (c == 0xE2) {
            s.passes.dash |= d == 0x80 && e >= 0x93 && e <= 0x95;
            s.passes.gutterMark |= (d == 0x94 && (e == 0x82 || e == 0x83)) || (d == 0x96 && e >= 0x8C && e <= 0x8F);
        }
        // A no-break space, or a blank just before it, may start a run.
        if (c == 0xC2 && d == 0xA0) firstRun = std::min(firstRun, j > 0 ? j - 1 : j);
        if (form == 0 || s.form == Detail::FormChange::more) return;
        const std::size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = c & (c < 0xE0 ? 0x1Fu : c < 0xF0 ? 0x0Fu : 0x07u);
        for (std::size_t k = 1; k < length && j + k < n; ++k) cp = (cp << 6) | (p[j + k] & 0x3Fu);
        const auto change = Detail::formChangeOf(cp, form == 2);
        if (change != Detail::FormChange::none) s.form = change;
    };
    // One block of sixteen bytes, `next` the bytes one on; only the lanes
    // below `valid` count.
    const auto block = [&](const unsigned char* at, const unsigned char* next, std::size_t offset, unsigned valid) {
        const Blocks::ByteLanes lanes = Blocks::byteLanes(at, next);
        loud |= lanes.loud & valid;
        cr |= lanes.cr & valid;
        pair |= lanes.blankPair & valid;
        brk |= lanes.blankBreak & valid;
        const unsigned runs = (lanes.blankPair | lanes.blankBreak) & valid;
        if (runs != 0 && firstRun == n) firstRun = offset + static_cast<std::size_t>(std::countr_zero(runs));
        for (unsigned bits = lanes.stop & valid; bits != 0; bits &= bits - 1) {
            const std::size_t j = offset + static_cast<std::size_t>(std::countr_zero(bits));
            if (stops) stops->push_back(j);
            if (p[j] >= 0xC0) lookAt(j);
        }
    };
    std::size_t i = 0;
    for (; i + 17 <= n; i += 16) block(p + i, p + i + 1, i, 0xFFFFu);
    // The last bytes in a copy, where an LF stands for the end (a blank before
    // the end is one before a line end to the passes) and printable ASCII fills the rest.
    // Sixteen bytes or fewer are left.
    unsigned char tail[32];
    std::memset(tail, 'a', sizeof tail);
    std::memcpy(tail, p + i, n - i);
    tail[n - i] = '\n';
    block(tail, tail + 1, i, (1u << (n - i)) - 1);
    s.quietAscii = loud == 0;
    s.passes.cr = cr != 0;
    s.passes.blankPair = pair != 0;
    s.passes.blankBreak = brk != 0;
    s.firstBlankRun = firstRun;
    return s;
}

// Only whether the text is quiet ASCII, sixteen bytes at a time.
bool quietAsciiText(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t loud = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t c = p[i];
        loud |= (static_cast<std::uint8_t>(c - 0x20) >= 0x5F) & (c != '\t') & (c != '\n') & (c != '\r');
    }
    return loud == 0;
}

bool surveyedPassesAct(const Survey& s, const CleanOptions& o) {
    return (o.newlines && s.cr) || (o.gutters && s.gutterMark) || (o.punct && s.dash) ||
           (o.trailing && s.blankBreak) || (o.collapse && s.blankPair);
}

// Reserves room for the findings of a long text up front, for every character
// that could be one: growing the list step by step would copy it.
void reserveFindings(std::u32string_view cps, FindingList& findings) {
    const std::uint8_t* rows = Detail::findingRows();
    const std::size_t n = cps.size();
    std::size_t bound = 0;
    for (std::size_t i = skipQuiet(cps, 0, rows, nullptr); i < n; i = skipQuiet(cps, i + 1, rows, nullptr)) ++bound;
    findings.reserve(bound);
}

// When the passes that act on a well-formed text are the two blank passes
// alone, perhaps after an NFKC that only turns no-break spaces into spaces,
// gives their edits of the text and true: one walk over the text as given
// then makes the findings and the clean. That walk judges every character as
// the clean after the passes would: what the passes change are runs of
// blanks, which hold no finding but no-break spaces (replaced by a space
// either way, as `spaces` is then on), and which every question the
// classifier asks about a neighbour (right-to-left, joining script, emoji or
// CJK base, letters of a block, word boundary, ASCII letter or digit)
// answers alike for a space, a tab, a no-break space, a line end and the end
// of the text. A removed run stands before a line end or the end, a
// shortened run between two characters that are no space, so no gutter
// mark's line changes in what the gutter test reads. A folded no-break space
// would (it is no blank to that test): a text with gutter marks keeps to the
// passes then.
bool fusedBlankPasses(std::string_view text, const CleanOptions& options, const ByteSurvey& bytes,
                      Detail::FormChange form, BlankEdits& edits) {
    const Survey& s = bytes.passes;
    if ((options.newlines && s.cr) || (options.gutters && s.gutterMark) || (options.punct && s.dash)) return false;
    if (form == Detail::FormChange::more) return false;
    const bool foldNoBreak = form == Detail::FormChange::noBreakSpaces;
    if (foldNoBreak && (!options.spaces || s.gutterMark)) return false;
    edits = BlankEdits(text, bytes.firstBlankRun, options.trailing, options.collapse, foldNoBreak);
    return true;
}

constexpr std::size_t stopsLimit = 16384;

// Lets go of the code points of a long text at once, rather than keep them for
// the texts after it (mostly short), or while the text is copied.
void releaseLarge(std::u32string& cps) {
    if (cps.capacity() * sizeof(char32_t) >= Common::largeBufferBytes) std::u32string().swap(cps);
}

void cleanWith(std::string_view text, const CleanOptions& options, CleanResult& out, CleanScratch::Buffers& b,
               FindingSink* sink = nullptr) {
    const FlagSet enabled = enabledFlags(options);
    const bool passes = anyPrepass(options);
    const bool normalizing = options.nfc || options.nfkc;
    const int form = options.nfkc ? 2 : options.nfc ? 1 : 0;
    // The walk's stops are kept for a short text (a paragraph) alone: one word
    // per character above ASCII would be much memory for a long one.
    const bool stops = passes && text.size() <= stopsLimit;
    const ByteSurvey bytes =
        passes ? surveyBytes(text, form, stops ? &b.stops : nullptr) : ByteSurvey{quietAsciiText(text), Survey{}};
    bool passesAct = passes && surveyedPassesAct(bytes.passes, options);
    out.text.clear();
    if (bytes.quietAscii && !passesAct) {
        FindingWriter(out, enabled, sink);
        out.text.assign(text);
        return;
    }
    BlankEdits edits;
    if (bytes.quietAscii && fusedBlankPasses(text, options, bytes, Detail::FormChange::none, edits)) {
        // No findings, and only the blank passes act.
        FindingWriter(out, enabled, sink);
        SourceWriter(out.text, text, edits).keepTo(text.size());
        return;
    }
    b.cps.clear();
    if (text.size() >= Common::largeBufferBytes / sizeof(char32_t) && b.cps.capacity() < text.size()) {
        b.cps.reserve(text.size());  // at most one code point per byte
        Common::adviseHugePages(b.cps);
    }
    const bool wellFormed = Common::appendCodePoints(b.cps, text);
    std::u32string& cps = b.cps;
    // What the normalisation can change (quiet ASCII is in every form): the
    // bytes of a well-formed text tell it; where the code points of another
    // text can first change.
    auto change = Detail::FormChange::none;
    std::size_t plainPrefix = cps.size();
    if (normalizing && !bytes.quietAscii) {
        if (wellFormed) {
            change = bytes.form;
            if (change != Detail::FormChange::none) plainPrefix = 0;
        } else {
            plainPrefix = Detail::normalizedPrefix(cps, options.nfkc);
            if (plainPrefix < cps.size()) change = Detail::FormChange::more;
        }
    }
    if (change != Detail::FormChange::none) passesAct = true;
    FindingWriter findings(out, enabled, sink);
    if (!sink && cps.size() > 4096) reserveFindings(cps, out.findings);
    out.text.reserve(text.size());
    Common::adviseHugePages(out.text);
    bool unchanged = false;
    const bool fused = passesAct && wellFormed && fusedBlankPasses(text, options, bytes, change, edits);
    if (!passesAct || fused) {
        // Findings and text in one walk.
        walk<true, true>(cps, enabled, &findings, &out.text, &unchanged, wellFormed ? &text : nullptr,
                         fused ? edits : BlankEdits{}, stops ? &b.stops : nullptr);
        if (unchanged && (fused || wellFormed)) releaseLarge(b.cps);  // the text is copied from its source
        if (unchanged && fused) SourceWriter(out.text, text, edits).keepTo(text.size());
        else if (unchanged) keepAsIs(text, cps, wellFormed, out.text);
        return;
    }
    const std::size_t possible = walk<true, false>(cps, enabled, &findings, nullptr, nullptr);
    // The findings describe the text as given; they are taken first, so that
    // the passes can then work on the input's own code points.
    const bool changed = prepassInPlace(cps, options, b, &bytes.passes, plainPrefix);
    if (!changed && possible == 0) {
        if (wellFormed) releaseLarge(b.cps);
        keepAsIs(text, cps, wellFormed, out.text);
        return;
    }
    walk<false, true>(cps, enabled, nullptr, &out.text, &unchanged);
    if (unchanged) Common::appendUtf8(out.text, cps);
}

// Small texts share this thread's buffers; a large one gets its own, which go
// when it is done, so that no thread keeps a large buffer for good.
constexpr std::size_t sharedBuffersLimit = 16384;

CleanScratch::Buffers& threadBuffers() {
    thread_local CleanScratch::Buffers buffers;
    return buffers;
}

}  // namespace

std::string prepass(std::string_view text, const CleanOptions& options) {
    if (!anyPrepass(options)) return std::string(text);
    auto cps = toCodePoints(text);
    CleanScratch::Buffers b;
    prepassInPlace(cps, options, b);
    return fromCodePoints(cps);
}

std::string applyClean(std::string_view text, const FlagSet& enabled) {
    const auto cps = toCodePoints(text);
    std::string out;
    out.reserve(text.size());
    bool unchanged = false;
    walk<false, true>(cps, enabled, nullptr, &out, &unchanged);
    if (unchanged) keepAsIs(text, cps, out);
    return out;
}

CleanScratch::CleanScratch() : buffers_(std::make_unique<Buffers>()) {}
CleanScratch::~CleanScratch() = default;
CleanScratch::CleanScratch(CleanScratch&&) noexcept = default;
CleanScratch& CleanScratch::operator=(CleanScratch&&) noexcept = default;

struct ScratchAccess {
    static CleanScratch::Buffers& buffers(CleanScratch& scratch) {
        if (!scratch.buffers_) scratch.buffers_ = std::make_unique<CleanScratch::Buffers>();  // moved from
        return *scratch.buffers_;
    }
};

void cleanInto(std::string_view text, const CleanOptions& options, CleanResult& out, CleanScratch& scratch,
               FindingSink* sink) {
    CleanScratch::Buffers& b = ScratchAccess::buffers(scratch);
    cleanWith(text, options, out, b, sink);
    // What the caller does next with the result does not add to a long text's code points.
    releaseLarge(b.cps);
}

CleanResult clean(std::string_view text, const CleanOptions& options) {
    CleanResult result;
    if (text.size() <= sharedBuffersLimit) {
        cleanWith(text, options, result, threadBuffers());
    } else {
        CleanScratch::Buffers own;
        cleanWith(text, options, result, own);
    }
    return result;
}

std::string cleanText(std::string_view text, const CleanOptions& options) {
    const FlagSet enabled = enabledFlags(options);
    if (!anyPrepass(options)) return applyClean(text, enabled);
    auto cps = toCodePoints(text);
    CleanScratch::Buffers b;
    prepassInPlace(cps, options, b);
    std::string out;
    out.reserve(cps.size());
    bool unchanged = false;
    walk<false, true>(cps, enabled, nullptr, &out, &unchanged);
    if (unchanged) Common::appendUtf8(out, cps);
    return out;
}

}  // namespace ParvelleEngine
