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

// Whether every code point from `from` on that NFKC may change is a no-break
// space: NFKC then only turns each of them into a space.
bool onlyNoBreakSpacesToFold(std::u32string_view cps, std::size_t from);

}  // namespace ParvelleEngine::Detail
