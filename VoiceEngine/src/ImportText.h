#pragma once
// Internal helpers of the corpus import: compiled ICU patterns, matching over
// UTF-16, locale-free lower-casing and canonical-equivalence identity.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "VoiceEngine/ImportTypes.h"

namespace VoiceEngine::importing {

// The 29 whitespace code points as the body of a pattern class.
inline constexpr const char* kWsBody =
    "\\u0020\\u0009\\u000A\\u000B\\u000C\\u000D\\u001C-\\u001F\\u0085\\u00A0\\u1680"
    "\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000";
std::string wsClass();  // "[" + body + "]"

// An ICU pattern compiled once; a constant pattern that fails to compile
// stops the process (it is a programming error).
class Pattern {
public:
    explicit Pattern(const std::string& pattern, bool caseInsensitive = false);
    const icu::RegexPattern& get() const { return *pattern_; }
    operator const icu::RegexPattern&() const { return *pattern_; }
    std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString& text) const;

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

// A read-only ICU view of UTF-16 text (no copy).
inline icu::UnicodeString view(const std::u16string& text) {
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

// Calls f(matcher) for every match, left to right, without overlap.
void forEachMatch(const icu::RegexPattern& p, const std::u16string& text, const std::function<void(icu::RegexMatcher&)>& f);
std::int64_t countMatches(const icu::RegexPattern& p, std::string_view text);
bool findsAny(const icu::RegexPattern& p, std::string_view text);
// Every match replaced by `with`, taken literally; *count gets the number of matches.
std::string replaceAll(const icu::RegexPattern& p, std::string_view text, std::string_view with, std::int64_t* count = nullptr);
// Every match replaced by what `render` returns for it.
std::string replaceEach(const icu::RegexPattern& p, std::string_view text,
                        const std::function<std::u16string(icu::RegexMatcher&)>& render, std::int64_t* count = nullptr);
// The text of a group of the current match, empty when it took no part.
std::u16string group(icu::RegexMatcher& m, int32_t n, bool* matched = nullptr);

// Default Unicode lower-case mapping, no locale.
std::string lower(std::string_view s);
// The canonical composition (NFC) of s: strings equal under canonical
// equivalence have equal identities.
std::string canonical(std::string_view s);

// Runs an executable (no shell) with the arguments, standard error to the null
// device, and hands its standard output to onOutput piece by piece as it comes.
// When onOutput answers false the process is stopped at once and the call
// answers false. Throws `failure` when the process cannot start, or when it ran
// to its end and exited with a status other than 0.
bool runStreaming(const std::string& executable, const std::vector<std::string>& arguments,
                  const VoiceImportError& failure, const std::function<bool(std::string_view)>& onOutput);

// Reads a whole file; false when it cannot be opened or read.
bool readFile(const std::string& path, std::string& out);
// Writes a file atomically (temporary file in the same folder, then rename),
// readable and writable by the user alone (0600).
// Throws std::filesystem::filesystem_error on failure.
void writeFileAtomically(const std::string& path, std::string_view bytes);
// The same with the bytes made piece by piece: `produce` hands each piece, in
// order, to the writer it is given.
void writeFileAtomically(const std::string& path,
                         const std::function<void(const std::function<void(std::string_view)>&)>& produce);

}  // namespace VoiceEngine::importing

namespace VoiceEngine::importing {

// The words of a text as the word pattern [A-Za-z][A-Za-z'\u2019]* finds
// them (left to right, longest at each start), by a linear scan over UTF-8.
template <typename F>
void forEachWord(std::string_view text, F&& f) {
    auto isLetter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (!isLetter(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        const std::size_t start = i++;
        while (i < n) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (isLetter(c) || c == '\'') {
                ++i;
            } else if (c == 0xE2 && i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       static_cast<unsigned char>(text[i + 2]) == 0x99) {
                i += 3;  // U+2019
            } else {
                break;
            }
        }
        f(text.substr(start, i - start));
    }
}

// Py::strip for well-formed UTF-8, without copying.
std::string_view stripView(std::string_view s);

// The code point starting at s[i] (well-formed UTF-8 assumed) and its length.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& len);

// The value of a hexadecimal digit, or -1.
int hexValue(unsigned char c);

// Quoted-printable: decodes the "=" at b[i] into out (a soft line break gives
// nothing, "=" and two hexadecimal digits their byte, anything else a literal
// "=") and answers where the text goes on after it.
std::size_t quotedPrintableEscape(std::string_view b, std::size_t i, std::string& out);

}  // namespace VoiceEngine::importing
