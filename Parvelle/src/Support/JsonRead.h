#pragma once
// Strict readers for stored JSON: a value of the wrong type throws DecodingError.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Parvelle/Support/DecodingError.h"
#include "Parvelle/Support/RawEnum.h"

namespace Parvelle::JsonRead {

inline const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) throw DecodingError("expected an object");
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

inline const nlohmann::json& required(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = member(object, key);
    if (!value) throw DecodingError(std::string("missing key ") + key);
    return *value;
}

inline bool boolean(const nlohmann::json& value, const char* key) {
    if (!value.is_boolean()) throw DecodingError(std::string(key) + " is not a boolean");
    return value.get<bool>();
}

inline std::int64_t integer(const nlohmann::json& value, const char* key) {
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw DecodingError(std::string(key) + " is out of range");
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // A whole number written with a fraction part still reads as an integer.
        // The range is checked before the conversion: converting a double
        // outside it (1e300, infinity, NaN) is undefined.
        const double d = value.get<double>();
        constexpr double limit = 9223372036854775808.0;  // 2^63
        if (!(d >= -limit && d < limit)) throw DecodingError(std::string(key) + " is out of range");
        if (std::trunc(d) == d) return static_cast<std::int64_t>(d);
    }
    throw DecodingError(std::string(key) + " is not an integer");
}

inline std::string string(const nlohmann::json& value, const char* key) {
    if (!value.is_string()) throw DecodingError(std::string(key) + " is not a string");
    return value.get<std::string>();
}

template <class E>
E raw(const nlohmann::json& value, const char* key) {
    auto parsed = fromRaw<E>(string(value, key));
    if (!parsed) throw DecodingError(std::string(key) + " holds an unknown value");
    return *parsed;
}

}  // namespace Parvelle::JsonRead
