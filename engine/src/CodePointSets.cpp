/*
 * Answers character-class questions about single code points by testing them against range tables,
 * and converts joining scripts to and from their raw names. joiningScript takes the script from
 * the first block whose span holds the code point, but only when that code point is also in the
 * joining letter-or-mark ranges. LiteralTables::findPunct maps typographic quotes, dashes, primes,
 * the ellipsis and the fraction slash to ASCII text.
 */
#include "engine/CodePointSets.h"

#include "engine/UnicodeData.h"

namespace ParvelleEngine {

namespace {

// Ties a span of code points to the joining script given to letters and marks inside it.
struct JoiningBlock {
    CodePointRange span;
    JoiningScript script;
};

// Consulted in this order.
constexpr std::array<JoiningBlock, 7> joiningBlocks{{
    {{0x0600, 0x08FF}, JoiningScript::arabic},
    {{0xFB50, 0xFDFF}, JoiningScript::arabic},
    {{0xFE70, 0xFEFF}, JoiningScript::arabic},
    {{0x0900, 0x0DFF}, JoiningScript::indic},
    {{0x0F00, 0x109F}, JoiningScript::southAsian},
    {{0x1780, 0x17FF}, JoiningScript::khmer},
    {{0x1800, 0x18AF}, JoiningScript::mongolian},
}};

}  // namespace

// A value outside the listed cases falls through to an empty view.
std::string_view rawValue(JoiningScript script) {
    switch (script) {
    case JoiningScript::arabic: return "arabic";
    case JoiningScript::indic: return "indic";
    case JoiningScript::southAsian: return "south-asian";
    case JoiningScript::khmer: return "khmer";
    case JoiningScript::mongolian: return "mongolian";
    }
    return {};
}

// Searches allJoiningScripts for a script whose rawValue matches exactly, so "south-asian" gives
// southAsian and an unrecognised name gives nullopt.
std::optional<JoiningScript> joiningScriptFromRawValue(std::string_view raw) {
    for (JoiningScript script : allJoiningScripts) {
        if (rawValue(script) == raw) {
            return script;
        }
    }
    return std::nullopt;
}

namespace LiteralTables {

// Built once, on the first call, as a function-local static.
const std::unordered_map<char32_t, std::string>& punct() {
    static const std::unordered_map<char32_t, std::string> map{
        {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"}, {0x201B, "'"},
        {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""},
        {0x02BC, "'"}, {0x2032, "'"}, {0x2033, "\""}, {0x2026, "..."},
        {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"},
        {0x2014, "-"}, {0x2015, "-"}, {0x2212, "-"}, {0x2044, "/"},
    };
    return map;
}

const std::string* findPunct(char32_t cp) {
    // 0x02BC is the smallest key in the table, so lower code points such as 'A' (0x41) return
    // nullptr without a hash lookup.
    if (cp < 0x02BC) {
        return nullptr;
    }
    const auto& map = punct();
    auto it = map.find(cp);
    // The pointer refers into the static map and stays valid for the rest of the program.
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace LiteralTables

bool isEmojiBase(char32_t cp) { return inRanges(cp, LiteralTables::emojiBaseRanges); }
bool isCjk(char32_t cp) { return inRanges(cp, LiteralTables::cjkRanges); }
bool isHangulJamo(char32_t cp) { return inRanges(cp, LiteralTables::hangulJamoRanges); }
bool isGlue(char32_t cp) { return inRanges(cp, LiteralTables::glueRanges); }
bool isRtl(char32_t cp) { return inRanges(cp, Tables::rtlRanges); }
bool isFormatControl(char32_t cp) { return inRanges(cp, Tables::cfRanges); }
bool isPrivateUse(char32_t cp) { return inRanges(cp, Tables::coRanges); }

// The block span is tested first, so a letter in scriptLetterRanges still yields false when it
// lies outside this block.
bool isLetterIn(char32_t cp, LetterBlock block) {
    if (!span(block).contains(cp)) {
        return false;
    }
    return inRanges(cp, Tables::scriptLetterRanges);
}

std::optional<JoiningScript> joiningScript(char32_t cp) {
    // The listed spans do not overlap, so the order only matters if overlapping spans are added. A
    // code point inside a span but outside the letter-or-mark ranges gives nullopt.
    for (const JoiningBlock& block : joiningBlocks) {
        if (block.span.contains(cp) && inRanges(cp, Tables::joiningLetterOrMarkRanges)) {
            return block.script;
        }
    }
    return std::nullopt;
}

}  // namespace ParvelleEngine
