/*
 * Searches and checks raw bytes as UTF-8 text. Both decoders run the strict validator first: bytes
 * that pass are copied as they are, and bytes that fail are either refused or rebuilt through code
 * points.
 */
#include "Utf8.h"

#include <cstring>

#include "common/Unicode.h"

namespace ParvelleDocuments::detail {

std::size_t findText(std::string_view text, std::string_view needle, std::size_t from) {
    // A start past the end finds nothing, even for an empty needle, which matches
    // std::string_view::find.
    if (from > text.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    if (needle.size() > text.size() - from) return std::string_view::npos;
    if (needle.size() == 1) return text.find(needle[0], from);
    // A plain walk on the first two bytes: the next match is usually near, where
    // the library's search spends more on setting up than on searching.
    const char* const data = text.data();
    const char a = needle[0], b = needle[1];
    const std::size_t last = text.size() - needle.size();
    // At most 257 starts are tried by hand, none past last, so data[i + 1] and the memcmp stay
    // inside the text.
    const std::size_t nearEnd = std::min(last, from + 256);
    for (std::size_t i = from; i <= nearEnd; ++i) {
        if (data[i] == a && data[i + 1] == b && std::memcmp(data + i + 2, needle.data() + 2, needle.size() - 2) == 0) return i;
    }
    if (nearEnd == last) return std::string_view::npos;
    const std::size_t start = nearEnd + 1;
    // memmem takes over at the first start the hand scan did not try.
    const void* at = memmem(data + start, text.size() - start, needle.data(), needle.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - data) : std::string_view::npos;
}

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // ASCII bytes are valid alone, so the walk jumps to the next byte that is not ASCII.
        i = Common::firstNonAscii(s, i);
        if (i >= n) break;
        const auto b0 = static_cast<unsigned char>(s[i]);
        int need;
        // lo and hi bound only the first continuation byte, which rules out overlong forms,
        // surrogates and values above U+10FFFF: ED A0 80 would be U+D800, and it fails because A0
        // exceeds 9F.
        unsigned char lo = 0x80, hi = 0xBF;
        // Leads C0, C1 and F5 and above, and continuation bytes standing as leads, fall through to
        // return false.
        if (b0 >= 0xC2 && b0 <= 0xDF) need = 1;
        else if (b0 >= 0xE0 && b0 <= 0xEF) {
            need = 2;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            need = 3;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else return false;
        ++i;
        for (int k = 0; k < need; ++k, ++i) {
            if (i >= n) return false;
            const auto b = static_cast<unsigned char>(s[i]);
            if (b < lo || b > hi) return false;
            lo = 0x80;
            hi = 0xBF;
        }
    }
    return true;
}

std::string escapedControls(std::string_view name) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        unsigned control = 0x100;  // none
        if (b < 0x20 || b == 0x7F) control = b;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        else if (b == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F &&
                 static_cast<unsigned char>(name[i + 1]) >= 0x80)
            control = static_cast<unsigned char>(name[++i]);
        if (control == 0x100) {
            out += name[i];
            continue;
        }
        out += "\\u00";
        out += digits[control >> 4];
        out += digits[control & 0xF];
    }
    return out;
}

std::optional<std::string> decodeStrict(std::span<const std::uint8_t> bytes) {
    const auto view = asChars(bytes);
    if (!isValidUtf8(view)) return std::nullopt;
    return std::string(view);
}

std::string decodeRepairing(std::span<const std::uint8_t> bytes) {
    const auto view = asChars(bytes);
    if (isValidUtf8(view)) return std::string(view);
    return Common::fromCodePoints(Common::toCodePoints(view));
}

}  // namespace ParvelleDocuments::detail
