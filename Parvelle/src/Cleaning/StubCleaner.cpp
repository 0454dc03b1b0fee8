/*
 * Cleans text without the native engine, using a small fixed table of code points. clean first
 * runs the optional normalisation, trailing-blank and space-collapsing passes through ICU on
 * UTF-16. It then scans the result code point by code point. Each table entry is removed or
 * replaced when its flag is enabled, kept when it is context-sensitive and sits between two
 * non-ASCII code points, and otherwise only reported. Positions in the findings therefore refer to
 * the text after those passes. preview is the factory entry that yields this cleaner.
 */
#include "Parvelle/Cleaning/StubCleaner.h"

#include <map>
#include <memory>

#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "common/Unicode.h"

namespace Parvelle {

namespace {

// A table row. An empty replacement means the code point is removed when targeted, and
// contextSensitive allows it to be kept between non-ASCII neighbours.
struct Entry {
    Kind kind;
    Flag flag;
    std::u32string replacement;
    bool contextSensitive;
    const char* name;
};

const std::map<char32_t, Entry>& table() {
    // Built once on first use. The map gives ordered lookup by code point, and emplace keeps the
    // first row if a code point is added twice.
    static const std::map<char32_t, Entry> entries = [] {
        std::map<char32_t, Entry> m;
        auto add = [&m](char32_t cp, Kind kind, Flag flag, std::u32string replacement, bool context, const char* name) {
            m.emplace(cp, Entry{kind, flag, std::move(replacement), context, name});
        };
        const Kind inv = Kind::invisible;
        add(0x00AD, inv, Flag::default_, U"", false, "SOFT HYPHEN");
        add(0x200B, inv, Flag::default_, U"", false, "ZERO WIDTH SPACE");
        add(0x2060, inv, Flag::default_, U"", false, "WORD JOINER");
        add(0x2061, inv, Flag::default_, U"", false, "FUNCTION APPLICATION");
        add(0x2062, inv, Flag::default_, U"", false, "INVISIBLE TIMES");
        add(0x2063, inv, Flag::default_, U"", false, "INVISIBLE SEPARATOR");
        add(0x2064, inv, Flag::default_, U"", false, "INVISIBLE PLUS");
        add(0xFEFF, inv, Flag::default_, U"", false, "ZERO WIDTH NO-BREAK SPACE");
        add(0x200C, Kind::glue, Flag::aggressive, U"", true, "ZERO WIDTH NON-JOINER");
        add(0x200D, Kind::glue, Flag::aggressive, U"", true, "ZERO WIDTH JOINER");
        add(0x200E, Kind::bidiMark, Flag::bidi, U"", true, "LEFT-TO-RIGHT MARK");
        add(0x200F, Kind::bidiMark, Flag::bidi, U"", true, "RIGHT-TO-LEFT MARK");
        const Kind bo = Kind::bidiOverride;
        add(0x202A, bo, Flag::default_, U"", false, "LEFT-TO-RIGHT EMBEDDING");
        add(0x202B, bo, Flag::default_, U"", false, "RIGHT-TO-LEFT EMBEDDING");
        add(0x202C, bo, Flag::default_, U"", false, "POP DIRECTIONAL FORMATTING");
        add(0x202D, bo, Flag::default_, U"", false, "LEFT-TO-RIGHT OVERRIDE");
        add(0x202E, bo, Flag::default_, U"", false, "RIGHT-TO-LEFT OVERRIDE");
        add(0x2066, bo, Flag::default_, U"", false, "LEFT-TO-RIGHT ISOLATE");
        add(0x2067, bo, Flag::default_, U"", false, "RIGHT-TO-LEFT ISOLATE");
        add(0x2068, bo, Flag::default_, U"", false, "FIRST STRONG ISOLATE");
        add(0x2069, bo, Flag::default_, U"", false, "POP DIRECTIONAL ISOLATE");
        add(0x00A0, Kind::space, Flag::spaces, U" ", false, "NO-BREAK SPACE");
        add(0x2007, Kind::space, Flag::spaces, U" ", false, "FIGURE SPACE");
        add(0x2009, Kind::space, Flag::spaces, U" ", false, "THIN SPACE");
        add(0x202F, Kind::space, Flag::spaces, U" ", false, "NARROW NO-BREAK SPACE");
        add(0x205F, Kind::space, Flag::spaces, U" ", false, "MEDIUM MATHEMATICAL SPACE");
        add(0x3000, Kind::space, Flag::spaces, U" ", false, "IDEOGRAPHIC SPACE");
        add(0x2028, Kind::lineBreak, Flag::newlines, U"\n", false, "LINE SEPARATOR");
        add(0x2029, Kind::lineBreak, Flag::newlines, U"\n", false, "PARAGRAPH SEPARATOR");
        add(0x0085, Kind::lineBreak, Flag::newlines, U"\n", false, "NEXT LINE");
        add(0x2014, Kind::punct, Flag::punct, U" - ", false, "EM DASH");
        add(0x2013, Kind::punct, Flag::punct, U"-", false, "EN DASH");
        add(0x2212, Kind::punct, Flag::punct, U"-", false, "MINUS SIGN");
        add(0x2018, Kind::punct, Flag::punct, U"'", false, "LEFT SINGLE QUOTATION MARK");
        add(0x2019, Kind::punct, Flag::punct, U"'", false, "RIGHT SINGLE QUOTATION MARK");
        add(0x201C, Kind::punct, Flag::punct, U"\"", false, "LEFT DOUBLE QUOTATION MARK");
        add(0x201D, Kind::punct, Flag::punct, U"\"", false, "RIGHT DOUBLE QUOTATION MARK");
        add(0x2026, Kind::punct, Flag::punct, U"...", false, "HORIZONTAL ELLIPSIS");
        const Kind cf = Kind::confusable;
        add(0x0430, cf, Flag::confusables, U"a", false, "CYRILLIC SMALL LETTER A");
        add(0x043E, cf, Flag::confusables, U"o", false, "CYRILLIC SMALL LETTER O");
        add(0x03BF, cf, Flag::confusables, U"o", false, "GREEK SMALL LETTER OMICRON");
        add(0x0435, cf, Flag::confusables, U"e", false, "CYRILLIC SMALL LETTER IE");
        add(0x0440, cf, Flag::confusables, U"p", false, "CYRILLIC SMALL LETTER ER");
        add(0x0441, cf, Flag::confusables, U"c", false, "CYRILLIC SMALL LETTER ES");
        return m;
    }();
    return entries;
}

struct Scan {
    std::u32string output;
    std::vector<Finding> findings;
};

Scan scan(const std::u32string& cps, const CleanOptions& options) {
    // Whether an entry is acted on depends only on its flag being in this set.
    const auto flags = options.enabledFlags();
    const auto& entries = table();
    Scan s;
    s.output.reserve(cps.size());
    std::int64_t line = 1;
    std::int64_t col = 1;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        char32_t c = cps[i];
        auto it = entries.find(c);
        if (it == entries.end()) {
            s.output.push_back(c);
        } else {
            const Entry& e = it->second;
            CleanAction action;
            // A targeted entry is removed or replaced whatever surrounds it; context matters only
            // for entries that are not targeted.
            if (flags.count(e.flag)) {
                action = e.replacement.empty() ? CleanAction::removed : CleanAction::replaced;
            } else if (e.contextSensitive && i > 0 && i + 1 < cps.size() && cps[i - 1] >= 0x80 &&
                       cps[i + 1] >= 0x80) {
                // A context-sensitive entry with code points at or above 0x80 on both sides is
                // kept. The same joiner beside an ASCII letter, or at either end of the text, is
                // reported as not targeted instead.
                action = CleanAction::keptLoadBearing;
            } else {
                action = CleanAction::foundNotTargeted;
            }
            Finding f;
            // index counts code points in the scanned text; line and col are 1-based and also
            // count code points.
            f.index = static_cast<std::int64_t>(i);
            f.line = line;
            f.col = col;
            f.cp = static_cast<std::uint32_t>(c);
            f.name = e.name;
            f.kind = e.kind;
            f.flag = e.flag;
            f.action = action;
            if (!e.replacement.empty()) f.replacement = Common::fromCodePoints(e.replacement);
            s.findings.push_back(std::move(f));
            // Removed entries add nothing to the output. Replaced ones add their replacement,
            // which may be longer than one code point, as the ellipsis's three dots are.
            switch (action) {
            case CleanAction::removed: break;
            case CleanAction::replaced: s.output += e.replacement; break;
            case CleanAction::keptLoadBearing:
            case CleanAction::foundNotTargeted: s.output.push_back(c); break;
            }
        }
        // Columns advance for every code point, removed ones included. Only a line feed starts a
        // new line, so a lone CR does not.
        if (c == U'\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return s;
}

icu::UnicodeString normalize(const icu::UnicodeString& text, bool compatibility) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n =
        compatibility ? icu::Normalizer2::getNFKCInstance(status) : icu::Normalizer2::getNFCInstance(status);
    // Any ICU failure leaves the text as it was rather than failing the clean.
    if (U_FAILURE(status)) return text;
    icu::UnicodeString out = n->normalize(text, status);
    return U_SUCCESS(status) ? out : text;
}

const icu::RegexPattern& pattern(const char16_t* source) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse;
    // The compiled pattern is never freed. Callers hold it in a function-local static, so each
    // pattern is compiled once and lives for the rest of the process. A pattern that does not
    // compile ends the process.
    icu::RegexPattern* p = icu::RegexPattern::compile(icu::UnicodeString(source), 0, parse, status);
    if (U_FAILURE(status) || !p) std::abort();
    return *p;
}

const icu::RegexPattern& trailingBlanks() {
    // Matches a run of spaces or tabs at the end of the input; stripTrailing hands it one line at
    // a time.
    static const icu::RegexPattern& p = pattern(u"[ \\t]+$");
    return p;
}

const icu::RegexPattern& repeatedSpaces() {
    // Matches only runs of two or more U+0020 spaces; tabs and other spaces are left alone.
    static const icu::RegexPattern& p = pattern(u"  +");
    return p;
}

icu::UnicodeString replaceAll(const icu::RegexPattern& p, const icu::UnicodeString& text, const char16_t* with) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(p.matcher(text, status));
    if (U_FAILURE(status)) return text;
    icu::UnicodeString out = m->replaceAll(icu::UnicodeString(with), status);
    return U_SUCCESS(status) ? out : text;
}

// Splits at every line feed that stands alone (CR LF is one character and does
// not split), strips the blanks at the end of each piece, joins with LF.
icu::UnicodeString stripTrailing(const icu::UnicodeString& text) {
    icu::UnicodeString out;
    int32_t start = 0;
    const int32_t length = text.length();
    // Running to i == length handles the final piece, which has no line feed after it, so a text
    // ending in a line feed yields an empty last piece. For example, a b space space LF c d tab LF
    // becomes a b LF c d LF.
    for (int32_t i = 0; i <= length; ++i) {
        bool split = i == length || (text.charAt(i) == u'\n' && !(i > 0 && text.charAt(i - 1) == u'\r'));
        if (!split) continue;
        icu::UnicodeString piece(text, start, i - start);
        out += replaceAll(trailingBlanks(), piece, u"");
        if (i < length) out += u'\n';
        start = i + 1;
    }
    return out;
}

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace

std::vector<Finding> StubCleaner::find(const std::string& text) const {
    // Scans with CleanOptions::none() and keeps only the findings, discarding the output text.
    return scan(Common::toCodePoints(text), CleanOptions::none()).findings;
}

CleanResult StubCleaner::clean(const std::string& text, const CleanOptions& options) const {
    std::string working = text;
    // The UTF-16 round trip is made only when a pre-pass is asked for; otherwise the scan sees the
    // original bytes.
    if (options.nfkc || options.nfc || options.trailing || options.collapse) {
        icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
        // NFKC wins when both normalisations are set; NFC runs only without it.
        if (options.nfkc) u = normalize(u, true);
        else if (options.nfc) u = normalize(u, false);
        // Blanks are stripped before spaces are collapsed, so a run at the end of a line is
        // removed whole rather than shrunk to one space.
        if (options.trailing) u = stripTrailing(u);
        if (options.collapse) u = replaceAll(repeatedSpaces(), u, u" ");
        working = toUtf8(u);
    }
    Scan s = scan(Common::toCodePoints(working), options);
    // The result is built from the untouched original, the scanned output, and findings positioned
    // in the pre-processed text.
    return CleanResult::fromOriginal(text, Common::fromCodePoints(s.output), std::move(s.findings));
}

std::shared_ptr<TextCleaning> TextCleanerFactory::preview() { return std::make_shared<StubCleaner>(); }

}  // namespace Parvelle
