#pragma once
// A hand scan that finds exactly the matches of the corpus statistics' money
// pattern (ICU, case-insensitive):
//   CUR WS? NUM (?:WS? (?:CODES|WORDS) B)?  |  B CODES WS? NUM  |  NUM WS? (?:CUR | CODES B | WORDS B)
// The pattern has no usable prefix, so ICU tries all three alternatives at
// every position of the corpus; the scan looks only where a match can begin.
// A differential test holds it to the ICU pattern on random texts.

#include <string_view>
#include <vector>

#include "VoiceRegex.h"

namespace VoiceEngine::detail {

std::vector<Span> scanMoney(std::u16string_view text);

}  // namespace VoiceEngine::detail
