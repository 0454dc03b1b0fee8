#pragma once
// The block structure of a draft: headings, quotes, list items and
// paragraphs with their line prefixes and blank-line separation.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>

namespace VoiceEngine {

enum class VoiceBlockKind { paragraph, heading, item, quote };
std::string_view rawValue(VoiceBlockKind kind);
std::optional<VoiceBlockKind> voiceBlockKind(std::string_view rawValue);

enum class VoiceMarkerClass { bullet, number };
std::string_view rawValue(VoiceMarkerClass marker);
std::optional<VoiceMarkerClass> voiceMarkerClass(std::string_view rawValue);

struct VoiceBlock {
    VoiceBlockKind kind = VoiceBlockKind::paragraph;
    std::string prefix;  // what stood before the text on the block's first line
    std::string text;    // stripped; continuation lines joined by single spaces
    std::int64_t level = 0;
    std::optional<VoiceMarkerClass> marker;
    std::optional<std::int64_t> number;
    bool blankBefore = false;

    // "p", "h<level>", "inumber" / "ibullet", "q".
    std::string signature() const;
    bool operator==(const VoiceBlock&) const = default;
};

struct VoiceBlockCounts {
    std::int64_t paragraphs = 0, items = 0, headings = 0, quotes = 0;
    std::int64_t total() const { return paragraphs + items + headings + quotes; }
    bool operator==(const VoiceBlockCounts&) const = default;
};

// The one failure of rebuilding a draft: the number of texts differs from
// the number of blocks.
class VoiceStructureError : public std::runtime_error {
public:
    enum class Case { textPerBlock };
    explicit VoiceStructureError(Case c);
    Case kind() const { return case_; }

private:
    Case case_;
};

namespace VoiceStructure {

inline constexpr std::int64_t maxHeadingWords = 8;
inline constexpr std::int64_t bareHeadingLevel = 0;
// U+2022 BULLET, "-", "*" and "+".
const std::vector<std::string>& bullets();
const icu::RegexPattern& headingRegex();
const icu::RegexPattern& quoteRegex();
const icu::RegexPattern& itemRegex();

std::vector<VoiceBlock> blocks(const std::string& draft);
// Two or more blocks, or one block that is not a paragraph.
bool isStructured(const std::string& draft);
std::vector<std::string> skeleton(const std::string& draft);
VoiceBlockCounts counts(const std::vector<VoiceBlock>& blocks);
VoiceBlockCounts counts(const std::vector<std::string>& skeleton);
// "2 paragraphs, 3 list items and 1 heading"; empty for no blocks.
std::string countPhrase(const VoiceBlockCounts& counts);
// Each block's prefix and its new text, blank lines where the draft had
// them. Throws VoiceStructureError when the counts differ.
std::string assemble(const std::vector<VoiceBlock>& blocks, const std::vector<std::string>& texts);

// Building blocks.
std::string normaliseNewlines(const std::string& text);
std::optional<std::int64_t> markerNumber(const std::string& marker);
bool isBareHeading(const std::vector<std::string>& lines, std::size_t index);

}  // namespace VoiceStructure

}  // namespace VoiceEngine
