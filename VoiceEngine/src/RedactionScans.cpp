#include "RedactionScans.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "ImportText.h"
#include "VoiceEngine/ImportPipeline.h"
#include "common/Py.h"

namespace VoiceEngine::redaction {

namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isAlnum(char c) { return isLetter(c) || (c >= '0' && c <= '9'); }

// The characters of tokens and of keys, by byte: the scans below look at every byte.
constexpr std::uint8_t kToken = 1, kKey = 2;
constexpr auto kRunClasses = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 128; ++c)
        if (isAlnum(static_cast<char>(c))) t[static_cast<std::size_t>(c)] = kToken | kKey;
    t['_'] = t['-'] = kToken;
    t['+'] = t['/'] = kKey;
    return t;
}();
bool isTokenChar(char c) { return (kRunClasses[static_cast<unsigned char>(c)] & kToken) != 0; }
bool isKeyChar(char c) { return (kRunClasses[static_cast<unsigned char>(c)] & kKey) != 0; }
bool isLocalChar(char c) { return isAlnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'; }
bool isDomainChar(char c) { return isAlnum(c) || c == '.' || c == '-'; }

// Whether the character at i is one a link's parts stop at (the whitespace set
// and < > " '); `len` gets its length in bytes.
bool isLinkStop(std::string_view s, std::size_t i, std::size_t& len) {
    const char c = s[i];
    len = 1;
    if (static_cast<unsigned char>(c) < 0x80)
        return Common::Py::isSpace(static_cast<char32_t>(c)) || c == '<' || c == '>' || c == '"' || c == '\'';
    return Common::Py::isSpace(importing::decodeAt(s, i, len));
}

// The first character at or after i that a link's part stops at ("?" too when asked).
std::size_t linkPartEnd(std::string_view s, std::size_t i, bool atQuestionMark) {
    while (i < s.size()) {
        std::size_t len = 1;
        if ((atQuestionMark && s[i] == '?') || isLinkStop(s, i, len)) return i;
        i += len;
    }
    return i;
}

// The length of "http://", "https://" or "www." at i, or 0.
std::size_t schemeAt(std::string_view s, std::size_t i) {
    const std::string_view rest = s.substr(i);
    if (rest.starts_with("http://")) return 7;
    if (rest.starts_with("https://")) return 8;
    if (rest.starts_with("www.")) return 4;
    return 0;
}

}  // namespace

// A link's first part runs to the first stop or "?"; it matches only when a "?"
// ends it and something that is no stop follows. Every start inside a part that
// failed fails at the same "?" or stop, so the search goes on after it.
std::vector<Match> urlQueries(std::string_view text) {
    std::vector<Match> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const std::size_t scheme = c == 'h' || c == 'w' ? schemeAt(text, i) : 0;
        if (scheme == 0) {
            ++i;
            continue;
        }
        const std::size_t mark = linkPartEnd(text, i + scheme, true);
        if (mark < text.size() && text[mark] == '?') {
            const std::size_t end = linkPartEnd(text, mark + 1, false);
            if (end > mark + 1) {
                out.push_back({i, end, mark});
                i = end;
                continue;
            }
        }
        i = mark + 1;
    }
    return out;
}

// A token is a whole run of token characters that starts with a prefix and has
// at least eight more after it.
std::vector<Match> tokens(std::string_view text) {
    std::vector<Match> out;
    const auto& prefixes = VoiceImporter::tokenPrefixes();
    static const std::string firsts = [&] {
        std::string f;
        for (const auto& prefix : prefixes) f.push_back(prefix.at(0));
        return f;
    }();
    static const std::size_t shortest = [&] {
        std::size_t n = prefixes.at(0).size();
        for (const auto& prefix : prefixes) n = std::min(n, prefix.size());
        return n;
    }();
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isTokenChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isTokenChar(text[end])) ++end;
        const std::string_view run = text.substr(i, end - i);
        if (run.size() < shortest + 8 || firsts.find(run[0]) == std::string_view::npos) {
            i = end;
            continue;
        }
        for (const auto& prefix : prefixes)
            if (run.starts_with(prefix) && run.size() >= prefix.size() + 8) {
                out.push_back({i, end, end});
                break;
            }
        i = end;
    }
    return out;
}

// A key is a whole run of at least 32 key characters not after a "=", with
// at most two "=" after it and nothing of the key alphabet after those.
std::vector<Match> keys(std::string_view text) {
    std::vector<Match> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isKeyChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isKeyChar(text[end])) ++end;
        std::size_t padded = end;
        while (padded < text.size() && text[padded] == '=') ++padded;
        const bool alone = (i == 0 || text[i - 1] != '=') && (padded == text.size() || !isKeyChar(text[padded]));
        if (alone && end - i >= 32 && padded - end <= 2) out.push_back({i, padded, padded});
        i = end;
    }
    return out;
}

// An address is found at each "@" from the earliest start whose local part
// reaches it; its domain ends with the last "." inside the run of domain
// characters that two letters follow, and takes every letter after that ".".
std::vector<Match> emails(std::string_view text) {
    std::vector<Match> out;
    std::size_t resume = 0;  // where the last address ended
    for (std::size_t at = text.find('@'); at != npos; at = text.find('@', at + 1)) {
        std::size_t start = at;
        while (start > resume && isLocalChar(text[start - 1])) --start;
        if (start == at) continue;
        std::size_t run = at + 1;
        while (run < text.size() && isDomainChar(text[run])) ++run;
        std::size_t end = npos;
        for (std::size_t dot = run; dot > at + 2;) {
            --dot;
            if (text[dot] == '.' && dot + 2 < run && isLetter(text[dot + 1]) && isLetter(text[dot + 2])) {
                end = dot + 3;
                while (end < run && isLetter(text[end])) ++end;
                break;
            }
        }
        if (end == npos) continue;
        out.push_back({start, end, end});
        resume = end;
        at = end - 1;
    }
    return out;
}

}  // namespace VoiceEngine::redaction
