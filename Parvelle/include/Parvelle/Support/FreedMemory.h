#pragma once
// Gives memory that large cleans freed back to the system once the app is
// idle. The C library keeps freed blocks for reuse; after a clean of
// megabytes of text (its findings, its copies) that is tens of megabytes the
// idle app would go on holding. Asking soon after, rather than at once, keeps
// a run of cleans from paying to fault the same memory in again.

#include <cstddef>

namespace Parvelle::FreedMemory {

// Texts from this size on count as large.
inline constexpr std::size_t largeText = 1 << 20;

// Returns freed memory to the system after `delayMs` without a further
// request (requests in the meantime push it back). Main thread only.
void releaseSoon(int delayMs = 500);
// How many times memory was handed back so far (for tests).
int releaseCount();

}  // namespace Parvelle::FreedMemory
