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

bool containsDash(const icu::UnicodeString& text) {
    const int32_t n = text.length();
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = text.charAt(i);
        if (c >= 0x2013 && c <= 0x2015) return true;
    }
    return false;
}

void replaceAllLiteral(std::string& s, std::string_view from, std::string_view to) {
    if (s.find(from) == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = s.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    s = std::move(out);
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

std::string prepass(std::string_view text, const CleanOptions& options) {
    std::string s;
    if (options.nfkc) {
        s = nfkc(std::string(text));
    } else if (options.nfc) {
        s = nfc(std::string(text));
    } else {
        s = std::string(text);
    }
    if (options.newlines) {
        replaceAllLiteral(s, "\r\n", "\n");
        replaceAllLiteral(s, "\r", "\n");
    }
    if (options.gutters) s = stripGutters(s);
    if (!options.punct && !options.trailing && !options.collapse) return s;

    // The three pattern passes run over UTF-16.
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    bool changed = false;
    const auto& p = patterns();
    if (options.punct && containsDash(u)) {
        u = replaceAll(*p.dash, u, icu::UnicodeString(u" - "));
        changed = true;
    }
    if (options.trailing) {
        u = replaceAll(*p.trailing, u, icu::UnicodeString());
        changed = true;
    }
    if (options.collapse) {
        u = replaceAll(*p.collapse, u, icu::UnicodeString(u" "));
        changed = true;
    }
    if (!changed) return s;
    std::string out;
    u.toUTF8String(out);
    return out;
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
        result.text = applyClean(prepass(text, options), enabled);
    } else {
        result.text = applyCleanCodePoints(input, enabled);
    }
    const auto hits = scan(input);
    result.findings.reserve(hits.size());
    for (const auto& hit : hits) result.findings.push_back(toFinding(hit, enabled));
    result.summary = summarize(result.findings);
    return result;
}

std::string cleanText(std::string_view text, const CleanOptions& options) {
    return applyClean(prepass(text, options), enabledFlags(options));
}

}  // namespace ParvelleEngine
