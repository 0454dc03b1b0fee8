/*
 * Under glibc, returns freed heap memory to the system with malloc_trim once a document reaches
 * Common::largeBufferBytes; elsewhere it does nothing.
 */
#include "LargeBuffer.h"

#include "common/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ParvelleDocuments::detail {

void releaseFreedMemory(std::size_t documentBytes) {
#if defined(__GLIBC__)
    if (documentBytes >= Common::largeBufferBytes) malloc_trim(0);
#else
    (void)documentBytes;
#endif
}

}  // namespace ParvelleDocuments::detail
