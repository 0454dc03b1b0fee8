#pragma once
// The character classifier: for one scalar seen in its context, whether it is
// a finding, its kind, the flag that governs it and what replaces it. Also the
// context rules it uses (glue binding, mixed-script words, emoji flag tag
// sequences, gutters) and the gutter pass.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Model.h"

namespace ParvelleEngine {

// A set of indices into a code-point list, held ascending.
class IndexSet {
public:
    IndexSet() = default;
    IndexSet(std::initializer_list<std::int64_t> indices);

    bool contains(std::int64_t index) const;
    // Adds an index; indices added in ascending order cost O(1).
    void insert(std::int64_t index);
    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const std::vector<std::int64_t>& values() const { return values_; }

    bool operator==(const IndexSet&) const = default;

private:
    std::vector<std::int64_t> values_;
};

// Whether the scalar at `index` is a finding, and what it is. An index outside
// the list gives none. `prevKept` is the last scalar before this one that the
// caller considers kept and that is not glue; `flagTags` is
// validFlagTagIndices(cps).
std::optional<Classification> classify(std::u32string_view cps, std::int64_t index,
                                       std::optional<char32_t> prevKept, const IndexSet& flagTags);

// Whether a glue character binds its neighbours (and so is load-bearing).
bool isGlueBound(char32_t cp, std::optional<char32_t> prev, std::optional<char32_t> next,
                 std::optional<char32_t> prevKept, std::int64_t index, const IndexSet& flagTags);

// Whether the word around `index` also holds an ASCII letter or digit (the
// character itself is not examined).
bool inMixedScriptWord(std::u32string_view cps, std::int64_t index);

// The indices of the tag characters and cancel tag of every well-formed emoji
// tag sequence (black flag, one or more tag characters, cancel tag).
IndexSet validFlagTagIndices(std::u32string_view cps);

// Whether the character at `index` opens its line (after blanks only) and does
// not occur again later on the line.
bool isGutter(std::u32string_view cps, std::int64_t index);

// Drops one gutter mark (and one space after it) at the start of each line.
std::string stripGutters(std::string_view text);
std::u32string stripGutters(std::u32string_view cps);

// The scalars of a UTF-8 text; each ill-formed byte sequence becomes U+FFFD.
std::u32string toCodePoints(std::string_view text);
// UTF-8 from code points, skipping surrogates and values above U+10FFFF.
std::string fromCodePoints(std::u32string_view cps);
// The last scalar of a text, or none for the empty text.
std::optional<char32_t> lastCodePoint(std::string_view text);

}  // namespace ParvelleEngine
