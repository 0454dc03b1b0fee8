#pragma once

#include <cstddef>

namespace ParvelleDocuments::detail {

// Before the work on a large document: hands the memory the heap holds freed
// (the buffers of the document before, say) back to the system, so that this
// document's buffers are not added on top of pages nothing uses any more. Small
// documents leave the heap as it is.
void releaseFreedMemory(std::size_t documentBytes);

}  // namespace ParvelleDocuments::detail
