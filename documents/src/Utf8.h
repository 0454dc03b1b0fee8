#pragma once
// Strict UTF-8 checks for the document module.

#include <cstdint>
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

inline std::string_view asChars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The bytes as a string when they are valid UTF-8, else nothing.
std::optional<std::string> decodeStrict(std::span<const std::uint8_t> bytes);
// The bytes as a string with each ill-formed subsequence replaced by U+FFFD.
std::string decodeRepairing(std::span<const std::uint8_t> bytes);

}  // namespace ParvelleDocuments::detail
