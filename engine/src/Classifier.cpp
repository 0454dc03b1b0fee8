/*
 * Decides, for each code point of a UTF-32 text, whether it is stripped, replaced or kept, as a
 * Verdict of kind, flag and replacement text. classifyWith tests the range predicates one by one
 * in a fixed priority order. Walk::classifySlow reaches the same answers through a
 * one-byte-per-code-point row table built on first use, and it caches the mixed-script search
 * between calls. isGlueBound uses the previous kept code point and the tag indices from
 * validFlagTagIndices, held in a sorted IndexSet. The gutter functions find or remove a mark that
 * opens a line and does not recur on it.
 */
#include "engine/Classifier.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>

#include "ClassifierInternal.h"
#include "TableAccess.h"
#include "common/Unicode.h"

namespace ParvelleEngine {

// ---------------------------------------------------------------------------
// IndexSet

IndexSet::IndexSet(std::initializer_list<std::int64_t> indices) {
    // Inserting in ascending order takes the append path of insert each time.
    for (auto i : indices) insert(i);
}

bool IndexSet::contains(std::int64_t index) const {
    return std::binary_search(values_.begin(), values_.end(), index);
}

// values_ stays sorted and free of duplicates, which is what lets contains use binary_search.
// Ascending input is appended in constant time. Other input is placed by lower_bound and a vector
// insert, which is linear.
void IndexSet::insert(std::int64_t index) {
    if (values_.empty() || values_.back() < index) {
        values_.push_back(index);
        return;
    }
    auto it = std::lower_bound(values_.begin(), values_.end(), index);
    if (it == values_.end() || *it != index) values_.insert(it, index);
}

namespace Detail {

namespace {

using namespace TableAccess;

constexpr char32_t codeSpace = 0x110000;

// Each fill overwrites what earlier fills wrote, so the later a set is filled, the higher its
// priority. The fill order is the exact reverse of the test order in classifyWith, from
// confusables (lowest) up to always-strip (highest). Filling orthographic Cf with noRow after
// cfRanges exempts those format characters, just as classifyWith returns no verdict for them
// before it tests inFormat.
class RowTable {
public:
    // One byte per code point: 0x110000 bytes, allocated once.
    RowTable() : rows_(std::make_unique<std::uint8_t[]>(codeSpace)) {
        for (const auto& [cp, text] : Confusables::table()) set(cp, confusableRow);
        fill(LT::gutterRanges, gutterRow);
        for (const auto& [cp, text] : LT::punct()) set(cp, punctRow);
        fill(LT::controlRanges, controlRow);
        fill(LT::lineBreakRanges, lineBreakRow);
        fill(LT::spaceRanges, spaceRow);
        fill(Tables::coRanges, privateUseRow);
        fill(Tables::cfRanges, formatRow);
        fill(LT::orthographicCfRanges, noRow);
        fill(LT::glueRanges, glueRow);
        fill(LT::bidiMarkRanges, bidiMarkRow);
        fill(LT::bidiAlwaysRanges, bidiAlwaysRow);
        fill(LT::alwaysStripRanges, alwaysStripRow);
    }
    // Code points past U+10FFFF read as noRow rather than indexing out of the array.
    Row operator[](char32_t cp) const { return cp < codeSpace ? static_cast<Row>(rows_[cp]) : noRow; }
    const std::uint8_t* data() const { return rows_.get(); }

private:
    void set(char32_t cp, Row row) {
        if (cp < codeSpace) rows_[cp] = row;
    }
    void fill(RangeSet ranges, Row row) {
        for (const auto& r : ranges) {
            // The cp < codeSpace bound keeps this loop inside the array and stops it after
            // U+10FFFF, so an upper bound at the top of char32_t cannot wrap around.
            for (char32_t cp = r.lower; cp <= r.upper && cp < codeSpace; ++cp) rows_[cp] = row;
        }
    }
    std::unique_ptr<std::uint8_t[]> rows_;
};

const RowTable& rowTable() {
    // A function-local static: built on the first call, with the language's thread-safe one-time
    // initialisation, then only read.
    static const RowTable table;
    return table;
}

}  // namespace

bool isWordBoundary(char32_t cp) { return inWordBoundary(cp); }

bool cannotBeFindingAboveAscii(char32_t cp) { return rowTable()[cp] == noRow; }

const std::uint8_t* findingRows() { return rowTable().data(); }

namespace {

// The things that end a mixed-script search in either direction: an ASCII letter or digit (which
// makes the word mixed) or a word boundary (which ends the word).
bool isEvent(char32_t cp) { return isAsciiAlnum(cp) || isWordBoundary(cp); }

}  // namespace

std::optional<Verdict> classifyWith(std::u32string_view cps, std::size_t index,
                                    std::optional<char32_t> prevKept, const IndexSet& flagTags) {
    const char32_t cp = cps[index];
    // Below U+0080, a control is the only case that gets a verdict.
    if (cp < 0x80) {
        if (inControl(cp)) return Verdict{Kind::control, Flag::controls, {}};
        return std::nullopt;
    }
    if (inAlwaysStrip(cp)) return Verdict{Kind::invisible, Flag::default_, {}};
    if (inBidiAlways(cp)) return Verdict{Kind::bidiOverride, Flag::default_, {}};

    // prev and next are the raw neighbours in cps. prevKept is the caller's last code point that
    // survived classification, and isGlueBound tests some cases against it instead.
    const std::optional<char32_t> prev =
        index > 0 ? std::optional<char32_t>(cps[index - 1]) : std::nullopt;
    const std::optional<char32_t> next =
        index + 1 < cps.size() ? std::optional<char32_t>(cps[index + 1]) : std::nullopt;

    if (inBidiMark(cp)) {
        const bool besideRtl = (prev && inRtl(*prev)) || (next && inRtl(*next));
        return Verdict{Kind::bidiMark, besideRtl ? Flag::bidi : Flag::default_, {}};
    }
    if (inGlue(cp)) {
        const bool bound =
            isGlueBound(cp, prev, next, prevKept, static_cast<std::int64_t>(index), flagTags);
        return Verdict{Kind::glue, bound ? Flag::aggressive : Flag::default_, {}};
    }
    if (inOrthographicFormat(cp)) return std::nullopt;
    if (inFormat(cp)) return Verdict{Kind::formatControl, Flag::default_, {}};
    if (inPrivateUse(cp)) return Verdict{Kind::privateUse, Flag::pua, {}};
    if (inSpace(cp)) return Verdict{Kind::space, Flag::spaces, " "};
    if (inLineBreak(cp)) return Verdict{Kind::lineBreak, Flag::newlines, "\n"};
    if (inControl(cp)) return Verdict{Kind::control, Flag::controls, {}};
    if (auto r = punctReplacement(cp)) return Verdict{Kind::punct, Flag::punct, *r};
    // A gutter mark that fails isGutter is not settled here: it falls through to the confusable
    // test below.
    if (inGutterMarks(cp) && isGutter(cps, static_cast<std::int64_t>(index))) {
        return Verdict{Kind::gutter, Flag::gutters, {}};
    }
    if (auto r = confusableReplacement(cp)) {
        if (inMixedScriptWord(cps, static_cast<std::int64_t>(index))) return Verdict{Kind::confusable, Flag::confusables, *r};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Walk

Walk::Walk(std::u32string_view cps) : cps_(cps) {}

// classifyWith, finding the row in the row table.
std::optional<Verdict> Walk::classifySlow(std::size_t index, std::optional<char32_t> prevKept) {
    const char32_t cp = cps_[index];
    const std::optional<char32_t> prev = index > 0 ? std::optional<char32_t>(cps_[index - 1]) : std::nullopt;
    const std::optional<char32_t> next =
        index + 1 < cps_.size() ? std::optional<char32_t>(cps_[index + 1]) : std::nullopt;
    Row row = rowTable()[cp];
    // gutterRow was written over confusableRow, so a mark that is not a gutter here must still get
    // the confusable test.
    if (row == gutterRow) {
        if (isGutter(cps_, static_cast<std::int64_t>(index))) return Verdict{Kind::gutter, Flag::gutters, {}};
        row = confusableRow;
    }
    switch (row) {
        case noRow: return std::nullopt;
        case alwaysStripRow: return Verdict{Kind::invisible, Flag::default_, {}};
        case bidiAlwaysRow: return Verdict{Kind::bidiOverride, Flag::default_, {}};
        case bidiMarkRow: {
            const bool besideRtl = (prev && inRtl(*prev)) || (next && inRtl(*next));
            return Verdict{Kind::bidiMark, besideRtl ? Flag::bidi : Flag::default_, {}};
        }
        case glueRow: {
            const bool bound = isGlueBound(cp, prev, next, prevKept, static_cast<std::int64_t>(index), flagTags());
            return Verdict{Kind::glue, bound ? Flag::aggressive : Flag::default_, {}};
        }
        case formatRow: return Verdict{Kind::formatControl, Flag::default_, {}};
        case privateUseRow: return Verdict{Kind::privateUse, Flag::pua, {}};
        case spaceRow: return Verdict{Kind::space, Flag::spaces, " "};
        case lineBreakRow: return Verdict{Kind::lineBreak, Flag::newlines, "\n"};
        case controlRow: return Verdict{Kind::control, Flag::controls, {}};
        case punctRow: return Verdict{Kind::punct, Flag::punct, *punctReplacement(cp)};
        case gutterRow:
        case confusableRow:
            if (auto r = confusableReplacement(cp)) {
                if (mixedScriptWordAt(index)) return Verdict{Kind::confusable, Flag::confusables, *r};
            }
            return std::nullopt;
    }
    return std::nullopt;
}

bool Walk::mixedScriptWordAt(std::size_t index) {
    // Backwards: the last boundary or ASCII letter/digit before `index`. The
    // part before the previous query was searched then; only the stretch since
    // is searched now.
    std::optional<std::size_t> before;
    // The same index asked twice reuses the answer. A later index searches only from index down to
    // lastQuery_. If nothing is found there, the event found before lastQuery_ is still the
    // nearest one. For example, after a query at 5 found an event at 2, a query at 9 searches 8
    // down to 5 and, finding nothing, reuses 2. An earlier index searches back to 0.
    if (haveLastQuery_ && lastQuery_ == index) {
        before = backwardEvent_;
    } else {
        const bool resume = haveLastQuery_ && lastQuery_ < index;
        const std::size_t stop = resume ? lastQuery_ : 0;  // inclusive
        bool found = false;
        for (std::size_t j = index; j > stop;) {
            --j;
            if (isEvent(cps_[j])) {
                before = j;
                found = true;
                break;
            }
        }
        if (!found && resume) before = backwardEvent_;
    }
    lastQuery_ = index;
    haveLastQuery_ = true;
    backwardEvent_ = before;
    // Finding the nearest event and testing whether it is an ASCII letter or digit gives the same
    // answer as inMixedScriptWord, which stops at a boundary and returns on a letter or digit.
    if (before && isAsciiAlnum(cps_[*before])) return true;

    // Forwards: the first boundary or ASCII letter/digit after `index`.
    if (!forwardValid_ || forwardEvent_ <= index) {
        std::size_t j = index + 1;
        while (j < cps_.size() && !isEvent(cps_[j])) ++j;
        forwardEvent_ = j;
        forwardValid_ = true;
    }
    return forwardEvent_ < cps_.size() && isAsciiAlnum(cps_[forwardEvent_]);
}

}  // namespace Detail

// ---------------------------------------------------------------------------
// Public classifier

std::optional<Classification> classify(std::u32string_view cps, std::int64_t index,
                                       std::optional<char32_t> prevKept, const IndexSet& flagTags) {
    // A negative index or one past the end yields no classification instead of reading out of
    // range.
    if (index < 0 || static_cast<std::uint64_t>(index) >= cps.size()) return std::nullopt;
    const auto v = Detail::classifyWith(cps, static_cast<std::size_t>(index), prevKept, flagTags);
    if (!v) return std::nullopt;
    return Classification{v->kind, v->flag, std::string(v->replacement)};
}

bool isGlueBound(char32_t cp, std::optional<char32_t> prev, std::optional<char32_t> next,
                 std::optional<char32_t> prevKept, std::int64_t index, const IndexSet& flagTags) {
    using namespace TableAccess;
    // ZWNJ is bound only between two code points of the same joining script. ZWJ is bound there
    // too, or when the last kept code point and the next one are both emoji bases.
    const auto joins = [&] {
        if (!prev || !next) return false;
        const auto a = joiningScript(*prev);
        const auto b = joiningScript(*next);
        return a.has_value() && b.has_value() && *a == *b;
    };
    if (cp == zwnjCp()) return joins();
    if (cp == zwjCp()) {
        if (prevKept && next && isEmojiBase(*prevKept) && isEmojiBase(*next)) return true;
        return joins();
    }
    // Variation selectors are tested against the raw previous code point; the Mongolian, Khmer,
    // Hangul, Egyptian and Duployan cases below test the last kept one instead.
    if (inVsEmoji(cp)) return prev && isEmojiBase(*prev);
    if (inVsText(cp) || inVsSupplement(cp)) return prev && isCjk(*prev);
    if (inMongolianFvs(cp)) return prevKept && isLetterIn(*prevKept, LetterBlock::mongolian);
    if (inKhmerVowel(cp)) return prevKept && isLetterIn(*prevKept, LetterBlock::khmer);
    if (inHangulFiller(cp)) return prevKept && isHangulJamo(*prevKept);
    if (inEgyptianFormat(cp)) return prevKept && isLetterIn(*prevKept, LetterBlock::egyptian);
    if (inDuployanFormat(cp)) return prevKept && isLetterIn(*prevKept, LetterBlock::duployan);
    // A tag character is bound only when validFlagTagIndices accepted its position.
    if (inTagChars(cp)) return flagTags.contains(index);
    return false;
}

// Example: in "pаy" with a non-ASCII а at index 1, the backward step meets 'p' at index 0 and
// returns true. With word boundaries on both sides and no ASCII letters or digits between them,
// the result is false.
bool inMixedScriptWord(std::u32string_view cps, std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= cps.size()) return false;
    const auto at = static_cast<std::size_t>(index);
    for (std::size_t j = at; j > 0;) {
        --j;
        if (Detail::isWordBoundary(cps[j])) break;
        if (isAsciiAlnum(cps[j])) return true;
    }
    for (std::size_t j = at + 1; j < cps.size(); ++j) {
        if (Detail::isWordBoundary(cps[j])) return false;
        if (isAsciiAlnum(cps[j])) return true;
    }
    return false;
}

IndexSet validFlagTagIndices(std::u32string_view cps) {
    using namespace TableAccess;
    IndexSet out;
    // Most texts hold no black flag: one quick look (no early exit, so that it
    // runs many code points at a time) spares them the walk.
    bool anyFlag = false;
    // The OR over every code point, with no early exit, lets the loop run many code points at a
    // time.
    for (char32_t c : cps) anyFlag |= c == blackFlagCp();
    if (!anyFlag) return out;
    const std::size_t n = cps.size();
    std::size_t i = 0;
    while (i < n) {
        if (cps[i] == blackFlagCp() && i + 1 < n) {
            std::size_t j = i;
            while (j + 1 < n && inFlagTagRange(cps[j + 1])) ++j;
            // Accepts a black flag, then at least one code point in the tag range (j > i), then a
            // tag end. Every index from the first tag through the tag end is recorded, but the
            // flag's own index is not. Example: a flag at 0, tags at 1 to 5 and the end at 6
            // record 1 to 6, and the scan resumes at 7.
            if (j + 1 < n && j > i && cps[j + 1] == tagEndCp()) {
                for (std::size_t k = i + 1; k <= j + 1; ++k) out.insert(static_cast<std::int64_t>(k));
                i = j + 2;
                continue;
            }
        }
        ++i;
    }
    return out;
}

// A gutter mark has only spaces or tabs between it and the line start, and the same mark does not
// recur before the next LF. Example: "  | note" qualifies; "| a | b" does not.
bool isGutter(std::u32string_view cps, std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= cps.size()) return false;
    const auto at = static_cast<std::size_t>(index);
    for (std::size_t j = at; j > 0;) {
        --j;
        const char32_t c = cps[j];
        if (c == U'\n') break;
        if (c != U' ' && c != U'\t') return false;
    }
    const char32_t self = cps[at];
    for (std::size_t j = at + 1; j < cps.size(); ++j) {
        const char32_t c = cps[j];
        if (c == U'\n') return true;
        if (c == self) return false;
    }
    return true;
}

namespace Detail {

bool stripGuttersInPlace(std::u32string& cps) {
    // Only a line that opens (after blanks) with a gutter mark can change; the
    // text is rewritten from the first such line on.
    const std::size_t n = cps.size();
    std::size_t from = n;
    // The first pass finds the first line that opens with a gutter mark. With no such line, the
    // text is left as it is and the function returns false.
    for (std::size_t lineStart = 0; lineStart < n;) {
        std::size_t mark = lineStart;
        while (mark < n && (cps[mark] == U' ' || cps[mark] == U'\t')) ++mark;
        if (mark < n && TableAccess::inGutterMarks(cps[mark])) {
            from = lineStart;
            break;
        }
        while (mark < n && cps[mark] != U'\n') ++mark;
        lineStart = mark + 1;
    }
    if (from == n) return false;

    // The write position never passes the read position. A mark is judged
    // before anything of its line is written, so the judgement reads the line
    // as given: the blanks before it (just read) and the rest of the line
    // after it (not yet reached by any write).
    std::size_t r = from;
    std::size_t w = from;
    while (r < n) {
        std::size_t mark = r;
        while (mark < n && (cps[mark] == U' ' || cps[mark] == U'\t')) ++mark;
        bool drop = false;
        // The same rule as isGutter, applied to the line's first non-blank code point only.
        if (mark < n && TableAccess::inGutterMarks(cps[mark])) {
            drop = true;
            for (std::size_t j = mark + 1; j < n && cps[j] != U'\n'; ++j) {
                if (cps[j] == cps[mark]) {
                    drop = false;
                    break;
                }
            }
        }
        while (r < mark) cps[w++] = cps[r++];
        if (drop) {
            ++r;
            // Along with the mark, at most one following space (not a tab) is removed. Example: "
            // > quote" becomes "  quote".
            if (r < n && cps[r] == U' ') ++r;
        }
        while (r < n) {
            const char32_t c = cps[r++];
            cps[w++] = c;
            if (c == U'\n') break;
        }
    }
    cps.resize(w);
    // True exactly when at least one mark was removed, since removal is the only thing that makes
    // w fall behind r.
    return w != n;
}

}  // namespace Detail

std::u32string stripGutters(std::u32string_view cps) {
    std::u32string out(cps);
    Detail::stripGuttersInPlace(out);
    return out;
}

std::string stripGutters(std::string_view text) {
    const auto cps = toCodePoints(text);
    return fromCodePoints(stripGutters(std::u32string_view(cps)));
}

std::u32string toCodePoints(std::string_view text) { return Common::toCodePoints(text); }

std::string fromCodePoints(std::u32string_view cps) { return Common::fromCodePoints(cps); }

std::optional<char32_t> lastCodePoint(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Step back to the start of the last (possibly ill-formed) sequence: at
    // most three continuation bytes.
    std::size_t start = text.size();
    // Steps back over at most three continuation bytes and stops at the first byte that is not
    // one. Only that tail is decoded, not the whole text.
    for (int k = 0; k < 4 && start > 0; ++k) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
    }
    const auto tail = Common::toCodePoints(text.substr(start));
    return tail.back();
}

}  // namespace ParvelleEngine
