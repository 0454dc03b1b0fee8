#pragma once
// Large buffers that are written from end to end (an inflated part, a package
// being written). A fresh page costs a fault when first written; backed by 2 MiB
// pages instead of 4 KiB ones, filling a buffer of tens of megabytes costs a few
// dozen faults instead of thousands. Memory is still taken only as it is
// written: at most one partly written 2 MiB page more than before.

#include <cstddef>

namespace ParvelleDocuments::detail {

// Buffers smaller than this are left as they are.
inline constexpr std::size_t largeBufferBytes = std::size_t{4} << 20;

// Asks the system to back the whole 2 MiB pages inside [data, data + size) with
// huge pages. Only a hint: where it is not supported nothing changes.
void adviseLargeBuffer(void* data, std::size_t size);

// Before the work on a large document: hands the memory the heap holds freed
// (the buffers of the document before, say) back to the system, so that this
// document's buffers are not added on top of pages nothing uses any more. Small
// documents leave the heap as it is.
void releaseFreedMemory(std::size_t documentBytes);

}  // namespace ParvelleDocuments::detail
