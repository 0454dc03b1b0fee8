#pragma once
// Decomposition data behind NFD and NFKD (internal to the engine).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/UnicodeData.h"

namespace ParvelleEngine::Normalization {

// The full decomposition of cp: decompositionPool[offset, offset + length),
// already expanded recursively and canonically ordered.
struct DecompositionEntry {
    char32_t cp;
    std::uint16_t offset;
    std::uint8_t length;
};

extern const std::span<const char32_t> decompositionPool;
// Every code point with a canonical decomposition (Hangul syllables excepted), sorted.
extern const std::span<const DecompositionEntry> canonicalDecompositions;
// Every code point whose full compatibility decomposition differs from its canonical one, sorted.
extern const std::span<const DecompositionEntry> compatibilityDecompositions;

}  // namespace ParvelleEngine::Normalization

namespace ParvelleEngine::Detail {

// nfcInPlace, or nfkcInPlace when `compatibility`; false when the text was in the
// form already (nothing was touched). `plainPrefix` may pass on what
// normalizedPrefix said of the text.
bool normalizeInPlace(std::u32string& cps, bool compatibility, std::size_t plainPrefix = 0);

// How many code points at the start are ones that NFC (NFKC when
// `compatibility`) leaves as they are in any context. When that is all of
// them, the text is in the form.
std::size_t normalizedPrefix(std::u32string_view cps, bool compatibility);

// What NFC (NFKC when `compatibility`) can change in a text: nothing (every
// code point is one the form leaves as it is in any context), only its
// no-break spaces (NFKC, where every other code point is such: each becomes
// a space), or more.
enum class FormChange { none, noBreakSpaces, more };

// What the form can change in a text for this one code point: none when the
// form leaves it as it is in any context, noBreakSpaces for a no-break space
// under NFKC, more for any other. The text's answer is the largest of its
// code points'.
FormChange formChangeOf(char32_t cp, bool compatibility);

}  // namespace ParvelleEngine::Detail
