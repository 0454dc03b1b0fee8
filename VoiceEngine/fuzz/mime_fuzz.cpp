/*
 * Feeds each libFuzzer input, unchanged, to the mailbox and MIME parsing target.
 */
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return VoiceFuzz::mime(data, size);
}
