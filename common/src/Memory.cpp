/*
 * Linux and glibc back the huge-page hint and the heap release; elsewhere both do nothing, so
 * callers need no platform checks.
 */
#include "common/Memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Common {

void adviseHugePages(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!data || size < largeBufferBytes) return;
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    // Start rounds up and end rounds down to 2 MiB: a 5 MiB buffer at address 1 MiB advises [2, 6)
    // MiB, two whole pages.
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // a hint: failure changes nothing
#else
    (void)data;
    (void)size;
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Common
