#pragma once
// Trimming as the voice feature speaks of it: white space and line breaks at
// both ends (U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F and U+3000). A text is blank when
// nothing is left.

#include <QString>

namespace Parvelle::VoiceText {

bool isTrimmed(char16_t c);
QString trimmed(const QString& text);
bool isBlank(const QString& text);

}  // namespace Parvelle::VoiceText
