/*
 * Decides how a finding is drawn: as a space mark, a line-break mark, the character itself, or
 * nothing. It makes this choice both for the finding's kind and for the text that replaced it.
 * showsReplacementPair combines the two to tell whether a replaced finding needs its before and
 * after shown together.
 */
#include "Parvelle/Design/GlyphShape.h"

#include <unicode/uchar.h>

#include "common/Unicode.h"

namespace Parvelle::Glyphs {

GlyphShape of(Kind kind) {
    switch (kind) {
    case Kind::space: return GlyphShape::space;
    case Kind::lineBreak: return GlyphShape::newline;
    case Kind::punct:
    case Kind::confusable:
    case Kind::gutter: return GlyphShape::char_;
    default: return GlyphShape::void_;
    }
}

GlyphShape ofReplacement(const std::string& replacement) {
    if (replacement.empty()) return GlyphShape::void_;
    // Only a replacement that is exactly one line ending counts as a plain newline.
    if (replacement == "\r\n" || replacement == "\r" || replacement == "\n") return GlyphShape::newlinePlain;
    for (char32_t c : Common::toCodePoints(replacement)) {
        // Any code point outside Unicode White_Space makes the replacement a drawn character. Text
        // made only of white space, even mixed with line breaks, counts as a plain space.
        if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE)) return GlyphShape::char_;
    }
    return GlyphShape::spacePlain;
}

bool isLookalikePair(Kind kind, const std::string& replacement) {
    return kind == Kind::confusable && Common::codePointCount(replacement) == 1;
}

bool showsReplacementPair(const Finding& finding) {
    if (finding.action != CleanAction::replaced || !finding.replacement) return false;
    const std::string& r = *finding.replacement;
    if (isLookalikePair(finding.kind, r)) return true;
    // A pair is shown when the replacement draws with a different shape from the original kind.
    if (ofReplacement(r) != of(finding.kind)) return true;
    const bool drawsCharacter =
        finding.kind == Kind::punct || finding.kind == Kind::confusable || finding.kind == Kind::gutter;
    std::string own;
    Common::appendUtf8(own, static_cast<char32_t>(finding.cp));
    // When the shapes match, a character-drawing kind still shows a pair if the replacement
    // differs from the original code point.
    return drawsCharacter && r != own;
}

}  // namespace Parvelle::Glyphs
