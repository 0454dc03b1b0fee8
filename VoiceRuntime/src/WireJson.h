#pragma once
// Lenient readers for the JSON the model server sends.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace VoiceRuntime::Wire {

// The integer part of a JSON number, or nothing when the value is not a
// number or its integer part does not fit a signed 64-bit integer (a value
// the server should never send is treated as absent, never converted with an
// overflow).
inline std::optional<std::int64_t> integerPart(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
        return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(u);
    }
    case nlohmann::json::value_t::number_float: {
        const double d = std::trunc(value.get<double>());
        // -2^63 is representable; 2^63 is the first value out of range.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(d);
    }
    default:
        return std::nullopt;
    }
}

// The member `key` of an object when it is a number in range.
inline std::optional<std::int64_t> integerMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    auto it = object.find(key);
    if (it == object.end()) {
        return std::nullopt;
    }
    return integerPart(*it);
}

// The member `key` of an object when it is a string.
inline std::optional<std::string> stringMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

// The member `key` of an object when it is an object, else an empty object.
inline const nlohmann::json& objectMember(const nlohmann::json& object, const char* key) {
    static const nlohmann::json empty = nlohmann::json::object();
    if (!object.is_object()) {
        return empty;
    }
    auto it = object.find(key);
    if (it == object.end() || !it->is_object()) {
        return empty;
    }
    return *it;
}

// Parses one JSON document; nothing when it is not JSON or its top level is
// not an object. Ill-formed UTF-8 is read as if each bad sequence were U+FFFD.
std::optional<nlohmann::json> parseObject(std::string_view text);

// The bytes as text when they are valid UTF-8, else the empty string.
std::string utf8OrEmpty(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);

}  // namespace VoiceRuntime::Wire
