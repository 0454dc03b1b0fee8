#pragma once
// Small helpers shared by the engine's tests.

#include <string>

#include "common/Unicode.h"

namespace EngineTest {

// UTF-8 text from code points.
inline std::string u8(std::u32string_view cps) { return Common::fromCodePoints(cps); }

}  // namespace EngineTest
