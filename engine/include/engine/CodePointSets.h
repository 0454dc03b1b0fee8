#pragma once
// Hand-written code-point sets and the small predicates built on them.
//
// A range set is a sorted list of closed, non-overlapping code-point ranges.
// Every set here is constant data (no initialisation at run time), so lookups
// are safe from any thread and allocate nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ParvelleEngine {

// A closed range of code points, both ends included (lower <= upper).
struct CodePointRange {
    char32_t lower;
    char32_t upper;

    constexpr bool contains(char32_t cp) const { return cp >= lower && cp <= upper; }
    friend constexpr bool operator==(const CodePointRange&, const CodePointRange&) = default;
};

// A view of a range set: sorted ascending by lower bound, no overlaps.
using RangeSet = std::span<const CodePointRange>;

// Whether cp lies in any range of the set (binary search).
constexpr bool inRanges(char32_t cp, RangeSet ranges) {
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(ranges.size()) - 1;
    while (low <= high) {
        const std::ptrdiff_t mid = (low + high) / 2;
        const CodePointRange& r = ranges[static_cast<std::size_t>(mid)];
        if (cp < r.lower) {
            high = mid - 1;
        } else if (cp <= r.upper) {
            return true;
        } else {
            low = mid + 1;
        }
    }
    return false;
}

// Scripts in which a zero-width joiner or non-joiner can be load-bearing.
enum class JoiningScript { arabic, indic, southAsian, khmer, mongolian };

inline constexpr std::array<JoiningScript, 5> allJoiningScripts{
    JoiningScript::arabic, JoiningScript::indic, JoiningScript::southAsian, JoiningScript::khmer,
    JoiningScript::mongolian};

// "arabic", "indic", "south-asian", "khmer", "mongolian".
std::string_view rawValue(JoiningScript script);
// Exact, case-sensitive match of a raw value; anything else gives no value.
std::optional<JoiningScript> joiningScriptFromRawValue(std::string_view raw);

// Blocks whose letters make a neighbouring glue character load-bearing.
enum class LetterBlock { khmer, mongolian, egyptian, duployan };

inline constexpr std::array<LetterBlock, 4> allLetterBlocks{
    LetterBlock::khmer, LetterBlock::mongolian, LetterBlock::egyptian, LetterBlock::duployan};

// The span of code points a block covers.
constexpr CodePointRange span(LetterBlock block) {
    switch (block) {
    case LetterBlock::khmer: return {0x1780, 0x17FF};
    case LetterBlock::mongolian: return {0x1800, 0x18AF};
    case LetterBlock::egyptian: return {0x13000, 0x1342F};
    case LetterBlock::duployan: return {0x1BC00, 0x1BC9F};
    }
    return {1, 0};
}

namespace LiteralTables {

// Invisible characters, fillers and noncharacters that are always stripped.
inline constexpr std::array<CodePointRange, 33> alwaysStripRanges{{
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x180E, 0x180E}, {0x200B, 0x200B}, {0x2060, 0x2065},
    {0x206A, 0x206F}, {0x2800, 0x2800}, {0x3164, 0x3164}, {0xFDD0, 0xFDEF}, {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0xFFF9, 0xFFFB}, {0xFFFE, 0xFFFF}, {0x1D173, 0x1D17A},
    {0x1FFFE, 0x1FFFF}, {0x2FFFE, 0x2FFFF}, {0x3FFFE, 0x3FFFF}, {0x4FFFE, 0x4FFFF},
    {0x5FFFE, 0x5FFFF}, {0x6FFFE, 0x6FFFF}, {0x7FFFE, 0x7FFFF}, {0x8FFFE, 0x8FFFF},
    {0x9FFFE, 0x9FFFF}, {0xAFFFE, 0xAFFFF}, {0xBFFFE, 0xBFFFF}, {0xCFFFE, 0xCFFFF},
    {0xDFFFE, 0xDFFFF}, {0xE0080, 0xE00FF}, {0xE01F0, 0xE0FFF}, {0xEFFFE, 0xEFFFF},
    {0xFFFFE, 0xFFFFF}, {0x10FFFE, 0x10FFFF},
}};

// Bidirectional embeddings and overrides.
inline constexpr std::array<CodePointRange, 1> bidiAlwaysRanges{{{0x202A, 0x202E}}};

// Bidirectional marks and isolates.
inline constexpr std::array<CodePointRange, 3> bidiMarkRanges{{
    {0x061C, 0x061C}, {0x200E, 0x200F}, {0x2066, 0x2069},
}};

// Joiners, selectors, tags and fillers that can bind their neighbours.
inline constexpr std::array<CodePointRange, 9> glueRanges{{
    {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180B, 0x180D}, {0x200C, 0x200D}, {0xFE00, 0xFE0F},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0xE0000, 0xE007F}, {0xE0100, 0xE01EF},
}};

// Format characters that belong to the orthography of their script.
inline constexpr std::array<CodePointRange, 6> orthographicCfRanges{{
    {0x0600, 0x0605}, {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x08E2, 0x08E2}, {0x110BD, 0x110BD},
    {0x110CD, 0x110CD},
}};

// Space characters other than U+0020 and tab.
inline constexpr std::array<CodePointRange, 6> spaceRanges{{
    {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200A}, {0x202F, 0x202F}, {0x205F, 0x205F},
    {0x3000, 0x3000},
}};

// Line breaks other than LF and CR.
inline constexpr std::array<CodePointRange, 2> lineBreakRanges{{
    {0x0085, 0x0085}, {0x2028, 0x2029},
}};

// C0 and C1 controls and DELETE, without tab, LF, CR and NEXT LINE.
inline constexpr std::array<CodePointRange, 5> controlRanges{{
    {0x0000, 0x0008}, {0x000B, 0x000C}, {0x000E, 0x001F}, {0x007F, 0x0084}, {0x0086, 0x009F},
}};

// Box-drawing bars and blocks that can form a gutter at a line start.
inline constexpr std::array<CodePointRange, 2> gutterRanges{{
    {0x2502, 0x2503}, {0x258C, 0x258F},
}};

// Characters that end a word when looking for ASCII letters around a look-alike.
inline constexpr std::array<CodePointRange, 26> wordBoundaryRanges{{
    {0x0009, 0x000D}, {0x0020, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E},
    {0x0085, 0x0085}, {0x00A0, 0x00A1}, {0x00A7, 0x00A7}, {0x00AB, 0x00AB}, {0x00B6, 0x00B7},
    {0x00BB, 0x00BB}, {0x00BF, 0x00BF}, {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2010, 0x2027},
    {0x2028, 0x2029}, {0x202F, 0x202F}, {0x2030, 0x205E}, {0x205F, 0x205F}, {0x2E00, 0x2E7F},
    {0x3000, 0x3000}, {0x3001, 0x303F}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40},
    {0xFF5B, 0xFF65},
}};

// Characters that can start or continue an emoji sequence.
inline constexpr std::array<CodePointRange, 14> emojiBaseRanges{{
    {0x0023, 0x0023}, {0x002A, 0x002A}, {0x0030, 0x0039}, {0x00A9, 0x00A9}, {0x00AE, 0x00AE},
    {0x2122, 0x2122}, {0x2190, 0x25FF}, {0x2600, 0x27BF}, {0x2B00, 0x2BFF}, {0x3030, 0x3030},
    {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299}, {0x1F000, 0x1FAFF},
}};

// CJK ideographs.
inline constexpr std::array<CodePointRange, 4> cjkRanges{{
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x323AF},
}};

// Hangul conjoining jamo.
inline constexpr std::array<CodePointRange, 3> hangulJamoRanges{{
    {0x1100, 0x11FF}, {0xA960, 0xA97C}, {0xD7B0, 0xD7C6},
}};

inline constexpr std::array<CodePointRange, 1> hangulFillerRanges{{{0x115F, 0x1160}}};
inline constexpr std::array<CodePointRange, 1> vsTextRanges{{{0xFE00, 0xFE0D}}};
inline constexpr std::array<CodePointRange, 1> vsEmojiRanges{{{0xFE0E, 0xFE0F}}};
inline constexpr std::array<CodePointRange, 1> vsSupplementRanges{{{0xE0100, 0xE01EF}}};
inline constexpr std::array<CodePointRange, 1> mongolianFvsRanges{{{0x180B, 0x180D}}};
inline constexpr std::array<CodePointRange, 1> khmerVowelRanges{{{0x17B4, 0x17B5}}};
inline constexpr std::array<CodePointRange, 1> egyptianCfRanges{{{0x13430, 0x1343F}}};
inline constexpr std::array<CodePointRange, 1> duployanCfRanges{{{0x1BCA0, 0x1BCA3}}};
inline constexpr std::array<CodePointRange, 1> tagCharRanges{{{0xE0000, 0xE007F}}};

inline constexpr char32_t zwnj = 0x200C;     // ZERO WIDTH NON-JOINER
inline constexpr char32_t zwj = 0x200D;      // ZERO WIDTH JOINER
inline constexpr char32_t blackFlag = 0x1F3F4;  // WAVING BLACK FLAG, opens an emoji tag sequence
inline constexpr CodePointRange flagTagRange{0xE0020, 0xE007E};  // tags that may follow it
inline constexpr char32_t tagEnd = 0xE007F;  // CANCEL TAG, closes an emoji tag sequence

// Typographic punctuation and its plain ASCII replacement (20 entries).
// Built once, on first use; safe to call from any thread.
const std::unordered_map<char32_t, std::string>& punct();

// punct() lookup that answers code points below the smallest key without hashing;
// nullptr when cp is no key.
const std::string* findPunct(char32_t cp);

}  // namespace LiteralTables

// The predicates. Each is a lookup in a constant set and allocates nothing.
bool isEmojiBase(char32_t cp);
bool isCjk(char32_t cp);
bool isHangulJamo(char32_t cp);
bool isGlue(char32_t cp);
bool isRtl(char32_t cp);
bool isFormatControl(char32_t cp);
bool isPrivateUse(char32_t cp);

constexpr bool isAsciiAlnum(char32_t cp) {
    return (cp >= 0x30 && cp <= 0x39) || (cp >= 0x41 && cp <= 0x5A) || (cp >= 0x61 && cp <= 0x7A);
}

// cp lies in the block's span and is a letter of that script.
bool isLetterIn(char32_t cp, LetterBlock block);

// The joining script of a letter or mark inside one of the joining blocks; none otherwise.
std::optional<JoiningScript> joiningScript(char32_t cp);

}  // namespace ParvelleEngine
