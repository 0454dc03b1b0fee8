#pragma once
// Strict UTF-8 checks for the document module.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ParvelleDocuments::detail {

// True when the bytes are well-formed UTF-8 (no surrogates, nothing above U+10FFFF, shortest forms).
bool isValidUtf8(std::string_view s);

// The first occurrence of `needle` at or after `from` (npos when none), as
// std::string_view::find gives it, through the C library's substring search: in
// XML, a search that stops at every "<" of a longer needle is many times slower.
std::size_t findText(std::string_view text, std::string_view needle, std::size_t from = 0);

// The first byte at or after `from` that is `a` or `b` (the size when none),
// eight bytes at a time: for the short hops between markup characters, where a
// library search costs more to start than to run.
inline std::size_t findEither(std::string_view text, std::size_t from, char a, char b) {
    const std::size_t n = text.size();
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        const std::uint64_t maskA = ones * static_cast<unsigned char>(a), maskB = ones * static_cast<unsigned char>(b);
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            const std::uint64_t x = word ^ maskA, y = word ^ maskB;
            // Each term is exact at its lowest zero byte, so their lowest set bit is the first match.
            const std::uint64_t hit = ((x - ones) & ~x & highs) | ((y - ones) & ~y & highs);
            if (hit) return i + static_cast<std::size_t>(std::countr_zero(hit)) / 8;
        }
    }
    for (; i < n; ++i)
        if (text[i] == a || text[i] == b) return i;
    return n;
}

inline std::string_view asChars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A name (of a part, say) as a sentence may quote it: each control character
// (C0, DEL and C1) written as \u and four hexadecimal digits, everything else
// as it is.
std::string escapedControls(std::string_view name);

// The bytes as a string when they are valid UTF-8, else nothing.
std::optional<std::string> decodeStrict(std::span<const std::uint8_t> bytes);
// The bytes as a string with each ill-formed subsequence replaced by U+FFFD.
std::string decodeRepairing(std::span<const std::uint8_t> bytes);

}  // namespace ParvelleDocuments::detail
