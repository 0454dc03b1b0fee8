#pragma once
// How a finding's character is drawn in the findings list, and when a row shows
// the character together with what it became.

#include <string>

#include "Parvelle/Cleaning/CleanModel.h"

namespace Parvelle {

enum class GlyphShape { char_, space, spacePlain, newline, newlinePlain, void_ };

template <> struct RawEnumTable<GlyphShape> {
    static constexpr std::array<std::pair<GlyphShape, std::string_view>, 6> cases{{
        {GlyphShape::char_, "char"}, {GlyphShape::space, "space"}, {GlyphShape::spacePlain, "space-plain"},
        {GlyphShape::newline, "newline"}, {GlyphShape::newlinePlain, "newline-plain"}, {GlyphShape::void_, "void"},
    }};
};

namespace Glyphs {
// space → space, lineBreak → newline, punct/confusable/gutter → char, the rest → void.
GlyphShape of(Kind kind);
// "" → void; CR LF, CR or LF → newlinePlain; white space only → spacePlain; else char.
GlyphShape ofReplacement(const std::string& replacement);
// A look-alike letter replaced by exactly one scalar.
bool isLookalikePair(Kind kind, const std::string& replacement);
// Whether a replaced finding is shown with the character it became.
bool showsReplacementPair(const Finding& finding);
}  // namespace Glyphs

}  // namespace Parvelle
