#pragma once
// A JSON value whose rendering is fixed to the byte: objects keep their pair
// order (duplicates allowed), strings are written raw UTF-8 with escapes only
// for the quotation mark, the backslash and control characters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace VoiceEngine {

class PyJSON {
public:
    enum class Kind { string, int_, double_, bool_, array, object, null };

    using Array = std::vector<PyJSON>;
    using Object = std::vector<std::pair<std::string, PyJSON>>;

    PyJSON() : value_(nullptr) {}  // null

    static PyJSON string(std::string s) { return PyJSON(Value(std::in_place_index<0>, std::move(s))); }
    static PyJSON int_(std::int64_t v) { return PyJSON(Value(std::in_place_index<1>, v)); }
    static PyJSON double_(double v) { return PyJSON(Value(std::in_place_index<2>, v)); }
    static PyJSON bool_(bool v) { return PyJSON(Value(std::in_place_index<3>, v)); }
    static PyJSON array(Array items) { return PyJSON(Value(std::in_place_index<4>, std::move(items))); }
    static PyJSON object(Object pairs) { return PyJSON(Value(std::in_place_index<5>, std::move(pairs))); }
    static PyJSON null() { return PyJSON(); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }

    const std::string* asString() const { return std::get_if<0>(&value_); }
    const std::int64_t* asInt() const { return std::get_if<1>(&value_); }
    const double* asDouble() const { return std::get_if<2>(&value_); }
    const bool* asBool() const { return std::get_if<3>(&value_); }
    const Array* asArray() const { return std::get_if<4>(&value_); }
    const Object* asObject() const { return std::get_if<5>(&value_); }

    // The JSON text of the value. Without an indent everything is on one line
    // (items joined by ", "); with one, items go on their own lines indented by
    // indent * (depth + 1) spaces. The key separator is always ": ".
    std::string render(std::optional<int> indent = std::nullopt, int depth = 0) const;

    // s as a JSON string literal.
    static std::string quote(std::string_view s);
    // The same, appended to `out`.
    static void appendQuoted(std::string& out, std::string_view s);
    // quote() made code point by code point, ill-formed bytes decoded as
    // U+FFFD: the plain form, which quote() follows byte by byte for
    // well-formed text.
    static std::string quoteCodePoints(std::string_view s);

    bool operator==(const PyJSON&) const = default;

private:
    using Value = std::variant<std::string, std::int64_t, double, bool, Array, Object, std::nullptr_t>;
    explicit PyJSON(Value v) : value_(std::move(v)) {}
    void renderInto(std::string& out, std::optional<int> indent, int depth) const;

    Value value_;
};

}  // namespace VoiceEngine
