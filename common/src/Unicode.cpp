#include "common/Unicode.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Common {

namespace {

// Decodes one code point starting at i, advancing i past it. Follows the
// "maximal subpart" practice: an ill-formed sequence is replaced by one U+FFFD
// and decoding resumes at the first byte that cannot continue it.
char32_t decodeOne(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return replacementCharacter;
    }
    ++i;
    for (int k = 0; k < need; ++k) {
        if (i >= s.size()) return replacementCharacter;
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < lo || b > hi) return replacementCharacter;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

char32_t decodeNext(std::string_view utf8, std::size_t& i) { return decodeOne(utf8, i); }

namespace {

// True when the eight bytes at p are all ASCII.
bool asciiBlock(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return (w & 0x8080808080808080ULL) == 0;
}

}  // namespace

std::u32string toCodePoints(std::string_view utf8) {
    std::u32string out;
    appendCodePoints(out, utf8);
    return out;
}

bool appendCodePoints(std::u32string& out, std::string_view utf8) {
    // Never more code points than bytes: reserved once, ASCII eight bytes at a
    // time. A short text is decoded straight into the string, sized for the
    // most it can need and cut to what it took; a long one goes through a
    // small buffer, a piece at a time, so that the pages of the reservation it
    // does not need are never touched.
    const char* p = utf8.data();
    const std::size_t n = utf8.size();
    bool clean = true;
    std::size_t i = 0;
    const auto decodeInto = [&](char32_t* buffer, std::size_t room) {
        std::size_t used = 0;
        while (i < n && used < room) {
            if (i + 8 <= n && asciiBlock(p + i)) {
                for (std::size_t k = 0; k < 8; ++k) buffer[used + k] = static_cast<unsigned char>(p[i + k]);
                used += 8;
                i += 8;
            } else {
                const char32_t cp = decodeOne(utf8, i);
                clean &= cp != replacementCharacter;
                buffer[used++] = cp;
            }
        }
        return used;
    };
    const std::size_t start = out.size();
    constexpr std::size_t shortText = 16384;
    if (n <= shortText) {
        out.resize(start + n);
        out.resize(start + decodeInto(out.data() + start, n));
        return clean;
    }
    out.reserve(start + n);
    constexpr std::size_t room = 256;
    char32_t buffer[room + 8];
    while (i < n) out.append(buffer, decodeInto(buffer, room));
    return clean;
}

std::size_t firstNonAscii(std::string_view text, std::size_t from) {
    const char* const s = text.data();
    const std::size_t n = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    while (i + 32 <= n) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(a)) | (static_cast<unsigned>(_mm_movemask_epi8(b)) << 16);
        if (high) return i + static_cast<std::size_t>(std::countr_zero(high));
        i += 32;
    }
#endif
    while (i + 8 <= n && asciiBlock(s + i)) i += 8;
    while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

bool isWellFormedUtf8(std::string_view utf8) {
    const std::size_t size = utf8.size();
    std::size_t i = firstNonAscii(utf8);
    while (i < size) {
        // A U+FFFD of the text itself is its three bytes; one that decoding
        // made stands for bytes that are not those three.
        const std::size_t at = i;
        if (decodeOne(utf8, i) == replacementCharacter && utf8.substr(at, i - at) != "\xEF\xBF\xBD") return false;
        i = firstNonAscii(utf8, i);
    }
    return true;
}

namespace {

// The sum over the code points of utf8 (as toCodePoints decodes them) of
// width(cp), an ASCII code point counting one; ASCII is passed over many
// bytes at a time.
template <typename Width>
std::size_t decodedWidth(std::string_view utf8, Width width) {
    const std::size_t size = utf8.size();
    std::size_t n = 0, i = 0;
    while (i < size) {
        const std::size_t ascii = firstNonAscii(utf8, i);
        n += ascii - i;
        i = ascii;
        if (i >= size) break;
        n += width(decodeOne(utf8, i));
    }
    return n;
}

}  // namespace

std::size_t codePointCount(std::string_view utf8) {
    return decodedWidth(utf8, [](char32_t) { return std::size_t{1}; });
}

void appendUtf8(std::string& out, char32_t cp) {
    if (!isScalar(cp)) return;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string fromCodePoints(std::u32string_view codePoints) {
    // The exact length first, then every byte written in place.
    std::size_t bytes = 0;
    for (char32_t cp : codePoints) {
        if (cp < 0x80) bytes += 1;
        else if (!isScalar(cp)) continue;
        else bytes += cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    }
    std::string out(bytes, '\0');
    char* o = out.data();
    for (char32_t cp : codePoints) {
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
        } else if (!isScalar(cp)) {
            continue;
        } else if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

void appendUtf8(std::string& out, std::u32string_view codePoints) {
    // Encoded a piece at a time into a small buffer, so that the string is
    // grown and checked once per piece rather than once per byte.
    constexpr std::size_t room = 256;
    char buffer[room + 8];
    std::size_t used = 0;
    const char32_t* p = codePoints.data();
    const std::size_t n = codePoints.size();
    for (std::size_t i = 0; i < n;) {
        // ASCII eight at a time.
        if (i + 8 <= n) {
            char32_t any = 0;
            for (std::size_t k = 0; k < 8; ++k) any |= p[i + k];
            if (any < 0x80) {
                for (std::size_t k = 0; k < 8; ++k) buffer[used + k] = static_cast<char>(p[i + k]);
                used += 8;
                i += 8;
                if (used >= room) {
                    out.append(buffer, used);
                    used = 0;
                }
                continue;
            }
        }
        const char32_t cp = p[i++];
        if (cp < 0x80) {
            buffer[used++] = static_cast<char>(cp);
        } else if (!isScalar(cp)) {
            continue;
        } else if (cp < 0x800) {
            buffer[used++] = static_cast<char>(0xC0 | (cp >> 6));
            buffer[used++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            buffer[used++] = static_cast<char>(0xE0 | (cp >> 12));
            buffer[used++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buffer[used++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            buffer[used++] = static_cast<char>(0xF0 | (cp >> 18));
            buffer[used++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            buffer[used++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buffer[used++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        if (used >= room) {
            out.append(buffer, used);
            used = 0;
        }
    }
    out.append(buffer, used);
}

std::u16string toUtf16(std::u32string_view codePoints) {
    std::u16string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints) {
        if (!isScalar(cp)) continue;
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::size_t utf16Length(std::string_view utf8) {
    return decodedWidth(utf8, [](char32_t cp) { return std::size_t{cp < 0x10000 ? 1u : 2u}; });
}

std::size_t toUtf16Into(std::string_view utf8, char16_t* out) {
    // ASCII eight bytes at a time; each ill-formed sequence becomes one U+FFFD,
    // as in toCodePoints.
    const char* p = utf8.data();
    const std::size_t n = utf8.size();
    char16_t* o = out;
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && asciiBlock(p + i)) {
            for (std::size_t k = 0; k < 8; ++k) o[k] = static_cast<unsigned char>(p[i + k]);
            o += 8;
            i += 8;
            continue;
        }
        const char32_t cp = decodeOne(utf8, i);
        if (cp < 0x10000) {
            *o++ = static_cast<char16_t>(cp);
        } else {
            const char32_t v = cp - 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (v >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        }
    }
    return static_cast<std::size_t>(o - out);
}

std::u16string toUtf16(std::string_view utf8) {
    // Straight from the bytes: never more units than bytes.
    std::u16string out(utf8.size(), u'\0');
    out.resize(toUtf16Into(utf8, out.data()));
    return out;
}

std::u32string codePointsFromUtf16(std::u16string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(replacementCharacter);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view utf16) { return fromCodePoints(codePointsFromUtf16(utf16)); }

}  // namespace Common
