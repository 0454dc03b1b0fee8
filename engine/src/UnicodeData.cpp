/*
 * Builds the normalization, confusable and name maps on first use and answers single code-point
 * queries from them. Each map is a function-local static filled once from its row array, so the
 * first call pays the build cost and later calls only hash. Names resolve through the name map
 * first, then the variation-selector ranges, then a U+ hex fallback.
 */
#include "engine/UnicodeData.h"

#include <charconv>

namespace ParvelleEngine {

namespace {

// Copies each row's text into a map keyed by code point; if two rows share a code point, emplace
// keeps the first.
std::unordered_map<char32_t, std::string> textMap(std::span<const CodePointText> rows) {
    std::unordered_map<char32_t, std::string> map;
    map.reserve(rows.size());
    for (const CodePointText& row : rows) {
        map.emplace(row.cp, row.text);
    }
    return map;
}

}  // namespace

namespace Normalization {

const std::unordered_map<std::uint64_t, char32_t>& primaryComposites() {
    static const std::unordered_map<std::uint64_t, char32_t> map = [] {
        std::unordered_map<std::uint64_t, char32_t> m;
        m.reserve(compositeEntries.size());
        for (const CompositeEntry& e : compositeEntries) {
            // Keys on the pair of code points through compositeKey, so a lookup must supply both
            // halves in the same order.
            m.emplace(compositeKey(e.first, e.second), e.composite);
        }
        return m;
    }();
    return map;
}

}  // namespace Normalization

namespace Confusables {

const std::unordered_map<char32_t, std::string>& table() {
    static const std::unordered_map<char32_t, std::string> map = textMap(entries);
    return map;
}

const std::string* find(char32_t cp) {
    // Code points below the first row's are rejected before the map is built or searched; entries
    // must not be empty for front to be valid.
    if (cp < entries.front().cp) {
        return nullptr;
    }
    const auto& map = table();
    auto it = map.find(cp);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace Confusables

namespace UnicodeNames {

const std::unordered_map<char32_t, std::string>& table() {
    static const std::unordered_map<char32_t, std::string> map = textMap(entries);
    return map;
}

}  // namespace UnicodeNames

std::string nameOf(char32_t cp) {
    std::string name;
    assignNameOf(cp, name);
    return name;
}

void assignNameOf(char32_t cp, std::string& out) {
    const auto& names = UnicodeNames::table();
    if (auto it = names.find(cp); it != names.end()) {
        out.assign(it->second);
        return;
    }
    for (const auto& vs : UnicodeNames::variationSelectorRanges) {
        if (vs.range.contains(cp)) {
            char digits[12];
            // For a range starting at lower with firstNumber 17, the code point lower+3 gives 20
            // and the name VARIATION SELECTOR-20.
            const auto number = static_cast<unsigned long>(cp - vs.range.lower + vs.firstNumber);
            const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
            (void)ec;  // a number below 300 always fits
            out.assign("VARIATION SELECTOR-");
            out.append(digits, end);
            return;
        }
    }
    out = formatCodepoint(cp);
}

std::string formatCodepoint(char32_t cp) {
    char digits[8];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits,
                                   static_cast<std::uint32_t>(cp), 16);
    (void)ec;  // eight hexadecimal digits always fit a 32-bit value
    std::string out = "U+";
    const auto length = static_cast<std::size_t>(end - digits);
    // Pads to at least four digits: 0x41 becomes U+0041, while 0x1F600 keeps all five as U+1F600.
    if (length < 4) {
        out.append(4 - length, '0');
    }
    // to_chars writes lowercase hex, so the letters are raised to uppercase here.
    for (const char* p = digits; p != end; ++p) {
        out.push_back(*p >= 'a' && *p <= 'f' ? static_cast<char>(*p - 'a' + 'A') : *p);
    }
    return out;
}

}  // namespace ParvelleEngine
