#pragma once
// Questions asked of eight code points at once, so that the walks pass over
// long stretches of ordinary text quickly. With GCC or Clang they run on
// vector registers; elsewhere one code point at a time.

#include <cstdint>
#include <cstring>

namespace ParvelleEngine::Blocks {

#if defined(__GNUC__)

using U32x4 = std::uint32_t __attribute__((vector_size(16)));

inline U32x4 load(const char32_t* p) {
    U32x4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline bool any(U32x4 m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }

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

#else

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
