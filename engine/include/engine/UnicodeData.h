#pragma once
// Unicode properties the engine carries with it, generated from the Unicode
// Character Database 16.0.0 and the UTS #39 confusables data by
// tools/gen_unicode_tables.py (the sources in src/generated are its output).
//
// Range sets are constant data; the maps are built once, on first use, under a
// thread-safe one-time initialisation and are read-only afterwards.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/CodePointSets.h"

namespace ParvelleEngine {

// One row of a generated map whose values are short ASCII texts.
struct CodePointText {
    char32_t cp;
    const char* text;
};

namespace Tables {

inline constexpr std::string_view unicodeVersion = "16.0.0";

// Runs of General_Category Cf (21 ranges).
extern const RangeSet cfRanges;
// Runs of General_Category Co, private use (3 ranges).
extern const RangeSet coRanges;
// Runs of assigned code points with Bidi_Class R, AL or AN (143 ranges).
extern const RangeSet rtlRanges;
// Letters and marks inside the joining blocks, cut at block borders (166 ranges).
extern const RangeSet joiningLetterOrMarkRanges;
// Letters inside the Khmer, Mongolian, Egyptian and Duployan blocks (12 ranges).
extern const RangeSet scriptLetterRanges;

}  // namespace Tables

namespace Normalization {

inline constexpr std::string_view unicodeVersion = "16.0.0";

// A run of code points sharing one non-zero canonical combining class.
struct CombiningClassRange {
    char32_t lower;
    char32_t upper;
    std::uint8_t combiningClass;
};

// Sorted, disjoint runs (393 rows); a code point in no row has class 0.
extern const std::span<const CombiningClassRange> cccRanges;

// A primary composite: first + second compose canonically to composite.
struct CompositeEntry {
    char32_t first;
    char32_t second;
    char32_t composite;
};

// The rows of primaryComposites, sorted by (first, second) (961 rows).
extern const std::span<const CompositeEntry> compositeEntries;

constexpr std::uint64_t compositeKey(char32_t first, char32_t second) {
    return (static_cast<std::uint64_t>(first) << 32) | static_cast<std::uint64_t>(second);
}

// Key compositeKey(first, second) -> composite. Hangul syllables are not in it.
const std::unordered_map<std::uint64_t, char32_t>& primaryComposites();

}  // namespace Normalization

namespace Confusables {

// Rows of the look-alike map, sorted by code point (1513 rows).
extern const std::span<const CodePointText> entries;

// Code point above U+007F -> the ASCII text (1-3 of [A-Za-z0-9|]) it can be mistaken for.
const std::unordered_map<char32_t, std::string>& table();

// table() lookup that answers code points below the smallest key without hashing;
// nullptr when cp is no key.
const std::string* find(char32_t cp);

}  // namespace Confusables

namespace UnicodeNames {

// Rows of the display-name map, sorted by code point (298 rows).
extern const std::span<const CodePointText> entries;

// Code point -> display name (character name, or the control's name).
const std::unordered_map<char32_t, std::string>& table();

struct VariationSelectorRange {
    CodePointRange range;
    unsigned firstNumber;
};

inline constexpr std::array<VariationSelectorRange, 2> variationSelectorRanges{{
    {{0xFE00, 0xFE0F}, 1},
    {{0xE0100, 0xE01EF}, 17},
}};

}  // namespace UnicodeNames

// Display name of a code point: its name from the table, "VARIATION SELECTOR-N",
// or else formatCodepoint(cp). Never fails.
std::string nameOf(char32_t cp);
// nameOf(cp) written into `out`, whose buffer is reused.
void assignNameOf(char32_t cp, std::string& out);

// "U+" and at least four upper-case hexadecimal digits: 0x41 -> "U+0041".
std::string formatCodepoint(char32_t cp);

}  // namespace ParvelleEngine
