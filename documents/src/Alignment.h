#pragma once
// Spreading a cleaned paragraph back over the runs it was read from.
//
// A paragraph of Word XML is cleaned as one text, so that the passes that look
// at line ends, runs of blanks and word context see the paragraph as the reader
// does, never a run boundary. The cleaned text is then aligned with the text it
// came from (a minimal edit script, or a linear resynchronising walk when the
// paragraph is long and heavily edited): kept characters stay in their run, and
// what replaces a removed stretch goes to the run of the first character it replaces.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ParvelleDocuments::detail {

struct Segment {
    std::u32string text;
    // A structural stand-in (a tab or line-break element): it takes part in the
    // clean as context but is never rewritten, and nothing is moved into it.
    bool isVirtual = false;
};

// The new text of every segment. Concatenated, the non-virtual results and the
// virtual segments that the alignment kept give back `cleaned`.
std::vector<std::u32string> distribute(const std::vector<Segment>& segments, const std::u32string& cleaned);
// The same spread, always found through the diff (the reference for distribute's shortcut).
std::vector<std::u32string> distributeByDiff(const std::vector<Segment>& segments, const std::u32string& cleaned);

// The lengths in bytes of the longest common prefix and suffix of two texts of
// well-formed UTF-8, cut back to whole characters, the suffix never reaching
// into the prefix: the UTF-8 of the common ends of their code points.
std::pair<std::size_t, std::size_t> commonEnds(std::string_view a, std::string_view b);

// One stretch of the cleaned text that the spread gives to a segment.
struct Share {
    std::size_t segment;
    std::size_t begin, end;  // bytes of the cleaned text
};

// distribute's spread for a paragraph held as well-formed UTF-8: `text` is the
// segments end to end, segment s being bytes [start[s], start[s + 1]), virtual
// where isVirtual[s] is nonzero; prefix and suffix are commonEnds(text, cleaned).
// Only the middle is decoded. The shares come in the order of the cleaned text,
// and a segment's new text is its shares' bytes in that order, which is exactly
// the UTF-8 of what distribute gives it.
void distributeUtf8(std::string_view text, std::span<const std::size_t> start, std::span<const char> isVirtual,
                    std::string_view cleaned, std::size_t prefix, std::size_t suffix, std::vector<Share>& shares);

}  // namespace ParvelleDocuments::detail
