/*
 * Holds exactly one of five try-out outcomes in a variant. Cleaned and CleanedOnCopy carry a count
 * removed, StillHiding carries a count still hidden, and all five are built through the named
 * static makers.
 */
#pragma once
// The verdict of the onboarding try-out, which the copy turns into a headline.

#include <cstdint>
#include <variant>

namespace Parvelle {

struct TryoutVerdict {
    struct Cleaned { std::int64_t removed = 0; bool operator==(const Cleaned&) const = default; };
    struct CleanedOnCopy { std::int64_t removed = 0; bool operator==(const CleanedOnCopy&) const = default; };
    struct StillHiding { std::int64_t count = 0; bool operator==(const StillHiding&) const = default; };
    struct Waiting { bool operator==(const Waiting&) const = default; };
    struct AlreadyClean { bool operator==(const AlreadyClean&) const = default; };

    // A default-constructed verdict holds Cleaned with removed 0, because std::variant starts in
    // its first alternative.
    std::variant<Cleaned, CleanedOnCopy, StillHiding, Waiting, AlreadyClean> value;

    static TryoutVerdict cleaned(std::int64_t removed) { return {Cleaned{removed}}; }
    static TryoutVerdict cleanedOnCopy(std::int64_t removed) { return {CleanedOnCopy{removed}}; }
    static TryoutVerdict stillHiding(std::int64_t count) { return {StillHiding{count}}; }
    static TryoutVerdict waiting() { return {Waiting{}}; }
    static TryoutVerdict alreadyClean() { return {AlreadyClean{}}; }

    // Equality compares the held case and then its count, so cleaned(2) differs from
    // cleanedOnCopy(2) and from cleaned(3).
    bool operator==(const TryoutVerdict&) const = default;
};

}  // namespace Parvelle
