#pragma once
// Support: small utilities every subsystem may use (string-valued enums,
// strict decoding of stored JSON); nothing here knows about the app.
//
// Enumerations with a string raw value: each enum specialises RawEnumTable with
// its cases in declaration order, and gets rawValue, fromRaw and allCases.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace Parvelle {

template <class E>
struct RawEnumTable;  // static constexpr std::array<std::pair<E, std::string_view>, N> cases;

template <class E>
constexpr std::string_view rawValue(E value) {
    for (const auto& [c, raw] : RawEnumTable<E>::cases) {
        if (c == value) return raw;
    }
    return {};
}

// Exact, case-sensitive match; any other text gives nothing.
template <class E>
constexpr std::optional<E> fromRaw(std::string_view raw) {
    for (const auto& [c, r] : RawEnumTable<E>::cases) {
        if (r == raw) return c;
    }
    return std::nullopt;
}

template <class E>
constexpr auto allCases() {
    constexpr auto& table = RawEnumTable<E>::cases;
    std::array<E, table.size()> out{};
    for (std::size_t i = 0; i < table.size(); ++i) out[i] = table[i].first;
    return out;
}

}  // namespace Parvelle
