/*
 * Implements the compiled ICU patterns and matchers declared in VoiceRegex.h. A Regex compiles its
 * UTF-8 pattern once and stops the process when it does not compile. Every matcher is made through
 * unbounded, which lifts ICU's backtracking stack limit. Matcher's operations run on a copy-free
 * view of the caller's UTF-16 text and reset the matcher to an empty string before they return, so
 * a reused matcher keeps no pointer into text that may be freed. A failed match status becomes
 * PatternFailure through checkMatching, and the free functions make a one-off Matcher per call.
 */
#include "VoiceRegex.h"

#include <cstdio>
#include <cstdlib>

namespace VoiceEngine::detail {

// The brackets wrap the shared list, and "[^" inverts it, so both classes always agree on what
// counts as whitespace.
std::string wsClass() { return std::string("[") + kWsList + "]"; }
std::string notWsClass() { return std::string("[^") + kWsList + "]"; }

// ICU works in UTF-16, so the UTF-8 pattern is converted before it is compiled. Case-insensitive
// matching is the only flag this constructor can set.
Regex::Regex(const std::string& pattern, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern),
                                              caseInsensitive ? static_cast<uint32_t>(UREGEX_CASE_INSENSITIVE) : 0u,
                                              parseError, status));
    // Null is checked as well as the status, so pattern_ is never dereferenced empty afterwards.
    if (U_FAILURE(status) || !pattern_) {
        std::fprintf(stderr, "VoiceEngine: pattern failed to compile (%s): %s\n", u_errorName(status),
                     pattern.c_str());
        std::abort();
    }
}

namespace {
// The stack limit is set only on a matcher that was made successfully. Its own status is then
// checked too, so a matcher is returned only when both steps succeeded.
std::unique_ptr<icu::RegexMatcher> unbounded(icu::RegexMatcher* made, UErrorCode status) {
    std::unique_ptr<icu::RegexMatcher> m(made);
    // A limit of 0 lets ICU's backtracking stack grow without bound instead of failing at a fixed
    // depth.
    if (U_SUCCESS(status) && m) m->setStackLimit(0, status);
    if (U_FAILURE(status) || !m) {
        std::fprintf(stderr, "VoiceEngine: cannot create a matcher (%s)\n", u_errorName(status));
        std::abort();
    }
    return m;
}
}  // namespace

std::unique_ptr<icu::RegexMatcher> unboundedMatcher(const icu::RegexPattern& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher* m = pattern.matcher(status);
    return unbounded(m, status);
}

// This form binds the text at creation; the other form leaves the matcher to be reset onto a text
// later.
std::unique_ptr<icu::RegexMatcher> unboundedMatcher(const icu::RegexPattern& pattern, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher* m = pattern.matcher(text, status);
    return unbounded(m, status);
}

std::unique_ptr<icu::RegexMatcher> Regex::matcher() const { return unboundedMatcher(*pattern_); }

// ICU gives -1 as the start of a group that took no part in the match. A failing status, such as a
// group number out of range, also gives nullopt instead of throwing.
std::optional<Span> groupSpan(const icu::RegexMatcher& m, int32_t group) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t s = m.start(group, status);
    const int32_t e = m.end(group, status);
    if (U_FAILURE(status) || s < 0) return std::nullopt;
    return Span{s, e};
}

// The whole-match start and end are read inside forEach, where a current match always exists.
std::vector<Span> Matcher::findAll(std::u16string_view text) {
    std::vector<Span> out;
    forEach(text, [&](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        out.push_back({m.start(status), m.end(status)});
        return true;
    });
    return out;
}

// A limit of 0 answers 0 without running the pattern. Otherwise the callback stops the search once
// n reaches limit, so with limit 1 (as any uses) it stops at the first match.
std::size_t Matcher::count(std::u16string_view text, std::size_t limit) {
    std::size_t n = 0;
    if (limit == 0) return 0;
    forEach(text, [&](icu::RegexMatcher&) { return ++n < limit; });
    return n;
}

// out is cleared only at the first match, so on no match it keeps whatever it held. For example,
// with a digit pattern, "a1b2" and "#", the matches [1,2) and [3,4) give "a#", then "b#", then the
// empty tail: "a#b#".
bool Matcher::replaceAllInto(std::u16string_view text, std::u16string_view with, std::u16string& out) {
    std::size_t pos = 0;
    bool any = false;
    forEach(text, [&](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        const auto s = static_cast<std::size_t>(m.start(status));
        const auto e = static_cast<std::size_t>(m.end(status));
        if (!any) {
            out.clear();
            out.reserve(text.size());
        }
        any = true;
        out.append(text.substr(pos, s - pos));
        out.append(with);
        pos = e;
        return true;
    });
    if (any) out.append(text.substr(pos));
    return any;
}

std::u16string Matcher::replaceAll(std::u16string_view text, std::u16string_view with) {
    std::u16string out;
    // Nothing matched, so the text itself is returned.
    if (!replaceAllInto(text, with, out)) return std::u16string(text);
    return out;
}

// Opaque bounds keep look-around from seeing outside [start, end), and anchoring bounds make ^ and
// $ match at the region's ends. The loop also stops on a failing status, which checkMatching then
// throws.
std::size_t Matcher::countIn(std::u16string_view text, int32_t start, int32_t end) {
    const icu::UnicodeString input = view(text);
    m_->reset(input);
    UErrorCode status = U_ZERO_ERROR;
    m_->region(start, end, status);
    m_->useTransparentBounds(false);
    m_->useAnchoringBounds(true);
    std::size_t n = 0;
    while (U_SUCCESS(status) && m_->find(status) && U_SUCCESS(status)) ++n;
    // The matcher is reset before any throw, so it never keeps pointing into the caller's text.
    m_->reset(icu::UnicodeString());
    checkMatching(status);
    return n;
}

// Transparent bounds let look-behind see the text before pos, and non-anchoring bounds keep ^ from
// matching at pos unless pos is the text's start. lookingAt needs the match to begin at pos but
// not to reach the end.
bool Matcher::matchesAt(std::u16string_view text, int32_t pos) {
    const icu::UnicodeString input = view(text);
    m_->reset(input);
    UErrorCode status = U_ZERO_ERROR;
    m_->region(pos, static_cast<int32_t>(text.size()), status);
    m_->useTransparentBounds(true);
    m_->useAnchoringBounds(false);
    const bool hit = U_SUCCESS(status) && m_->lookingAt(status) && U_SUCCESS(status);
    m_->reset(icu::UnicodeString());
    checkMatching(status);
    return hit;
}

std::vector<Span> findAll(const Regex& re, std::u16string_view text) { return Matcher(re).findAll(text); }
std::size_t countMatches(const Regex& re, std::u16string_view text) { return Matcher(re).count(text); }
bool findsAny(const Regex& re, std::u16string_view text) { return Matcher(re).any(text); }
std::u16string replaceAll(const Regex& re, std::u16string_view text, std::u16string_view with) {
    return Matcher(re).replaceAll(text, with);
}

// A fresh matcher is used and dies with this call, so unlike Matcher's methods it is not reset
// afterwards. Its bounds follow the same rules as matchesAt.
std::optional<AnchoredMatch> matchAt(const Regex& re, std::u16string_view text, int32_t pos) {
    const icu::UnicodeString input = view(text);
    auto m = re.matcher();
    m->reset(input);
    UErrorCode status = U_ZERO_ERROR;
    m->useTransparentBounds(true);
    m->useAnchoringBounds(false);
    m->region(pos, static_cast<int32_t>(text.size()), status);
    const bool hit = U_SUCCESS(status) && m->lookingAt(status);
    checkMatching(status);
    if (!hit) return std::nullopt;
    AnchoredMatch out;
    out.whole = {m->start(status), m->end(status)};
    // The vector has groupCount + 1 entries, so index g is group g and index 0 stays nullopt.
    out.groups.resize(static_cast<std::size_t>(m->groupCount()) + 1);
    for (int32_t g = 1; g <= m->groupCount(); ++g) out.groups[static_cast<std::size_t>(g)] = groupSpan(*m, g);
    return out;
}

}  // namespace VoiceEngine::detail
