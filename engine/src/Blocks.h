#pragma once
// Questions asked of eight code points (or sixteen UTF-8 bytes) at once, so
// that the walks pass over long stretches of ordinary text quickly. With GCC
// or Clang they run on vector registers; elsewhere one at a time.

#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ParvelleEngine::Blocks {

#if defined(__GNUC__)

using U32x4 = std::uint32_t __attribute__((vector_size(16)));

inline U32x4 load(const char32_t* p) {
    U32x4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether any lane of a comparison's result is set.
#if defined(__SSE2__)
inline bool any(U32x4 m) { return _mm_movemask_epi8(reinterpret_cast<__m128i>(m)) != 0; }
#else
inline bool any(U32x4 m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
#endif

// How many of p[0..n) equal `value`, four at a time.
inline std::size_t count(const char32_t* p, std::size_t n, char32_t value) {
    U32x4 sum{};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) sum -= reinterpret_cast<U32x4>(load(p + i) == static_cast<std::uint32_t>(value));
    std::size_t total = static_cast<std::size_t>(sum[0]) + sum[1] + sum[2] + sum[3];
    for (; i < n; ++i) total += p[i] == value ? 1 : 0;
    return total;
}

// Whether any of p[0..8) lies outside [low, low + span).
inline bool anyOutside(const char32_t* p, std::uint32_t low, std::uint32_t span) {
    const U32x4 a = load(p) - low;
    const U32x4 b = load(p + 4) - low;
    return any(reinterpret_cast<U32x4>(a >= span) | reinterpret_cast<U32x4>(b >= span));
}

// Whether any of p[0..8) is a blank (space, tab) that a blank, LF or CR
// follows; reads p[8].
inline bool anyBlankBeforeBlankOrBreak(const char32_t* p) {
    const auto blank = [](U32x4 v) { return reinterpret_cast<U32x4>((v == 0x20u) | (v == 0x09u)); };
    const auto next = [](U32x4 v) {
        return reinterpret_cast<U32x4>((v == 0x20u) | (v == 0x09u) | (v == 0x0Au) | (v == 0x0Du));
    };
    return any((blank(load(p)) & next(load(p + 1))) | (blank(load(p + 4)) & next(load(p + 5))));
}

using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using S8x16 = signed char __attribute__((vector_size(16)));

inline U8x16 load(const unsigned char* p) {
    U8x16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Bit k set where lane k of a comparison's result is set.
inline unsigned mask(S8x16 m) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(m)));
#else
    unsigned bits = 0;
    for (int k = 0; k < 16; ++k) bits |= m[k] != 0 ? 1u << k : 0u;
    return bits;
#endif
}

// What the survey of a text's bytes asks of sixteen of them: bit k of each
// mask answers for p[k], with next[k] the byte after it.
struct ByteLanes {
    unsigned loud;        // neither printable ASCII nor tab, LF, CR
    unsigned cr;          // a CR
    unsigned blankPair;   // a blank (space, tab) that a blank follows
    unsigned blankBreak;  // a blank that an LF or CR follows
    unsigned stop;        // loud, and no continuation byte (80 to BF)
};

inline ByteLanes byteLanes(const unsigned char* p, const unsigned char* next) {
    const U8x16 a = load(p);
    const U8x16 b = load(next);
    const S8x16 sa = reinterpret_cast<S8x16>(a);
    const S8x16 blank = (a == ' ') | (a == '\t');
    const unsigned loud = ~mask(((sa > 0x1F) & (sa < 0x7F)) | (a == '\t') | (a == '\n') | (a == '\r')) & 0xFFFFu;
    return ByteLanes{
        loud,
        mask(a == '\r'),
        mask(blank & ((b == ' ') | (b == '\t'))),
        mask(blank & ((b == '\n') | (b == '\r'))),
        loud & ~mask(sa < -64),
    };
}

// Bit k set where p[k] is a blank (space, tab) that a blank, LF or CR
// follows, and with `c2` also where p[k] is the byte C2 (which leads U+0080 to
// U+00BF, the no-break space among them) or a blank that C2 follows. Reads p[16].
inline unsigned blankRunStarts(const unsigned char* p, bool c2) {
    const U8x16 a = load(p);
    const U8x16 b = load(p + 1);
    const S8x16 blank = (a == ' ') | (a == '\t');
    S8x16 m = blank & ((b == ' ') | (b == '\t') | (b == '\n') | (b == '\r'));
    if (c2) m |= (a == 0xC2) | (blank & (b == 0xC2));
    return mask(m);
}

#else

inline std::size_t count(const char32_t* p, std::size_t n, char32_t value) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < n; ++i) total += p[i] == value ? 1 : 0;
    return total;
}

struct ByteLanes {
    unsigned loud;
    unsigned cr;
    unsigned blankPair;
    unsigned blankBreak;
    unsigned stop;
};

inline ByteLanes byteLanes(const unsigned char* p, const unsigned char* next) {
    ByteLanes lanes{};
    for (int k = 0; k < 16; ++k) {
        const unsigned char a = p[k], b = next[k];
        const unsigned bit = 1u << k;
        const bool blank = a == ' ' || a == '\t';
        const bool quiet = (a >= 0x20 && a <= 0x7E) || a == '\t' || a == '\n' || a == '\r';
        if (!quiet) lanes.loud |= bit;
        if (a == '\r') lanes.cr |= bit;
        if (blank && (b == ' ' || b == '\t')) lanes.blankPair |= bit;
        if (blank && (b == '\n' || b == '\r')) lanes.blankBreak |= bit;
        if (!quiet && (a < 0x80 || a >= 0xC0)) lanes.stop |= bit;
    }
    return lanes;
}

inline unsigned blankRunStarts(const unsigned char* p, bool c2) {
    unsigned bits = 0;
    for (int k = 0; k < 16; ++k) {
        const unsigned char a = p[k], b = p[k + 1];
        const bool blank = a == ' ' || a == '\t';
        bool set = blank && (b == ' ' || b == '\t' || b == '\n' || b == '\r');
        if (c2) set = set || a == 0xC2 || (blank && b == 0xC2);
        bits |= set ? 1u << k : 0u;
    }
    return bits;
}

inline bool anyOutside(const char32_t* p, std::uint32_t low, std::uint32_t span) {
    for (int k = 0; k < 8; ++k) {
        if (static_cast<std::uint32_t>(p[k]) - low >= span) return true;
    }
    return false;
}

inline bool anyBlankBeforeBlankOrBreak(const char32_t* p) {
    for (int k = 0; k < 8; ++k) {
        const char32_t c = p[k], d = p[k + 1];
        if ((c == U' ' || c == U'\t') && (d == U' ' || d == U'\t' || d == U'\n' || d == U'\r')) return true;
    }
    return false;
}

#endif

}  // namespace ParvelleEngine::Blocks
