/*
 * Gathers the classifier's code-point questions behind small inline functions, so callers never
 * name the underlying tables directly. Most predicates pass cp and one range table to inRanges,
 * taking the table from LiteralTables (aliased LT) or from Tables. The rest return fixed code
 * points, test a single range, or turn a table lookup into an optional view. Nothing here holds
 * state; every answer comes from the tables.
 */
#pragma once
// The classifier's questions to the code-point tables, in one place.

#include <optional>
#include <string_view>

#include "engine/CodePointSets.h"
#include "engine/UnicodeData.h"

namespace ParvelleEngine::TableAccess {

namespace LT = LiteralTables;

inline bool inAlwaysStrip(char32_t cp) { return inRanges(cp, LT::alwaysStripRanges); }
inline bool inBidiAlways(char32_t cp) { return inRanges(cp, LT::bidiAlwaysRanges); }
inline bool inBidiMark(char32_t cp) { return inRanges(cp, LT::bidiMarkRanges); }
inline bool inGlue(char32_t cp) { return inRanges(cp, LT::glueRanges); }
inline bool inOrthographicFormat(char32_t cp) { return inRanges(cp, LT::orthographicCfRanges); }
inline bool inFormat(char32_t cp) { return inRanges(cp, Tables::cfRanges); }
inline bool inPrivateUse(char32_t cp) { return inRanges(cp, Tables::coRanges); }
inline bool inRtl(char32_t cp) { return inRanges(cp, Tables::rtlRanges); }
inline bool inSpace(char32_t cp) { return inRanges(cp, LT::spaceRanges); }
inline bool inLineBreak(char32_t cp) { return inRanges(cp, LT::lineBreakRanges); }
inline bool inControl(char32_t cp) { return inRanges(cp, LT::controlRanges); }
inline bool inGutterMarks(char32_t cp) { return inRanges(cp, LT::gutterRanges); }
inline bool inWordBoundary(char32_t cp) { return inRanges(cp, LT::wordBoundaryRanges); }

// Variation selectors and script-specific joiners, fillers and format marks each have their own
// table, so a caller can ask about one family at a time.
inline bool inVsEmoji(char32_t cp) { return inRanges(cp, LT::vsEmojiRanges); }
inline bool inVsText(char32_t cp) { return inRanges(cp, LT::vsTextRanges); }
inline bool inVsSupplement(char32_t cp) { return inRanges(cp, LT::vsSupplementRanges); }
inline bool inMongolianFvs(char32_t cp) { return inRanges(cp, LT::mongolianFvsRanges); }
inline bool inKhmerVowel(char32_t cp) { return inRanges(cp, LT::khmerVowelRanges); }
inline bool inHangulFiller(char32_t cp) { return inRanges(cp, LT::hangulFillerRanges); }
inline bool inEgyptianFormat(char32_t cp) { return inRanges(cp, LT::egyptianCfRanges); }
inline bool inDuployanFormat(char32_t cp) { return inRanges(cp, LT::duployanCfRanges); }
inline bool inTagChars(char32_t cp) { return inRanges(cp, LT::tagCharRanges); }

inline char32_t zwnjCp() { return LT::zwnj; }
inline char32_t zwjCp() { return LT::zwj; }
inline char32_t blackFlagCp() { return LT::blackFlag; }
inline char32_t tagEndCp() { return LT::tagEnd; }
// A single range, tested with contains rather than through inRanges.
inline bool inFlagTagRange(char32_t cp) { return LT::flagTagRange.contains(cp); }

// The ASCII replacement of a typographic punctuation mark.
inline std::optional<std::string_view> punctReplacement(char32_t cp) {
    if (const std::string* text = LT::findPunct(cp)) return std::string_view(*text);
    return std::nullopt;
}

// The ASCII look-alike text of a confusable character.
inline std::optional<std::string_view> confusableReplacement(char32_t cp) {
    // Confusables::find points into a function-local static map, so the returned view stays valid
    // for the rest of the program; a miss gives nullopt.
    if (const std::string* text = Confusables::find(cp)) return std::string_view(*text);
    return std::nullopt;
}

}  // namespace ParvelleEngine::TableAccess
