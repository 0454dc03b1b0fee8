#pragma once
// Compiled ICU patterns of the voice engine and the few ways it runs them.
// Each pattern is compiled once (a function-local static) and shared; every
// call makes its own matcher, so any thread may use them.

#include <cstdint>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace VoiceEngine::detail {

// The voice engine's whitespace set as a pattern class, and the same list
// without brackets for use inside another class.
inline constexpr const char* kWsList =
    "\\u0020\\u0009\\u000A\\u000B\\u000C\\u000D\\u001C-\\u001F\\u0085\\u00A0\\u1680"
    "\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000";
std::string wsClass();     // "[" + list + "]"
std::string notWsClass();  // "[^" + list + "]"

// A pattern failed while matching. Never read as "no more matches": the work
// that asked fails instead of going on with part of the matches.
class PatternFailure : public std::runtime_error {
public:
    explicit PatternFailure(UErrorCode status) : std::runtime_error(u_errorName(status)) {}
};
// Throws PatternFailure when the status is a failure.
inline void checkMatching(UErrorCode status) {
    if (U_FAILURE(status)) throw PatternFailure(status);
}
// A matcher of the pattern whose backtracking may take as much memory as the
// text needs, rather than fail past a fixed depth on a long run.
std::unique_ptr<icu::RegexMatcher> unboundedMatcher(const icu::RegexPattern& pattern);
std::unique_ptr<icu::RegexMatcher> unboundedMatcher(const icu::RegexPattern& pattern, const icu::UnicodeString& text);

class Regex {
public:
    // Stops the process when the pattern does not compile: every pattern is a
    // fixed text of this library, so that is a programming error.
    Regex(const std::string& pattern, bool caseInsensitive = false);
    const icu::RegexPattern& pattern() const { return *pattern_; }
    std::unique_ptr<icu::RegexMatcher> matcher() const;

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

// A read-only ICU view of UTF-16 text (no copy); the text must outlive it.
inline icu::UnicodeString view(std::u16string_view text) {
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

struct Span {
    int32_t start = 0, end = 0;
};

// A matcher that can be reused over many texts (one thread at a time).
class Matcher {
public:
    explicit Matcher(const Regex& re) : m_(re.matcher()) {}
    // Calls f(matcher) for every non-overlapping match, left to right.
    template <typename F>
    void forEach(std::u16string_view text, F&& f) {
        const icu::UnicodeString input = view(text);
        m_->reset(input);
        UErrorCode status = U_ZERO_ERROR;
        while (m_->find(status) && U_SUCCESS(status)) {
            if (!f(*m_)) break;
        }
        m_->reset(icu::UnicodeString());
        checkMatching(status);
    }
    std::vector<Span> findAll(std::u16string_view text);
    // Number of matches, counting stops at limit.
    std::size_t count(std::u16string_view text, std::size_t limit = SIZE_MAX);
    bool any(std::u16string_view text) { return count(text, 1) > 0; }
    std::u16string replaceAll(std::u16string_view text, std::u16string_view with);
    // Like replaceAll, but leaves out unchanged and answers false when nothing matched.
    bool replaceAllInto(std::u16string_view text, std::u16string_view with, std::u16string& out);
    // Number of matches inside [start, end) alone, as if the region were the
    // whole text (look-around sees nothing outside it).
    std::size_t countIn(std::u16string_view text, int32_t start, int32_t end);
    // Whether a match starts exactly at pos (text before pos visible).
    bool matchesAt(std::u16string_view text, int32_t pos);

private:
    std::unique_ptr<icu::RegexMatcher> m_;
};

// One-off forms of the matcher's operations.
template <typename F>
void forEachMatch(const Regex& re, std::u16string_view text, F&& f) {
    Matcher(re).forEach(text, [&](icu::RegexMatcher& m) {
        f(m);
        return true;
    });
}
std::vector<Span> findAll(const Regex& re, std::u16string_view text);
std::size_t countMatches(const Regex& re, std::u16string_view text);
bool findsAny(const Regex& re, std::u16string_view text);
// Every match replaced by the literal text.
std::u16string replaceAll(const Regex& re, std::u16string_view text, std::u16string_view with);

// A match that begins exactly at pos (the text before pos stays visible to
// look-behind); nullopt when there is none. Groups absent in the match are
// nullopt.
struct AnchoredMatch {
    Span whole;
    std::vector<std::optional<Span>> groups;  // index 0 unused
};
std::optional<AnchoredMatch> matchAt(const Regex& re, std::u16string_view text, int32_t pos);

// Group span of the matcher's current match, or nullopt when the group took no part.
std::optional<Span> groupSpan(const icu::RegexMatcher& m, int32_t group);

}  // namespace VoiceEngine::detail
