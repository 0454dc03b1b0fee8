#pragma once
// UTF-16 building blocks shared by the statistics, the checks, the facts and
// the prompt: the shared patterns and the text walks around them.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "VoiceEngine/StyleStatistics.h"
#include "VoiceRegex.h"

namespace VoiceEngine::detail {

const Regex& thinkRe();
const Regex& imageRe();
const Regex& sentenceSplitRe();
const Regex& wordRe();
const Regex& contractionRe();

bool isSpaceUnitBeyondAscii(char16_t u);
// A unit of the voice engine's whitespace set (all of it lies in the BMP).
inline bool isSpaceUnit(char16_t u) {
    if (u < 0x80) return (u >= 0x09 && u <= 0x0D) || (u >= 0x1C && u <= 0x20);
    return isSpaceUnitBeyondAscii(u);
}
std::u16string_view strip16(std::u16string_view s);
std::u16string normalise16(std::u16string_view text);
std::u16string normalise16(std::u16string&& text);  // reuses the buffer when nothing is removed
// Hand scans equal to the matches of thinkRe() and imageRe(), in one pass each.
std::vector<Span> scanThinkBlocks(std::u16string_view text);
std::vector<Span> scanImageTags(std::u16string_view text);
// The text without the matches of thinkRe() (of imageRe()) into `out`; false,
// with `out` left alone, when there is none.
bool removeThinkBlocks(std::u16string_view text, std::u16string& out);
bool removeImageTags(std::u16string_view text, std::u16string& out);
std::vector<std::u16string_view> sentences16(std::u16string_view text);
std::vector<Span> wordSpans(std::u16string_view text);
// Hand scans equal to the matches of wordRe() and sentenceSplitRe().
std::vector<Span> scanWordSpans(std::u16string_view text);
std::vector<Span> scanSentenceBreaks(std::u16string_view text);
std::vector<std::u16string_view> words16(std::u16string_view text);
// Number of matches of \p{Nd}+ (runs of decimal digits), scanned by hand.
std::size_t countDigitRuns(std::u16string_view text);
// The matches of the link pattern, (?:https?://|www\.) then non-space, any
// case, scanned by hand.
std::vector<Span> scanLinks(std::u16string_view text);
// words16 into a reused buffer.
void words16Into(std::u16string_view text, std::vector<std::u16string_view>& out);
// Number of pieces splitWhitespace would give, without building them.
std::size_t countWhitespacePieces(std::u16string_view s);

// Eight UTF-16 units, compared all at once (a GCC vector; plain code where
// the machine has no vector unit).
using Units = std::uint16_t __attribute__((vector_size(16)));
// A unit as the lanes' own type, for comparing Units with it (clang 14 crashes
// on a comparison of Units with a char16_t).
constexpr std::uint16_t lane(char16_t u) { return u; }

// Passes over whole blocks of eight units from i on for which hit(units)
// finds nothing (hit answers a lane mask, as a comparison of Units does);
// answers the start of the first block with a hit, or of the last partial
// block.
template <typename Hit>
std::size_t skipQuietBlocks(std::u16string_view text, std::size_t i, Hit&& hit) {
    const std::size_t n = text.size();
    for (; i + 8 <= n; i += 8) {
        Units v;
        std::memcpy(&v, text.data() + i, sizeof v);
        const auto found = hit(v);  // a mask of signed lanes
        std::uint64_t halves[2];
        std::memcpy(halves, &found, sizeof halves);
        if ((halves[0] | halves[1]) != 0) break;
    }
    return i;
}

char32_t firstScalar(std::u16string_view s);
std::size_t scalarCount(std::u16string_view s);
bool isLetterCategory(char32_t cp);  // Lu Ll Lt Lm Lo
bool isNumberCategory(char32_t cp);  // Nd Nl No

// Full Unicode lower-case mapping (ASCII fast path).
std::u16string lower16(std::u16string_view s);
std::u16string upper16(std::u16string_view s);
std::string lowerUtf8(std::string_view s);
std::string upperUtf8(std::string_view s);

// Whether the contraction pattern finds a match in a word of the word pattern
// (ASCII letters and apostrophes), tested without running the pattern.
bool isContractionWord(std::u16string_view w);
bool isDroppedApostropheWord(std::u16string_view w);

// What the style vector counts over the words of a text. Every measure
// depends on a word only through its lower-case form, so a tally of the
// lower-cased words gives the same counts as the words one by one.
struct WordMeasures {
    std::size_t words = 0, dropped = 0, contractions = 0, straight = 0, curly = 0, scalars = 0;
    void add(std::u16string_view word, std::size_t times = 1);
};

// Non-overlapping occurrences of the marks the statistics count, in one pass.
struct MarkCounts {
    std::size_t commas = 0, dashConnectors = 0, emDashes = 0, arrows = 0, parens = 0, semicolons = 0;
    std::size_t digitRuns = 0;  // matches of \p{Nd}+
};
MarkCounts countMarks(std::u16string_view t);

// The style vector of an already normalised text from its sentences, its
// word measures and its marks.
VoiceStyleVector styleOf(const std::vector<std::u16string_view>& S, const WordMeasures& words,
                         const MarkCounts& marks);

std::u16string u16(std::string_view utf8);
// Writes u16(utf8) to out, which has room for utf8.size() units (the text is
// never longer in units than in bytes); answers the number of units.
std::size_t decodeUtf16(std::string_view utf8, char16_t* out);
// Appends u16(utf8) to out.
void appendUtf16(std::u16string& out, std::string_view utf8);
std::string u8(std::u16string_view utf16);

}  // namespace VoiceEngine::detail
