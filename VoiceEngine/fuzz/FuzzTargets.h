#pragma once
// Fuzz targets of the voice import's parsers of outside input. Each takes any
// bytes and must return without crashing, hanging or exhausting the stack.
// Built as libFuzzer executables with -DPARVELLE_FUZZ=ON (Clang), and run
// over a bounded generated corpus by the unit tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "VoiceEngine/MailAddress.h"
#include "VoiceEngine/MailboxFormat.h"
#include "VoiceEngine/MailboxReader.h"

namespace VoiceFuzz {

inline int mailAddress(const std::uint8_t* data, std::size_t size) {
    const std::string_view header(reinterpret_cast<const char*>(data), size);
    const std::string address = VoiceEngine::VoiceMailAddress::parseOne(header);
    // No text is invented: the result is at most the header with each byte
    // turned into U+FFFD (three bytes) and each character of a quoted local
    // part escaped (doubled), plus the quotes.
    if (address.size() > 6 * header.size() + 2) __builtin_trap();
    return 0;
}

inline int mime(const std::uint8_t* data, std::size_t size) {
    using namespace VoiceEngine;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& message : VoiceMbox::split(bytes)) {
        const VoiceMbox::Entity entity = VoiceMbox::parse(message);
        if (auto text = VoiceMbox::body(entity)) (void)VoiceImporter::cutQuotedAndSignature(*text);
        (void)VoiceMbox::decodedHeader(entity.header("Subject"));
        (void)VoiceMbox::timestamp(entity.header("Date"));
    }
    const VoiceMbox::Entity whole = VoiceMbox::parse(bytes);
    (void)VoiceMbox::body(whole);
    (void)VoiceMbox::unescapeEntities(bytes);
    (void)VoiceMbox::quotedPrintable(bytes);
    (void)VoiceMbox::decodedHeader(std::string(bytes));
    return 0;
}

}  // namespace VoiceFuzz
