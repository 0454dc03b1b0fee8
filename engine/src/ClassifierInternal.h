#pragma once
// The classifier as the walks use it: one context per walk over a code-point
// list, with the flag tag indices computed once and the look-alike word test
// answered from caches, so that a walk stays linear even over one very long
// word. The results equal those of classify() in Classifier.h.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/Classifier.h"
#include "engine/Model.h"

namespace ParvelleEngine::Detail {

// A classification whose replacement points into static storage.
struct Verdict {
    Kind kind;
    Flag flag;
    std::string_view replacement;  // empty: the character is removed
};

// True when the code point can never be a finding whatever its context.
// The non-ASCII half of cannotBeFinding.
bool cannotBeFindingAboveAscii(char32_t cp);

// Inline: every walk over a text asks this of each character.
inline bool cannotBeFinding(char32_t cp) {
    if (cp < 0x80) {
        // Only the controls (not tab, LF, CR) are findings in ASCII.
        if (cp >= 0x20) return cp != 0x7F;
        return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    }
    return cannotBeFindingAboveAscii(cp);
}

class Walk {
public:
    explicit Walk(std::u32string_view cps);

    std::u32string_view cps() const { return cps_; }
    // validFlagTagIndices of the list, found on first use: only tag characters need it.
    const IndexSet& flagTags() {
        if (!flagTagsFound_) {
            flagTags_ = validFlagTagIndices(cps_);
            flagTagsFound_ = true;
        }
        return flagTags_;
    }

    // classify(cps, index, prevKept, flagTags) for an index inside the list.
    // Calls must come in ascending index order.
    std::optional<Verdict> classify(std::size_t index, std::optional<char32_t> prevKept) {
        const char32_t cp = cps_[index];
        if (cannotBeFinding(cp)) return std::nullopt;
        return classifySlow(index, prevKept);
    }

    // inMixedScriptWord(cps, index), answered from the walk's caches; calls
    // must come in ascending index order.
    bool mixedScriptWordAt(std::size_t index);

private:
    std::optional<Verdict> classifySlow(std::size_t index, std::optional<char32_t> prevKept);

    std::u32string_view cps_;
    IndexSet flagTags_;
    bool flagTagsFound_ = false;
    // Word cache: the nearest position at or after `forwardFrom_` that is a word
    // boundary or an ASCII letter/digit, and the same looking backwards.
    std::size_t forwardEvent_ = 0;      // position of that event, or cps_.size()
    bool forwardValid_ = false;
    std::size_t lastQuery_ = 0;
    bool haveLastQuery_ = false;
    std::optional<std::size_t> backwardEvent_;  // last event before lastQuery_
};

// classify() itself: the rows tried one by one, as stated.
std::optional<Verdict> classifyWith(std::u32string_view cps, std::size_t index,
                                    std::optional<char32_t> prevKept, const IndexSet& flagTags);

bool isWordBoundary(char32_t cp);

// stripGutters on a code-point list, in place; false when nothing was dropped.
bool stripGuttersInPlace(std::u32string& cps);

// The first context-free row of the classifier that each code point falls
// in, one byte per code point, so that a walk finds the row with one load
// instead of a search per row. Filled from the last row to the first, so that
// the earlier row wins where sets overlap.
enum Row : std::uint8_t {
    noRow = 0,  // no row applies, or the orthographic row (never a finding)
    alwaysStripRow,
    bidiAlwaysRow,
    bidiMarkRow,
    glueRow,
    formatRow,
    privateUseRow,
    spaceRow,
    lineBreakRow,
    controlRow,
    punctRow,
    gutterRow,
    confusableRow,
};

// One byte per code point below U+110000, zero where the code point can never
// be a finding; read it only above ASCII (as cannotBeFindingAboveAscii).
const std::uint8_t* findingRows();

// inGlue(cp) for a code point above ASCII, read from the rows: no row before
// the glue row holds a glue character (the engine's tests check it over the
// whole code space).
inline bool glueByRow(const std::uint8_t* rows, char32_t cp) { return cp < 0x110000 && rows[cp] == glueRow; }

}  // namespace ParvelleEngine::Detail
