#include "engine/Clean.h"

#include <memory>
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

// Blanks before LF, CR LF or the end of the text. Written as "[ \t]+(?=\r?\n|\z)"
// would find the same matches (always whole runs of blanks), but a regex engine
// retries that form at every position of a long run that is not followed by a
// line end, which is quadratic; starting only where a run starts and never
// backtracking into it keeps the pass linear.
constexpr const char* trailingPattern = R"((?<![ \t])[ \t]++(?=\r?\n|\z))";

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

// Replaces every match of the pattern by a literal text (no "$" or "\").
icu::UnicodeString replaceAll(const icu::RegexPattern& pattern, const icu::UnicodeString& text,
                              const icu::UnicodeString& literal) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    if (U_FAILURE(status) || !matcher) return text;
    icu::UnicodeString out = matcher->replaceAll(literal, status);
    if (U_FAILURE(status)) return text;
    return out;
}

bool containsDash(std::u32string_view cps) {
    for (char32_t c : cps) {
        if (c >= 0x2013 && c <= 0x2015) return true;
    }
    return false;
}

bool isBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// Whether some blank stands before LF, CR LF or the end of the text.
bool mayHaveTrailing(std::u32string_view cps) {
    const std::size_t n = cps.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!isBlank(cps[i])) continue;
        if (i + 1 == n || cps[i + 1] == U'\n') return true;
        if (cps[i + 1] == U'\r' && i + 2 < n && cps[i + 2] == U'\n') return true;
    }
    return false;
}

// Whether two blanks stand side by side somewhere.
bool mayCollapse(std::u32string_view cps) {
    for (std::size_t i = 0; i + 1 < cps.size(); ++i) {
        if (isBlank(cps[i]) && isBlank(cps[i + 1])) return true;
    }
    return false;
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

std::u32string prepass(std::u32string cps, const CleanOptions& options) {
    if (options.nfkc) {
        cps = nfkc(std::u32string_view(cps));
    } else if (options.nfc) {
        cps = nfc(std::u32string_view(cps));
    }
    if (options.newlines) unifyLineEnds(cps);
    if (options.gutters) cps = stripGutters(std::u32string_view(cps));

    // The pattern passes run over UTF-16, and only where they can match.
    const bool dash = options.punct && containsDash(cps);
    const bool trailing = options.trailing && mayHaveTrailing(cps);
    const bool collapse = options.collapse && mayCollapse(cps);
    if (!dash && !trailing && !collapse) return cps;

    const std::u16string utf16 = Common::toUtf16(std::u32string_view(cps));
    icu::UnicodeString u(utf16.data(), static_cast<int32_t>(utf16.size()));
    const auto& p = patterns();
    if (dash) u = replaceAll(*p.dash, u, icu::UnicodeString(u" - "));
    if (trailing) u = replaceAll(*p.trailing, u, icu::UnicodeString());
    if (collapse) u = replaceAll(*p.collapse, u, icu::UnicodeString(u" "));
    return Common::codePointsFromUtf16(std::u16string_view(u.getBuffer(), static_cast<std::size_t>(u.length())));
}

}  // namespace Detail

std::string prepass(std::string_view text, const CleanOptions& options) {
    if (!anyPrepass(options)) return std::string(text);
    return fromCodePoints(Detail::prepass(toCodePoints(text), options));
}

std::string applyClean(std::string_view text, const FlagSet& enabled) {
    const auto cps = toCodePoints(text);
    return applyCleanCodePoints(cps, enabled);
}

CleanResult clean(std::string_view text, const CleanOptions& options) {
    const FlagSet enabled = enabledFlags(options);
    const auto input = toCodePoints(text);

    CleanResult result;
    if (anyPrepass(options)) {
        result.text = applyCleanCodePoints(Detail::prepass(input, options), enabled);
    } else {
        result.text = applyCleanCodePoints(input, enabled);
    }
    result.findings = Detail::findings(input, enabled);
    result.summary = summarize(result.findings);
    return result;
}

std::string cleanText(std::string_view text, const CleanOptions& options) {
    const FlagSet enabled = enabledFlags(options);
    if (!anyPrepass(options)) return applyClean(text, enabled);
    return applyCleanCodePoints(Detail::prepass(toCodePoints(text), options), enabled);
}

}  // namespace ParvelleEngine
