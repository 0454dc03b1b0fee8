#pragma once
// Large buffers that are written from end to end (a decoded text, an inflated
// part, a package being written). A fresh page costs a fault when first
// written; backed by 2 MiB pages instead of 4 KiB ones, filling a buffer of tens
// of megabytes costs a few dozen faults instead of thousands. Memory is still
// taken only as it is written: at most one partly written 2 MiB page more.

#include <cstddef>

namespace Common {

// Buffers smaller than this are left as they are.
inline constexpr std::size_t largeBufferBytes = std::size_t{4} << 20;

// Asks the system to back the whole 2 MiB pages inside [data, data + size) with
// huge pages, when size is at least largeBufferBytes. Only a hint: where it is
// not supported nothing changes.
void adviseHugePages(void* data, std::size_t size);

// The same for the spare capacity of a container that is about to be filled.
template <class Container>
void adviseHugePages(Container& c) {
    adviseHugePages(c.data(), c.capacity() * sizeof(*c.data()));
}

// Hands the memory the heap holds freed back to the system (where the C library
// can): called before a large piece of work, so that its buffers are not added
// on top of pages that nothing uses any more.
void releaseFreedMemory();

}  // namespace Common
