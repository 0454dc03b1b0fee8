/*
 * Implements Unicode case folding from generated tables. One map holds code points that fold to a
 * single code point, and the other holds those that expand to several. Each map is built once, on
 * first use. casefold handles ASCII directly, then tries the single map, then the multi map, and
 * otherwise keeps the code point. The UTF-8 overload converts to code points, folds them, and
 * converts back.
 */
#include "VoiceEngine/Py.h"

#include "common/Unicode.h"

namespace VoiceEngine {

namespace {

struct CaseFoldPair {
    char32_t from;
    char32_t to;
};
struct CaseFoldMulti {
    char32_t from;
    int count;
    // Only the first `count` entries are meaningful.
    char32_t to[3];
};

#include "generated/CaseFoldTables.inc"

}  // namespace

namespace CaseFold {

const std::unordered_map<char32_t, char32_t>& single() {
    static const std::unordered_map<char32_t, char32_t> map = [] {
        std::unordered_map<char32_t, char32_t> m;
        m.reserve(std::size(kCaseFoldSingle));
        for (const auto& p : kCaseFoldSingle) m.emplace(p.from, p.to);
        return m;
    }();
    return map;
}

const std::unordered_map<char32_t, std::u32string>& multi() {
    static const std::unordered_map<char32_t, std::u32string> map = [] {
        std::unordered_map<char32_t, std::u32string> m;
        m.reserve(std::size(kCaseFoldMulti));
        // `count` limits the copy to the used slots of `to`.
        for (const auto& p : kCaseFoldMulti) m.emplace(p.from, std::u32string(p.to, static_cast<std::size_t>(p.count)));
        return m;
    }();
    return map;
}

}  // namespace CaseFold

namespace Py {

std::u32string casefold(std::u32string_view s) {
    const auto& one = CaseFold::single();
    const auto& many = CaseFold::multi();
    std::u32string out;
    out.reserve(s.size());
    for (char32_t cp : s) {
        // The ASCII path skips both map lookups.
        if (cp < 0x80) {
            // ASCII folds as it lower-cases: A to Z only.
            out.push_back(cp >= U'A' && cp <= U'Z' ? cp + (U'a' - U'A') : cp);
            continue;
        }
        // A code point found in the single map never reaches the multi map.
        if (auto it = one.find(cp); it != one.end()) {
            out.push_back(it->second);
        } else if (auto jt = many.find(cp); jt != many.end()) {
            out += jt->second;
        } else {
            out.push_back(cp);
        }
    }
    return out;
}

std::string casefold(std::string_view s) { return Common::fromCodePoints(casefold(Common::toCodePoints(s))); }

}  // namespace Py

}  // namespace VoiceEngine
