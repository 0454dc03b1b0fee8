#pragma once
// Spreading a cleaned paragraph back over the runs it was read from.
//
// A paragraph of Word XML is cleaned as one text, so that the passes that look
// at line ends, runs of blanks and word context see the paragraph as the reader
// does, never a run boundary. The cleaned text is then aligned with the text it
// came from (a minimal edit script, or a linear resynchronising walk when the
// paragraph is long and heavily edited): kept characters stay in their run, and
// what replaces a removed stretch goes to the run of the first character it replaces.

#include <string>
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

}  // namespace ParvelleDocuments::detail
