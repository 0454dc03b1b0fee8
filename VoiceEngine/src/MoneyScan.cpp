#include "MoneyScan.h"

#include <array>

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "ProfileScans.h"
#include "StatsText.h"

namespace VoiceEngine::detail {

namespace {

struct Text {
    std::u16string_view t;
    std::size_t n() const { return t.size(); }

    // Code point at i and its length in units (a lone surrogate is itself).
    UChar32 at(std::size_t i, std::size_t& len) const { return codePointAt(t, i, len); }
    // Code point ending right before i, or -1 at the start.
    UChar32 before(std::size_t i) const { return codePointBefore(t, 0, i); }
};

bool isWordChar(UChar32 c) {
    if (c >= 0 && c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return isFoldedWordChar(c);
}

bool isDigit(UChar32 c) {
    if (c < 0x660) return c >= '0' && c <= '9';
    return u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

bool isCurrency(char16_t u) {
    return u == u'$' || u == u'\u20AC' || u == u'\u00A3' || u == u'\u00A5' || u == u'\u20B9';
}

// Case-insensitive equality of a text unit with a lower-case ASCII letter of
// the pattern, as ICU folds: "s" also matches U+017F, "k" also U+212A.
bool letterIs(char16_t u, char c) {
    if (u == static_cast<char16_t>(c) || u == static_cast<char16_t>(c - 32)) return true;
    if (c == 's' && u == u'\u017F') return true;
    if (c == 'k' && u == u'\u212A') return true;
    return false;
}

bool literalAt(const Text& x, std::size_t i, std::string_view word) {
    if (i + word.size() > x.n()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (!letterIs(x.t[i + k], word[k])) return false;
    return true;
}

// Boundary at i: exactly one side is a word character.
bool boundaryAt(const Text& x, std::size_t i) {
    std::size_t len = 0;
    const bool left = isWordChar(x.before(i));
    const bool right = i < x.n() && isWordChar(x.at(i, len));
    return left != right;
}

constexpr std::string_view kCodes[] = {"usd", "eur", "gbp", "chf", "jpy", "cad", "aud", "inr"};
// Each currency word with its optional final "s" marked.
struct Word {
    std::string_view stem;
    bool optionalS;
};
constexpr Word kWords[] = {{"dollar", true}, {"euro", true}, {"pound", true}, {"cent", true},
                           {"bucks", false}, {"quid", false}, {"grand", false}};

// Whether a code or a currency word can begin with the unit: only an ASCII
// letter can (none begins with "s" or "k", the letters that other units
// fold to).
bool codeMayStart(char16_t u) {
    if (u >= 0x80) return false;
    for (auto c : kCodes)
        if (c[0] == static_cast<char>(u | 0x20)) return true;
    return false;
}
bool wordMayStart(char16_t u) {
    if (u >= 0x80) return false;
    for (const auto& w : kWords)
        if (w.stem[0] == static_cast<char>(u | 0x20)) return true;
    return false;
}

// End of a code at i (3 letters), when one is there.
bool codeAt(const Text& x, std::size_t i, std::size_t& end, bool needBoundary) {
    if (i >= x.n() || !codeMayStart(x.t[i])) return false;
    for (auto c : kCodes) {
        if (!letterIs(x.t[i], c[0]) || !literalAt(x, i, c)) continue;
        if (needBoundary && !boundaryAt(x, i + c.size())) continue;
        end = i + c.size();
        return true;
    }
    return false;
}

// A currency word followed by a boundary at i.
bool wordAt(const Text& x, std::size_t i, std::size_t& end) {
    if (i >= x.n() || !wordMayStart(x.t[i])) return false;
    for (const auto& w : kWords) {
        if (!letterIs(x.t[i], w.stem[0]) || !literalAt(x, i, w.stem)) continue;
        const std::size_t e = i + w.stem.size();
        if (w.optionalS && e < x.n() && letterIs(x.t[e], 's') && boundaryAt(x, e + 1)) {
            end = e + 1;
            return true;
        }
        if (boundaryAt(x, e)) {
            end = e;
            return true;
        }
    }
    return false;
}

bool isSpaceAt(const Text& x, std::size_t i) { return i < x.n() && isSpaceUnit(x.t[i]); }

// NUM at i: a digit, then digits, "," and "." as far as they go.
bool numAt(const Text& x, std::size_t i, std::size_t& end) {
    std::size_t len = 0;
    if (i >= x.n() || !isDigit(x.at(i, len))) return false;
    std::size_t j = i + len;
    while (j < x.n()) {
        if (x.t[j] == u',' || x.t[j] == u'.') {
            ++j;
            continue;
        }
        if (!isDigit(x.at(j, len))) break;
        j += len;
    }
    end = j;
    return true;
}

// CUR WS? NUM (?:WS? (?:CODES|WORDS) B)?
bool alt1(const Text& x, std::size_t p, std::size_t& end) {
    if (!isCurrency(x.t[p])) return false;
    std::size_t i = p + 1, numEnd = 0;
    if (!numAt(x, i, numEnd)) {
        if (!isSpaceAt(x, i) || !numAt(x, i + 1, numEnd)) return false;
    }
    end = numEnd;
    for (std::size_t start : {numEnd + 1, numEnd}) {
        if (start == numEnd + 1 && !isSpaceAt(x, numEnd)) continue;
        std::size_t e = 0;
        if (codeAt(x, start, e, true) || wordAt(x, start, e)) {
            end = e;
            return true;
        }
    }
    return true;
}

// B CODES WS? NUM
bool alt2(const Text& x, std::size_t p, std::size_t& end) {
    if (!boundaryAt(x, p)) return false;
    std::size_t codeEnd = 0, numEnd = 0;
    if (!codeAt(x, p, codeEnd, false)) return false;
    if (numAt(x, codeEnd, numEnd) || (isSpaceAt(x, codeEnd) && numAt(x, codeEnd + 1, numEnd))) {
        end = numEnd;
        return true;
    }
    return false;
}

// NUM WS? (?:CUR | CODES B | WORDS B)
bool alt3(const Text& x, std::size_t p, std::size_t& end) {
    std::size_t numEnd = 0;
    if (!numAt(x, p, numEnd)) return false;
    for (std::size_t start : {numEnd + 1, numEnd}) {
        if (start == numEnd + 1 && !isSpaceAt(x, numEnd)) continue;
        if (start < x.n() && isCurrency(x.t[start])) {
            end = start + 1;
            return true;
        }
        std::size_t e = 0;
        if (codeAt(x, start, e, true) || wordAt(x, start, e)) {
            end = e;
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<Span> scanMoney(std::u16string_view text) {
    const Text x{text};
    std::vector<Span> out;
    std::size_t p = 0;
    // What an ASCII unit can start: 1 a number or an amount ("$"), 2 a
    // currency code, which needs a boundary before it: an ASCII letter,
    // digit or "_" right before it rules the code out (bit 4).
    static const auto kinds = [] {
        std::array<unsigned char, 0x80> k{};
        for (char c = '0'; c <= '9'; ++c) k[static_cast<unsigned char>(c)] = 1 | 4;
        k['$'] = 1;
        for (char c : std::string_view("uegcjai")) {
            k[static_cast<unsigned char>(c)] = 2;
            k[static_cast<unsigned char>(c - 32)] = 2;
        }
        for (char c = 'a'; c <= 'z'; ++c) k[static_cast<unsigned char>(c)] |= 4;
        for (char c = 'A'; c <= 'Z'; ++c) k[static_cast<unsigned char>(c)] |= 4;
        k['_'] |= 4;
        return k;
    }();
    const std::size_t n = x.n();
    while (p < n) {
        const char16_t u = x.t[p];
        if (u < 0x80) {
            const unsigned char kind = kinds[u] & 3;
            if (kind == 0 || (kind == 2 && p > 0 && x.t[p - 1] < 0x80 && (kinds[x.t[p - 1]] & 4))) {
                ++p;
                continue;
            }
        } else if (!isCurrency(u) && u < 0x660) {
            ++p;
            continue;
        }
        std::size_t end = 0, len = 0;
        if (alt1(x, p, end) || alt2(x, p, end) || alt3(x, p, end)) {
            out.push_back({static_cast<int32_t>(p), static_cast<int32_t>(end)});
            p = end;
            continue;
        }
        x.at(p, len);
        p += len;
    }
    return out;
}

}  // namespace VoiceEngine::detail
