/*
 * Renders PyJSON values as JSON text. Strings escape only the double quote, the backslash and
 * control characters; other non-ASCII text is copied as UTF-8. Malformed UTF-8 takes a slower
 * code-point path instead. Whole doubles gain ".0". Containers render either on one line with ", "
 * and ": " separators, or one item per line padded by indent spaces per depth.
 */
#include "VoiceEngine/PyJSON.h"

#include <charconv>
#include <cmath>

#include "common/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The escape of a character below U+0080 that has one, else nothing.
std::string_view escapeOf(char32_t c, char (&buffer)[6]) {
    switch (c) {
    case U'"': return "\\\"";
    case U'\\': return "\\\\";
    case U'\b': return "\\b";
    case U'\t': return "\\t";
    case U'\n': return "\\n";
    case U'\f': return "\\f";
    case U'\r': return "\\r";
    default:
        if (c >= 0x20) return {};
        buffer[0] = '\\';
        buffer[1] = 'u';
        buffer[2] = '0';
        buffer[3] = '0';
        buffer[4] = kHex[c >> 4];
        buffer[5] = kHex[c & 0xF];
        return {buffer, 6};
    }
}

// Bytes from 0x80 up never match, so multibyte characters pass through untouched.
bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

std::string PyJSON::quote(std::string_view s) {
    std::string out;
    appendQuoted(out, s);
    return out;
}

void PyJSON::appendQuoted(std::string& out, std::string_view s) {
    // Malformed input goes through quoteCodePoints, which re-encodes whatever code points the
    // decoder yields.
    if (!Common::isWellFormedUtf8(s)) {
        out += quoteCodePoints(s);
        return;
    }
    // Well-formed: every byte of a character above U+007F is at least 0x80 and
    // goes as it is, so the text is copied in runs between the escapes.
    out.reserve(out.size() + s.size() + 2);
    out.push_back('"');
    std::size_t from = 0;
    char buffer[6];
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!needsEscape(c)) continue;
        // Copies the unescaped run before the byte that needs an escape.
        out.append(s, from, i - from);
        out += escapeOf(c, buffer);
        from = i + 1;
    }
    out.append(s, from);
    out.push_back('"');
}

std::string PyJSON::quoteCodePoints(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    char buffer[6];
    for (char32_t cp : Common::toCodePoints(s)) {
        // Only code points below 0x80 are looked up for an escape; every other code point is
        // written back out as UTF-8.
        const std::string_view escape = cp < 0x80 ? escapeOf(cp, buffer) : std::string_view();
        if (!escape.empty()) out += escape;
        else Common::appendUtf8(out, cp);
    }
    out.push_back('"');
    return out;
}

namespace {

// Whole values below 1e15 print as an integer plus ".0", so 3.0 becomes "3.0". Fractional, huge or
// non-finite values go to pyRepr.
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

// Scalars return at once, and arrays and objects fall through to the shared container code.
void PyJSON::renderInto(std::string& out, std::optional<int> indent, int depth) const {
    switch (kind()) {
    case Kind::string: appendQuoted(out, *asString()); return;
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
    // Empty containers render as "[]" or "{}" even when indent is set.
    if (n == 0) {
        out.push_back(close);
        return;
    }
    // Worked example: with indent 2 at depth 0, items are padded by two spaces and the closing
    // bracket starts at column 0. With no indent, the padding is empty.
    const std::string itemPad = indent ? std::string(static_cast<std::size_t>(*indent * (depth + 1)), ' ') : "";
    if (indent) out.push_back('\n');
    for (std::size_t i = 0; i < n; ++i) {
        // Without indent, items are separated by ", ", which is the same form Python's json.dumps
        // uses by default.
        if (i > 0) out += indent ? ",\n" : ", ";
        out += itemPad;
        if (isArray) {
            (*asArray())[i].renderInto(out, indent, depth + 1);
        } else {
            // Object members are written in their stored order, without sorting.
            const auto& [key, value] = (*asObject())[i];
            appendQuoted(out, key);
            out += ": ";
            value.renderInto(out, indent, depth + 1);
        }
    }
    if (indent) {
        out.push_back('\n');
        // The closing bracket is padded to the parent's level, indent times depth.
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
