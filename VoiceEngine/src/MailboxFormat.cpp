/*
 * Reads mbox mailboxes and the MIME messages in them. file() locates the mailbox file and split()
 * cuts it into message strings. parse() builds an Entity tree of headers, body and nested
 * multipart parts, bounded by a part depth and a byte budget. body() walks that tree and turns the
 * first leaf that decodes into text, undoing the transfer encoding and charset and stripping tags
 * from HTML. decodedHeader() expands encoded words, and timestamp() turns a Date header into a UTC
 * "yyyy-MM-ddTHH:mm:ssZ" string, first by a hand-written reader and then by ICU patterns held per
 * thread.
 */
#include "VoiceEngine/MailboxFormat.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <system_error>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>

#include "Charsets.h"
#include "ImportText.h"
#include "MessageStream.h"
#include "VoiceEngine/ImportTypes.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine::VoiceMbox {

namespace fs = std::filesystem;
using importing::Pattern;

namespace {

// Matches one parenthesised comment that holds no parentheses, so a single replacement pass
// removes only the innermost comments of a nested one.
const Pattern& commentPattern() {
    static const Pattern p("\\([^()]*\\)");
    return p;
}
// Decimal, hexadecimal and named references, each needing its closing ";"; referenceText decides
// whether a match is one it knows.
const Pattern& entityPattern() {
    static const Pattern p("&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);");
    return p;
}
// Group 1 is the charset, group 2 the B or Q kind in either case, and group 3 the encoded text,
// which cannot hold a "?".
const Pattern& encodedWordPattern() {
    static const Pattern p("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?=");
    return p;
}
// A day, a month name and a year of two or three digits: the obsolete year
// forms of RFC 5322, which the four-digit patterns would read literally.
const Pattern& shortYearPattern() {
    // Group 1 keeps everything before the year, including its trailing whitespace. The lookahead
    // needs whitespace right after the digits, so a four-digit year never matches: "5 Mar 24
    // 10:00" gives group 1 "5 Mar " and group 2 "24", but "5 Mar 2024 10:00" gives no match.
    static const Pattern p("\\A((?:[A-Za-z]+" + importing::wsClass() + "*," + importing::wsClass() + "*)?[0-9]{1,2}" +
                           importing::wsClass() + "+[A-Za-z]+" + importing::wsClass() + "+)([0-9]{2,3})(?=" +
                           importing::wsClass() + ")");
    return p;
}

// A reference name as written between "&" and ";", compared case-sensitively.
struct NamedEntity {
    const char* name;
    char32_t cp;
};
// Searched from the start by referenceText; a name not listed here leaves its reference as
// written.
constexpr NamedEntity kEntities[] = {
    {"amp", 0x26},     {"lt", 0x3C},      {"gt", 0x3E},      {"quot", 0x22},     {"apos", 0x27},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122},  {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"bull", 0x2022},  {"middot", 0xB7},  {"deg", 0xB0},      {"euro", 0x20AC},
    {"pound", 0xA3},   {"yen", 0xA5},     {"cent", 0xA2},    {"sect", 0xA7},     {"para", 0xB6},
    {"laquo", 0xAB},   {"raquo", 0xBB},   {"times", 0xD7},   {"divide", 0xF7},   {"plusmn", 0xB1},
    {"frac12", 0xBD},  {"shy", 0xAD},     {"ensp", 0x2002},  {"emsp", 0x2003},   {"thinsp", 0x2009},
};

// Tried in this order by timestampByPatterns, and the first whose parse consumes the whole input
// wins. The forms without a zone are read in GMT, the zone every parser is given.
constexpr const char* kDateFormats[] = {
    "EEE, d MMM yyyy HH:mm:ss Z", "EEE, d MMM yyyy HH:mm:ss zzz", "d MMM yyyy HH:mm:ss Z", "d MMM yyyy HH:mm:ss zzz",
    "EEE, d MMM yyyy HH:mm Z",    "EEE, d MMM yyyy HH:mm zzz",    "d MMM yyyy HH:mm Z",    "d MMM yyyy HH:mm zzz",
    "EEE, d MMM yyyy HH:mm:ss",   "d MMM yyyy HH:mm:ss",
};

// substr clamps to the string, so a shorter s compares unequal rather than throwing.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Whether a decoded header line starts with a space or tab that is a whole
// character (not the base of a combining sequence).
bool startsWithBlank(std::string_view line) {
    if (line.empty() || (line[0] != ' ' && line[0] != '\t')) return false;
    // No ASCII character extends the one before it.
    if (line.size() == 1 || static_cast<unsigned char>(line[1]) < 0x80) return true;
    // Four bytes cover one UTF-8 sequence; only the first code point after the blank is looked at.
    const std::u32string next = Common::toCodePoints(line.substr(1, 4));
    if (next.empty()) return true;
    const auto gcb = static_cast<UGraphemeClusterBreak>(u_getIntPropertyValue(static_cast<UChar32>(next[0]),
                                                                               UCHAR_GRAPHEME_CLUSTER_BREAK));
    // When the next character attaches to the blank, the line is not a continuation and is read as
    // a header line of its own.
    return gcb != U_GCB_EXTEND && gcb != U_GCB_ZWJ && gcb != U_GCB_SPACING_MARK;
}

// The end of the whitespace run at i.
std::size_t skipSpace(std::string_view s, std::size_t i) {
    // decodeAt reports the byte length of the code point in len, so multi-byte whitespace is
    // skipped whole; at the end of s the result is s.size().
    while (i < s.size()) {
        std::size_t len = 1;
        if (!Py::isSpace(importing::decodeAt(s, i, len))) break;
        i += len;
    }
    return i;
}

// The end of `word` (lower-case ASCII) at s[i] in any case, or npos. Under case
// folding "k" also matches KELVIN SIGN.
std::size_t wordEnd(std::string_view s, std::size_t i, std::string_view word) {
    // Only ASCII letters are lowered, so "<BR" matches "<br" and the result is i + 3. KELVIN SIGN
    // is three bytes in UTF-8, hence the step of three.
    for (char c : word) {
        if (i >= s.size()) return std::string_view::npos;
        const char lowered = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
        if (lowered == c) {
            ++i;
        } else if (c == 'k' && s.substr(i, 3) == "\u212A") {
            i += 3;
        } else {
            return std::string_view::npos;
        }
    }
    return i;
}

// The end of a tag that ends a line at s[i] ("<br>", "<br/>", "</p>", "</div>"
// and the like, any case, whitespace before the ">"), or npos.
std::size_t lineBreakTagEnd(std::string_view s, std::size_t i) {
    // "p" is tried before "pre", but on "</pre>" it fails at the "r", so the later entry still
    // matches.
    static constexpr std::string_view closing[] = {"p",  "div", "li", "ul", "ol", "tr", "table", "h1", "h2",
                                                   "h3", "h4",  "h5", "h6", "blockquote", "pre"};
    // Whitespace may come between the name and ">"; for <br> a single "/" may follow it. "<br />"
    // at 0 gives 6.
    auto closed = [&](std::size_t at, bool slash) -> std::size_t {
        if (at == std::string_view::npos) return at;
        at = skipSpace(s, at);
        if (slash && at < s.size() && s[at] == '/') ++at;
        return at < s.size() && s[at] == '>' ? at + 1 : std::string_view::npos;
    };
    if (const std::size_t end = closed(wordEnd(s, i, "<br"), true); end != std::string_view::npos) return end;
    // A closing tag needs "</" with nothing between the two characters.
    if (s.substr(i, 2) != "</") return std::string_view::npos;
    for (std::string_view name : closing)
        if (const std::size_t end = closed(wordEnd(s, i + 2, name), false); end != std::string_view::npos) return end;
    return std::string_view::npos;
}

// Py::strip in place: ASCII whitespace at the ends goes without a copy; a
// value with another character at an end (which may be whitespace) goes
// through Py::strip.
void stripInPlace(std::string& s) {
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    const auto asciiSpace = [&](char c) { return ascii(c) && Py::isSpace(static_cast<char32_t>(c)); };
    std::size_t first = 0, last = s.size();
    while (first < last && asciiSpace(s[first])) ++first;
    while (last > first && asciiSpace(s[last - 1])) --last;
    // Once a non-ASCII character sits at an end, the full strip decides whether it is whitespace.
    if (first < last && (!ascii(s[first]) || !ascii(s[last - 1]))) {
        s = Py::strip(s);
        return;
    }
    // The tail goes first, so the index first still points at the same byte when the head is
    // erased.
    s.erase(last);
    s.erase(0, first);
}

// Nested parts copy their bytes at every level; `budget` bounds the bytes a
// message's parts may copy in all, so that a crafted message cannot make its
// parse take many times its own size in memory.
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
char lowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether two ASCII header names are the same but for case.
bool sameAsciiName(std::string_view a, std::string_view b) {
    // A size check first, then a case-blind byte comparison; "Subject" and "SUBJECT" are the same
    // name.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerByte(x) == lowerByte(y); });
}

// Whether Entity::header() finds a header written `written` by one of the
// names (ASCII): letter by letter when both are ASCII, else lower-cased.
bool foundByAny(std::string_view written, std::span<const std::string_view> names) {
    // Both branches use the same comparisons as Entity::header(), so a filtered parse keeps a
    // header exactly when header() would find it by one of the names.
    if (isAscii(written))
        return std::any_of(names.begin(), names.end(),
                           [&](std::string_view name) { return sameAsciiName(written, name); });
    const std::string lowered = importing::lower(written);
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return lowered == importing::lower(name); });
}

// `names`, when given, are the only headers kept.
Entity parseEntity(std::string_view bytes, int depth, bool headersOnly, std::size_t& budget,
                   const std::span<const std::string_view>* names = nullptr) {
    Entity e;
    // The header being built; it is stored when the next header line starts or the input ends, so
    // continuation lines can still be added to it.
    std::optional<std::pair<std::string, std::string>> current;
    std::size_t pos = 0;
    bool sawBlank = false;
    // A header section that is UTF-8 as a whole is UTF-8 line by line.
    const bool wellFormed = headersOnly && Common::isWellFormedUtf8(bytes);
    while (pos < bytes.size()) {
        const std::size_t lf = bytes.find('\n', pos);
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        // A line is copied only when it is not UTF-8 as it stands.
        std::string_view line = bytes.substr(pos, end - pos);
        std::string decoded;
        // The replacement copy lives in decoded, which stays alive for the rest of this pass, so
        // line may view it.
        if (!wellFormed && !Common::isWellFormedUtf8(line)) line = decoded = replacementUTF8(line);
        pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first empty line ends the headers; sawBlank records that a body may follow.
        if (line.empty()) {
            sawBlank = true;
            break;
        }
        // A continuation is added without its line break but with its leading blank; one with no
        // header before it, or after a dropped line, is lost.
        if (startsWithBlank(line)) {
            if (current) current->second += line;
            continue;
        }
        if (current) e.headers.push_back(std::move(*current));
        current.reset();
        const std::size_t colon = line.find(':');
        // A line without a colon is dropped, as is a name the filter rejects. The name is kept as
        // written, including any blanks before the colon; the value is stripped after the loop.
        if (colon != std::string_view::npos && (!names || foundByAny(line.substr(0, colon), *names)))
            current.emplace(line.substr(0, colon), line.substr(colon + 1));
    }
    if (current) e.headers.push_back(std::move(*current));
    for (auto& h : e.headers) stripInPlace(h.second);
    if (headersOnly) return e;
    // Without a blank line there is no body. The body is the rest of the bytes unchanged, ending
    // in a newline; it is not empty because pos < size.
    if (sawBlank && pos < bytes.size()) {
        e.body.assign(bytes.substr(pos));
        if (e.body.back() != '\n') e.body.push_back('\n');
    }
    if (startsWith(e.contentType(), "multipart/")) {
        const auto boundary = e.parameter("boundary", "Content-Type");
        // Splitting copies the body into part strings, and each part's parse copies its own body
        // again, hence twice the size.
        const std::size_t cost = 2 * e.body.size();
        // When the boundary is missing or empty, the depth is reached or the budget is short, the
        // entity stays a leaf that keeps its whole body. Nested parses get no header filter.
        if (boundary && !boundary->empty() && depth < maxPartDepth && cost <= budget) {
            budget -= cost;
            for (const std::string& part : splitParts(e.body, *boundary))
                e.parts.push_back(parseEntity(part, depth + 1, false, budget));
        }
    }
    return e;
}

// ICU date handling: patterns in en_US_POSIX, UTC. Formatters are not safe to
// share between threads, so each thread keeps its own.
struct DateFormats {
    // One formatter per entry of kDateFormats, in the same order.
    std::vector<std::unique_ptr<icu::SimpleDateFormat>> parsers;
    std::unique_ptr<icu::SimpleDateFormat> output;
    DateFormats() {
        const icu::Locale posix("en_US_POSIX");
        UErrorCode status = U_ZERO_ERROR;
        for (const char* pattern : kDateFormats) {
            auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), posix, status);
            // Each formatter gets its own Gregorian calendar in GMT. Non-lenient parsing rejects
            // out-of-range fields such as a 13th month rather than rolling them over.
            f->adoptCalendar(new icu::GregorianCalendar(icu::TimeZone::getGMT()->clone(), posix, status));
            f->setTimeZone(*icu::TimeZone::getGMT());
            f->setLenient(false);
            parsers.push_back(std::move(f));
        }
        output = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8("yyyy-MM-dd'T'HH:mm:ss'Z'"),
                                                         posix, status);
        output->adoptCalendar(new icu::GregorianCalendar(icu::TimeZone::getGMT()->clone(), posix, status));
        output->setTimeZone(*icu::TimeZone::getGMT());
        // The same status goes through every call and a failure code is never reset to success, so
        // this one check sees a failure from any step.
        if (U_FAILURE(status)) std::abort();
    }
};
DateFormats& dateFormats() {
    // Built on a thread's first call and reused by every later call on that thread.
    thread_local DateFormats formats;
    return formats;
}

}  // namespace

// Headers are searched in the order they were written, so the first of several with the same name
// wins.
std::optional<std::string> Entity::header(std::string_view name) const {
    // ASCII names compare letter by letter, any case; a name with other
    // characters (which may lower-case to ASCII ones) compares lower-cased.
    const bool asciiName = isAscii(name);
    std::optional<std::string> wanted;
    for (const auto& [n, v] : headers) {
        if (asciiName && isAscii(n)) {
            if (sameAsciiName(n, name)) return v;
            continue;
        }
        // The wanted name is lowered once, and only when a non-ASCII side is met.
        if (!wanted) wanted = importing::lower(name);
        if (importing::lower(n) == *wanted) return v;
    }
    return std::nullopt;
}

// A missing header or an empty type gives "text/plain"; parameters are dropped and the type
// lower-cased: "Text/HTML; charset=utf-8" gives "text/html".
std::string Entity::contentType() const {
    const std::string value = header("Content-Type").value_or("text/plain");
    const auto pieces = Py::split(value, ";");
    std::string type = importing::lower(Py::strip(pieces.empty() ? "text/plain" : pieces.front()));
    return type.empty() ? "text/plain" : type;
}

// Looks in the first header named ofHeader. Parameter names compare lower-cased, but the case of
// the value is kept.
std::optional<std::string> Entity::parameter(std::string_view name, std::string_view ofHeader) const {
    const auto value = header(ofHeader);
    if (!value) return std::nullopt;
    const auto pieces = Py::split(*value, ";");
    if (pieces.size() < 2) return std::nullopt;
    const std::string wanted = importing::lower(name);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string piece = Py::strip(pieces[i]);
        const std::size_t eq = piece.find('=');
        if (eq == std::string::npos) continue;
        if (importing::lower(Py::strip(piece.substr(0, eq))) != wanted) continue;
        std::string v = Py::strip(piece.substr(eq + 1));
        // Quotes come off only when there are two or more code points with a quote at each end:
        // "\"UTF-8\"" gives UTF-8, but a lone quote stays.
        if (Common::codePointCount(v) >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return v;
    }
    return std::nullopt;
}

// Pre-order, depth first: children are pushed in reverse so the first child is popped next. The
// pointers stay valid while the tree is not changed.
std::vector<const Entity*> Entity::walk() const {
    std::vector<const Entity*> out;
    std::vector<const Entity*> stack = {this};
    while (!stack.empty()) {
        const Entity* e = stack.back();
        stack.pop_back();
        out.push_back(e);
        for (auto it = e->parts.rbegin(); it != e->parts.rend(); ++it) stack.push_back(&*it);
    }
    return out;
}

fs::path file(const fs::path& url) {
    std::error_code ec;
    // A failed status call reports the file as not found, so an error needs no separate check.
    const auto st = fs::status(url, ec);
    if (!fs::exists(st)) throw VoiceImportError::notAMailbox(url.string());
    if (!fs::is_directory(st)) return url;
    const fs::path candidate = url / "mbox";
    const auto cst = fs::status(candidate, ec);
    // A directory counts only when its extension is ".mbox" in any case and it holds an "mbox"
    // entry that is not itself a directory.
    if (importing::lower(url.extension().string()) == ".mbox" && fs::exists(cst) && !fs::is_directory(cst))
        return candidate;
    throw VoiceImportError::notAMailbox(url.string());
}

// Each line is cut at LF without its LF; a CR stays on its line. A final newline adds no empty
// last line, and empty input gives no lines.
std::vector<std::string_view> lines(std::string_view data) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t lf = data.find('\n', pos);
        if (lf == std::string_view::npos) {
            out.push_back(data.substr(pos));
            break;
        }
        out.push_back(data.substr(pos, lf - pos));
        pos = lf + 1;
    }
    return out;
}

std::vector<std::string> split(std::string_view mailbox) {
    std::vector<std::string> messages;
    // The first callback starts a message and the second appends bytes to the last one, so
    // messages.back() needs a message started before any bytes arrive.
    MessageStreamSplitter splitter([&] { messages.emplace_back(); }, [&](std::string_view bytes) { messages.back().append(bytes); },
                                   [] {});
    splitter.bytes(mailbox);
    // finish() lets the splitter hand over the bytes it still holds.
    splitter.finish();
    return messages;
}

Entity parse(std::string_view bytes) {
    // A 1000-byte message may copy 8000 bytes plus 1 MiB in nested parts.
    std::size_t budget = 8 * bytes.size() + (1u << 20);
    return parseEntity(bytes, 0, false, budget);
}
Entity parseHeaders(std::string_view bytes) {
    // A header-only parse returns before any multipart split, so no budget is needed.
    std::size_t budget = 0;
    return parseEntity(bytes, 0, true, budget);
}
Entity parseHeaders(std::string_view bytes, std::span<const std::string_view> names) {
    // The names must be ASCII, which foundByAny relies on for its letter-by-letter comparison.
    if (!std::all_of(names.begin(), names.end(), isAscii)) std::abort();
    std::size_t budget = 0;
    return parseEntity(bytes, 0, true, budget, &names);
}

// The line break before a delimiter belongs to the delimiter, so one LF and then one CR are
// removed.
std::string trimLastNewline(std::string part) {
    if (!part.empty() && part.back() == '\n') part.pop_back();
    if (!part.empty() && part.back() == '\r') part.pop_back();
    return part;
}

// With boundary "b", a line "--b" starts a part and "--b--" ends the list. Text before the first
// delimiter is skipped and text after the close is ignored; without a close, the last part runs to
// the end. Delimiters are compared exactly, after a CR is removed.
std::vector<std::string> splitParts(std::string_view body, std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    const std::string close = delimiter + "--";
    std::vector<std::string> parts;
    std::optional<std::string> current;
    for (std::string_view l : lines(body)) {
        std::string_view bare = l;
        if (!bare.empty() && bare.back() == '\r') bare.remove_suffix(1);
        if (bare == close) {
            if (current) parts.push_back(trimLastNewline(std::move(*current)));
            return parts;
        }
        if (bare == delimiter) {
            if (current) parts.push_back(trimLastNewline(std::move(*current)));
            current.emplace();
            continue;
        }
        if (!current) continue;
        // Part lines keep their CR, and each gets back the LF that lines() removed.
        current->append(l);
        current->push_back('\n');
    }
    if (current) parts.push_back(trimLastNewline(std::move(*current)));
    return parts;
}

std::optional<std::string> base64(std::string_view text) {
    std::string alphabetOnly;
    alphabetOnly.reserve(text.size());
    // Characters outside the alphabet, such as line breaks and spaces, are dropped before the
    // length check; empty input gives an empty string.
    for (unsigned char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
            c == '=')
            alphabetOnly.push_back(static_cast<char>(c));
    if (alphabetOnly.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(alphabetOnly.size() / 4 * 3);
    for (std::size_t i = 0; i < alphabetOnly.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = alphabetOnly[i + static_cast<std::size_t>(j)];
            if (c == '=') {
                // Padding only at the very end: "xx==" or "xxx=".
                if (i + 4 != alphabetOnly.size() || j < 2) return std::nullopt;
                ++pad;
                v[j] = 0;
                continue;
            }
            if (pad > 0) return std::nullopt;
            v[j] = c >= 'A' && c <= 'Z' ? c - 'A'
                 : c >= 'a' && c <= 'z' ? c - 'a' + 26
                 : c >= '0' && c <= '9' ? c - '0' + 52
                 : c == '+'             ? 62
                                        : 63;
        }
        // Four six-bit values make a 24-bit word: "TWE=" gives 19, 22, 4 and one pad, so two bytes
        // are written, "Ma".
        const std::uint32_t word = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) |
                                   (std::uint32_t(v[2]) << 6) | std::uint32_t(v[3]);
        out.push_back(static_cast<char>((word >> 16) & 0xFF));
        if (pad < 2) out.push_back(static_cast<char>((word >> 8) & 0xFF));
        if (pad < 1) out.push_back(static_cast<char>(word & 0xFF));
    }
    return out;
}

std::string quotedPrintable(std::string_view b) {
    std::string out;
    out.reserve(b.size());
    std::size_t i = 0;
    const std::size_t n = b.size();
    while (i < n) {
        if (b[i] != '=') {
            out.push_back(b[i]);
            ++i;
            continue;
        }
        // The helper consumes the escape starting at the "=" and returns the index after it.
        i = importing::quotedPrintableEscape(b, i, out);
    }
    return out;
}

std::string decoded(const Entity& entity) {
    const std::string encoding = importing::lower(Py::strip(entity.header("Content-Transfer-Encoding").value_or("")));
    // Bytes that are not UTF-8 become replacement text, which is outside the alphabet and so
    // dropped. A body that is not valid base64 gives an empty string.
    if (encoding == "base64") return base64(replacementUTF8(entity.body)).value_or("");
    if (encoding == "quoted-printable") return quotedPrintable(entity.body);
    // Any other encoding, or none, leaves the body as it is.
    return entity.body;
}

std::string replacementUTF8(std::string_view bytes) {
    if (Common::isWellFormedUtf8(bytes)) return std::string(bytes);
    // Ill-formed sequences come out as toCodePoints decodes them.
    return Common::fromCodePoints(Common::toCodePoints(bytes));
}

std::optional<std::string> text(std::string_view bytes, const std::optional<std::string>& charset) {
    const auto decoder = CharsetDecoder::forLabel(charset);
    std::string out;
    // The decode is a final one, so a trailing incomplete sequence counts as a failure here.
    if (!decoder->decode(bytes, true, out)) return std::nullopt;
    return out;
}

// A leaf's text is taken only when its bytes decode in its charset (UTF-8
// for a label no converter knows); a part that does not is left out, and the
// next part of its kind is looked at.
std::optional<std::string> body(const Entity& entity) {
    // One walk serves both passes: a text/plain leaf anywhere wins over any text/html leaf, even
    // one that comes earlier in the tree.
    const auto all = entity.walk();
    for (const Entity* e : all)
        if (e->parts.empty() && e->contentType() == "text/plain")
            if (auto t = text(decoded(*e), e->parameter("charset", "Content-Type"))) return t;
    for (const Entity* e : all)
        if (e->parts.empty() && e->contentType() == "text/html")
            if (auto t = text(decoded(*e), e->parameter("charset", "Content-Type")))
                return unescapeEntities(htmlText(*t));
    return std::nullopt;
}

// Two scans, each equal to a pattern: <br ...> and the closing block tags, then
// <[^>]*>. A tag ends at the first ">" after its "<"; once a "<" has none after
// it, no later one has.
std::string htmlText(std::string_view html) {
    std::string broken;
    broken.reserve(html.size());
    std::size_t from = 0;
    // First scan: each line-break tag becomes "\n"; a "<" that begins no such tag stays, and the
    // search moves on from the next byte.
    for (std::size_t i = html.find('<'); i != std::string_view::npos;) {
        const std::size_t end = lineBreakTagEnd(html, i);
        if (end == std::string_view::npos) {
            i = html.find('<', i + 1);
            continue;
        }
        broken.append(html, from, i - from);
        broken.push_back('\n');
        from = end;
        i = html.find('<', end);
    }
    broken.append(html, from);
    std::string out;
    out.reserve(broken.size());
    from = 0;
    // Second scan: each "<" to the next ">" is dropped. "a<br>b</p><i>c" becomes "a\nb\n<i>c" and
    // then "a\nb\nc".
    for (std::size_t i = broken.find('<'); i != std::string::npos; i = broken.find('<', from)) {
        const std::size_t close = broken.find('>', i + 1);
        // From a "<" with no ">" after it, the rest is kept as written, that "<" included.
        if (close == std::string::npos) break;
        out.append(broken, from, i - from);
        from = close + 1;
    }
    out.append(broken, from);
    return out;
}

std::string referenceText(std::string_view reference) {
    // The pattern guarantees the "&" and ";" and at least one character between them, which are
    // removed here.
    const std::string_view g = reference.substr(1, reference.size() - 2);
    const auto character = [](char32_t cp) {
        std::string out;
        Common::appendUtf8(out, cp);
        return out;
    };
    if (g.empty() || g[0] != '#') {
        for (const auto& e : kEntities)
            if (g == e.name) return character(e.cp);
        return std::string(reference);
    }
    std::string_view digits = g.substr(1);
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        digits.remove_prefix(1);
        base = 16;
    }
    if (digits.empty()) return std::string(reference);
    std::uint64_t value = 0;
    for (const char c : digits) {
        // The pattern allows only decimal digits when base is 10, so hexValue gives their decimal
        // values.
        value = value * static_cast<std::uint64_t>(base) +
                static_cast<std::uint64_t>(importing::hexValue(static_cast<unsigned char>(c)));
        // Stopping once the value passes 32 bits keeps the 64-bit sum from overflowing on long
        // digit runs.
        if (value > 0xFFFFFFFFull) return std::string(reference);
    }
    const char32_t cp = static_cast<char32_t>(value);
    // Surrogates and values above the Unicode range keep the reference as written; "&#x41;" and
    // "&#65;" give "A".
    if (!Common::isScalar(cp)) return std::string(reference);
    return character(cp);
}

std::string unescapeEntities(std::string_view input) {
    // With no "&" there is nothing to replace, and the regex pass is skipped.
    if (input.find('&') == std::string_view::npos) return std::string(input);
    // A match is ASCII: it goes to UTF-8 and back as it is.
    return importing::replaceEach(entityPattern(), input, [](icu::RegexMatcher& m) -> std::u16string {
        return Common::toUtf16(referenceText(Common::fromUtf16(importing::group(m, 0))));
    });
}

std::string decodedHeader(const std::optional<std::string>& value) {
    if (!value || value->empty()) return "";
    // Without "=?" there is no encoded word: UTF-8 stays as it is.
    if (value->find("=?") == std::string::npos && Common::isWellFormedUtf8(*value)) return *value;
    const std::u16string units = Common::toUtf16(*value);
    std::u16string out;
    int32_t pos = 0;
    bool any = false;
    importing::forEachMatch(encodedWordPattern(), units, [&](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = m.start(status), end = m.end(status);
        const std::u16string between = units.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(start - pos));
        // Text before the first word is kept, as is any non-blank text between words; blanks
        // between two words go, so "=?utf-8?Q?a?= =?utf-8?Q?b?=" gives "ab".
        if (!any || !Py::strip(Common::fromUtf16(between)).empty()) out += between;
        const std::string charset = Common::fromUtf16(importing::group(m, 1));
        const std::string kind = importing::lower(Common::fromUtf16(importing::group(m, 2)));
        const std::string encodedText = Common::fromUtf16(importing::group(m, 3));
        std::optional<std::string> bytes;
        if (kind == "b") {
            bytes = base64(encodedText);
        } else {
            std::string q = encodedText;
            for (char& c : q)
                if (c == '_') c = ' ';
            bytes = quotedPrintable(q);
        }
        // A word whose bytes do not decode in its charset stays as written.
        std::optional<std::string> decodedWord;
        if (bytes) decodedWord = text(*bytes, charset);
        if (decodedWord)
            out += Common::toUtf16(*decodedWord);
        else
            out += importing::group(m, 0);
        pos = end;
        any = true;
    });
    // Text after the last word, or the whole value when no word matched.
    out += units.substr(static_cast<std::size_t>(pos));
    return Common::fromUtf16(out);
}

std::string utc(double millis) {
    icu::UnicodeString out;
    // millis counts from 1970-01-01 in GMT: 0 gives "1970-01-01T00:00:00Z".
    dateFormats().output->format(millis, out);
    std::string s;
    out.toUTF8String(s);
    return s;
}

namespace {

// Days from 1970-01-01 to a date of the Gregorian calendar, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of a year. An era is 400 years,
    // 146097 days, with floor division for years before zero; (1970, 1, 1) gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // The inverse of daysFromCivil: 0 gives 1970-01-01.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// The number of the digits at s[i, i + n), or -1.
int digitsAt(std::string_view s, std::size_t i, std::size_t n) {
    // -1 for a range past the end or any non-digit, so callers check a single value.
    if (i + n > s.size()) return -1;
    int v = 0;
    for (std::size_t k = i; k < i + n; ++k) {
        if (s[k] < '0' || s[k] > '9') return -1;
        v = v * 10 + (s[k] - '0');
    }
    return v;
}

void appendDigits(std::string& out, std::int64_t v, int width) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    // Zeros fill on the left up to width: (7, 2) gives "07".
    for (auto n = end - buffer; n < width; ++n) out.push_back('0');
    out.append(buffer, end);
}

}  // namespace

// The form nearly every Date header has, "Tue, 5 Mar 2024 09:04:09 -0800",
// the day name optional and one comment allowed after it, read by hand. Any
// other form, a day name that is not the date's, and a field out of range are
// left to the patterns (nothing is answered), so that the result is always theirs.
std::optional<std::string> commonDate(std::string_view v) {
    // 1970-01-01 was a Thursday, so a day count modulo 7 indexes this list.
    static constexpr std::string_view days[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};  // from 1970-01-01
    static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::size_t i = 0;
    int weekday = -1;
    // A day name is read only when ", " follows its three letters.
    if (v.size() >= 5 && v[3] == ',' && v[4] == ' ') {
        for (int k = 0; k < 7; ++k)
            if (v.substr(0, 3) == days[k]) weekday = k;
        if (weekday < 0) return std::nullopt;
        i = 5;
    }
    // The day is two digits when a digit follows the first, else one.
    const std::size_t dayDigits = i + 1 < v.size() && v[i + 1] >= '0' && v[i + 1] <= '9' ? 2 : 1;
    const int day = digitsAt(v, i, dayDigits);
    i += dayDigits;
    // day < 1 also catches -1 from a non-digit.
    if (day < 1 || i >= v.size() || v[i] != ' ') return std::nullopt;
    int month = 0;
    for (int k = 0; k < 12; ++k)
        if (v.substr(i + 1, 3) == months[k]) month = k + 1;
    i += 4;
    if (month == 0 || i >= v.size() || v[i] != ' ') return std::nullopt;
    const int year = digitsAt(v, i + 1, 4);
    i += 5;
    // year < 1900 also catches -1. Fifteen characters must remain for " HH:MM:SS +HHMM".
    if (year < 1900 || i + 15 > v.size() || v[i] != ' ' || v[i + 3] != ':' || v[i + 6] != ':' || v[i + 9] != ' ')
        return std::nullopt;
    const int hour = digitsAt(v, i + 1, 2), minute = digitsAt(v, i + 4, 2), second = digitsAt(v, i + 7, 2);
    const char sign = v[i + 10];
    const int zoneHours = digitsAt(v, i + 11, 2), zoneMinutes = digitsAt(v, i + 13, 2);
    i += 15;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if ((sign != '+' && sign != '-') || zoneHours < 0 || zoneHours > 23 || zoneMinutes < 0 || zoneMinutes > 59)
        return std::nullopt;
    // What may follow: blanks, and one comment with blanks after it.
    std::string_view rest = v.substr(i);
    const auto skipBlanks = [&] {
        while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    };
    skipBlanks();
    if (!rest.empty() && rest[0] == '(') {
        const std::size_t close = rest.find_first_of("()", 1);
        // A second "(" before the ")" means a nested comment, which is left to the patterns.
        if (close == std::string_view::npos || rest[close] != ')') return std::nullopt;
        rest.remove_prefix(close + 1);
        skipBlanks();
    }
    if (!rest.empty()) return std::nullopt;
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > monthDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
    const std::int64_t date = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The modulo is kept positive for dates before 1970.
    if (weekday >= 0 && ((date % 7) + 7) % 7 != weekday) return std::nullopt;
    const std::int64_t offset = (sign == '-' ? -1 : 1) * (zoneHours * 3600 + zoneMinutes * 60);
    // "Tue, 5 Mar 2024 09:04:09 -0800" has offset -28800, so the time becomes 17:04:09 on the same
    // day, and the result is "2024-03-05T17:04:09Z".
    const std::int64_t seconds = date * 86400 + hour * 3600 + minute * 60 + second - offset;
    // Floor division, because years from 1900 to 1969 give negative seconds.
    const std::int64_t utcDays = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const std::int64_t inDay = seconds - utcDays * 86400;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(utcDays, y, m, d);
    std::string out;
    out.reserve(20);
    appendDigits(out, y, 4);
    out.push_back('-');
    appendDigits(out, m, 2);
    out.push_back('-');
    appendDigits(out, d, 2);
    out.push_back('T');
    appendDigits(out, inDay / 3600, 2);
    out.push_back(':');
    appendDigits(out, inDay / 60 % 60, 2);
    out.push_back(':');
    appendDigits(out, inDay % 60, 2);
    out.push_back('Z');
    return out;
}

std::string timestamp(const std::optional<std::string>& value) {
    if (value)
        if (auto date = commonDate(*value)) return *date;
    // Also reached for a missing value, which the patterns answer with "".
    return timestampByPatterns(value);
}

std::string timestampByPatterns(const std::optional<std::string>& value) {
    if (!value || Py::strip(*value).empty()) return "";
    // Comments go first; a value without "(" holds none.
    std::string text = Py::strip(value->find('(') == std::string::npos ? *value : importing::replaceAll(commentPattern(), *value, " "));
    // RFC 5322 obsolete years: 00-49 are 2000-2049, 50-99 are 1950-1999,
    // three digits count from 1900.
    text = importing::replaceEach(shortYearPattern(), text, [](icu::RegexMatcher& m) {
        const std::string digits = Common::fromUtf16(importing::group(m, 2));
        int year = std::stoi(digits);
        // "24" gives 2024, "99" gives 1999 and "105" gives 2005.
        if (digits.size() == 2)
            year += year < 50 ? 2000 : 1900;
        else
            year += 1900;
        return importing::group(m, 1) + Common::toUtf16(std::to_string(year));
    });
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    for (auto& parser : dateFormats().parsers) {
        icu::ParsePosition position(0);
        const UDate date = parser->parse(input, position);
        // A parse must end without an error and consume the whole input; otherwise the next
        // pattern is tried.
        if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) continue;
        return utc(date);
    }
    // No pattern matched, and "" stands for an unknown date.
    return "";
}

}  // namespace VoiceEngine::VoiceMbox
