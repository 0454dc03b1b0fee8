// Fuzz target: the ZIP reader (and the writer on whatever the reader accepts).
// No input may crash, hang or make the reader hold more than its budget.

#include <cstdint>
#include <cstdlib>

#include "documents/Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ParvelleDocuments;
    ZipLimits limits;
    limits.totalUncompressedBytes = 8 << 20;  // a small budget keeps each run quick
    try {
        const auto entries = readZip({data, size}, limits);
        std::int64_t total = 0;
        for (const auto& e : entries) total += static_cast<std::int64_t>(e.data.size());
        if (total > limits.totalUncompressedBytes) std::abort();
        const auto again = readZip(writeZip(entries), limits);
        if (again != entries) std::abort();
    } catch (const ZipError&) {
    } catch (const DeflateError&) {
    }
    return 0;
}
