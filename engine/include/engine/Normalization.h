#pragma once
// Canonical (NFC) and compatibility (NFKC) normalisation from the engine's own
// Unicode 16.0.0 data: full decomposition with canonical ordering, then the
// engine's canonical composition (combining classes, primary composites and
// Hangul syllable arithmetic). Pure functions, safe on any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace ParvelleEngine {

// Normalization Form C and KC of UTF-8 text (ill-formed bytes become U+FFFD).
std::string nfc(std::string_view text);
std::string nfkc(std::string_view text);

// The same on code points. Values that are no scalar are dropped.
std::u32string nfc(std::u32string_view cps);
std::u32string nfkc(std::u32string_view cps);

// The same, rewriting the code points where they are (a long text is not held
// twice; only what a form lengthens waits aside until there is room).
void nfcInPlace(std::u32string& cps);
void nfkcInPlace(std::u32string& cps);

// Full canonical (NFD) and compatibility (NFKD) decomposition, canonically ordered.
std::u32string nfd(std::u32string_view cps);
std::u32string nfkd(std::u32string_view cps);

// Canonical combining class; 0 for a code point in no class row.
std::uint8_t combiningClass(char32_t cp);

// Composes decomposed, canonically ordered code points (the composition step of NFC).
std::u32string canonicalCompose(std::u32string_view cps);

// canonicalCompose of decomposed code points, written as UTF-8; values that are
// no scalar are skipped.
std::string compose(std::u32string_view decomposed);

}  // namespace ParvelleEngine
