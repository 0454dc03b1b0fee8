#include "VoiceEngine/PyJSON.h"

#include <charconv>
#include <cmath>

#include "common/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine {

std::string PyJSON::quote(std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (char32_t cp : Common::toCodePoints(s)) {
        switch (cp) {
        case U'"': out += "\\\""; break;
        case U'\\': out += "\\\\"; break;
        case U'\b': out += "\\b"; break;
        case U'\t': out += "\\t"; break;
        case U'\n': out += "\\n"; break;
        case U'\f': out += "\\f"; break;
        case U'\r': out += "\\r"; break;
        default:
            if (cp < 0x20) {
                out += "\\u00";
                out.push_back(hex[cp >> 4]);
                out.push_back(hex[cp & 0xF]);
            } else {
                Common::appendUtf8(out, cp);
            }
        }
    }
    out.push_back('"');
    return out;
}

namespace {

void renderDouble(std::string& out, double x) {
    if (std::isfinite(x) && std::fabs(x) < 1e15 && std::nearbyint(x) == x) {
        char buf[32];
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(x));
        out.append(buf, res.ptr);
        out += ".0";
        return;
    }
    out += Common::pyRepr(x);
}

}  // namespace

void PyJSON::renderInto(std::string& out, std::optional<int> indent, int depth) const {
    switch (kind()) {
    case Kind::string: out += quote(*asString()); return;
    case Kind::int_: {
        char buf[32];
        const auto res = std::to_chars(buf, buf + sizeof buf, *asInt());
        out.append(buf, res.ptr);
        return;
    }
    case Kind::double_: renderDouble(out, *asDouble()); return;
    case Kind::bool_: out += *asBool() ? "true" : "false"; return;
    case Kind::null: out += "null"; return;
    case Kind::array:
    case Kind::object: break;
    }
    const bool isArray = kind() == Kind::array;
    const std::size_t n = isArray ? asArray()->size() : asObject()->size();
    const char open = isArray ? '[' : '{', close = isArray ? ']' : '}';
    out.push_back(open);
    if (n == 0) {
        out.push_back(close);
        return;
    }
    const std::string itemPad = indent ? std::string(static_cast<std::size_t>(*indent * (depth + 1)), ' ') : "";
    if (indent) out.push_back('\n');
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out += indent ? ",\n" : ", ";
        out += itemPad;
        if (isArray) {
            (*asArray())[i].renderInto(out, indent, depth + 1);
        } else {
            const auto& [key, value] = (*asObject())[i];
            out += quote(key);
            out += ": ";
            value.renderInto(out, indent, depth + 1);
        }
    }
    if (indent) {
        out.push_back('\n');
        out.append(static_cast<std::size_t>(*indent * depth), ' ');
    }
    out.push_back(close);
}

std::string PyJSON::render(std::optional<int> indent, int depth) const {
    std::string out;
    renderInto(out, indent, depth);
    return out;
}

}  // namespace VoiceEngine
