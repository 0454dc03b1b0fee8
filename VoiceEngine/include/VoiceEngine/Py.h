#pragma once
// The voice engine's string routines with exact, platform-independent
// semantics. Most of them live in the shared routines library; this header
// gives them their voice-engine names and adds full Unicode case folding.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/Py.h"

namespace VoiceEngine {

namespace Py {
using Common::Py::boundary;
using Common::Py::count;
using Common::Py::hasPrefix;
using Common::Py::hasSuffix;
using Common::Py::isSpace;
using Common::Py::lstrip;
using Common::Py::rstrip;
using Common::Py::slice;
using Common::Py::spaceScalars;
using Common::Py::split;
using Common::Py::splitWhitespace;
using Common::Py::strip;

// Full case folding (Unicode 16.0.0, statuses C and F), code point by code
// point, without context and without normalisation.
std::string casefold(std::string_view s);
std::u32string casefold(std::u32string_view s);
}  // namespace Py

using Common::pyFormatFixed;
using Common::pyLess;
using Common::pyWhole;

namespace CaseFold {
// Status C mappings of CaseFolding.txt 16.0.0 (1,453 entries).
const std::unordered_map<char32_t, char32_t>& single();
// Status F mappings (104 entries), each to two or three code points.
const std::unordered_map<char32_t, std::u32string>& multi();
}  // namespace CaseFold

}  // namespace VoiceEngine
