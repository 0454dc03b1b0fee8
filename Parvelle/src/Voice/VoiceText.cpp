/*
 * Trims and tests for whitespace using the Unicode White_Space set, as far as it fits in one
 * UTF-16 unit.
 */
#include "Parvelle/Voice/VoiceText.h"

namespace Parvelle::VoiceText {

bool isTrimmed(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin).unicode())) ++begin;
    while (end > begin && isTrimmed(text.at(end - 1).unicode())) --end;
    // When there is nothing to trim, the same string is returned rather than a slice.
    if (begin == 0 && end == text.size()) return text;
    return text.mid(begin, end - begin);
}

// An empty string counts as blank.
bool isBlank(const QString& text) {
    for (const QChar c : text) {
        if (!isTrimmed(c.unicode())) return false;
    }
    return true;
}

}  // namespace Parvelle::VoiceText
