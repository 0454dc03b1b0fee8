#pragma once
// The clean entry points: the cleaned text with every finding of the input and
// the counts (clean), or the cleaned text alone (cleanText). Both run the same
// steps: the enabled flags, the whole-text option passes, and one walk that
// removes or replaces each character whose flag is enabled.
//
// UTF-8 in and out; ill-formed input bytes are read as U+FFFD. Pure functions,
// safe from any thread (cleanInto: with a scratch and a result of its own per
// thread); no call fails.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Model.h"

namespace ParvelleEngine {

// Which switch enables which flag, in this order. `nfc`, `nfkc`, `trailing`
// and `collapse` enable no flag.
inline constexpr std::array<std::pair<bool CleanOptions::*, Flag>, 9> flagByOption{{
    {&CleanOptions::aggressive, Flag::aggressive},
    {&CleanOptions::spaces, Flag::spaces},
    {&CleanOptions::newlines, Flag::newlines},
    {&CleanOptions::controls, Flag::controls},
    {&CleanOptions::bidi, Flag::bidi},
    {&CleanOptions::pua, Flag::pua},
    {&CleanOptions::punct, Flag::punct},
    {&CleanOptions::confusables, Flag::confusables},
    {&CleanOptions::gutters, Flag::gutters},
}};

// {default} plus the flag of every switch that is on.
FlagSet enabledFlags(const CleanOptions& options);

// The whole-text passes, in this order, each when its switch is on:
// normalisation (NFKC wins over NFC), CR LF and lone CR to LF, gutter marks,
// spaced dashes to " - ", trailing blanks, runs of blanks to one space.
std::string prepass(std::string_view text, const CleanOptions& options);

// One walk over the scalars: each finding whose flag is enabled is removed or
// replaced (gutter marks excepted: only the gutter pass removes those).
std::string applyClean(std::string_view text, const FlagSet& enabled);

// The cleaned text, every finding of the input as given (positions in that
// text) with what this clean does with it, and the counts.
CleanResult clean(std::string_view text, const CleanOptions& options);

// Buffers reused from call to call: a caller that cleans many short texts (the
// paragraphs of a document) keeps one and is spared their allocation each time.
class CleanScratch {
public:
    CleanScratch();
    ~CleanScratch();
    CleanScratch(CleanScratch&&) noexcept;
    CleanScratch& operator=(CleanScratch&&) noexcept;
    CleanScratch(const CleanScratch&) = delete;
    CleanScratch& operator=(const CleanScratch&) = delete;

    struct Buffers;

private:
    friend struct ScratchAccess;
    std::unique_ptr<Buffers> buffers_;
};

// Where the findings of a clean go instead of its result: one call per
// finding, in ascending index order, with the engine's own name and replacement.
class FindingSink {
public:
    virtual void found(std::int64_t index, std::int64_t line, std::int64_t col, char32_t cp, Kind kind, Flag flag,
                       Action action) = 0;

protected:
    ~FindingSink() = default;
};

// clean(text, options) written into `out`, whose buffers (text, findings) are
// reused. With a sink, the findings go there and out.findings is left empty
// (the summary counts them all the same).
void cleanInto(std::string_view text, const CleanOptions& options, CleanResult& out, CleanScratch& scratch,
               FindingSink* sink = nullptr);

// The text of clean(text, options), without the findings.
std::string cleanText(std::string_view text, const CleanOptions& options);

}  // namespace ParvelleEngine
