/*
 * Checks UTF-8 strictly and reads the server's JSON objects, tolerating bad UTF-8 by parsing again
 * after a round trip through code points.
 */
#include "WireJson.h"

#include "common/Unicode.h"

namespace VoiceRuntime::Wire {

// Rejects lead bytes 0x80–0xC1 and 0xF5 and above, and narrows the second byte's range for some
// leads: after 0xE0 it must be 0xA0–0xBF. A sequence cut off by the end, such as E2 82, fails the
// length check before anything past the end is read.
bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) {
                low = 0xA0;  // no overlong forms
            } else if (lead == 0xED) {
                high = 0x9F;  // no surrogates
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F;  // nothing above U+10FFFF
            }
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high) {
            return false;
        }
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) {
                return false;
            }
        }
        p += length;
    }
    return true;
}

std::string utf8OrEmpty(std::string_view bytes) {
    return isValidUtf8(bytes) ? std::string(bytes) : std::string();
}

std::optional<nlohmann::json> parseObject(std::string_view text) {
    // With exceptions off, a parse error yields a discarded value. The second parse runs only when
    // bad UTF-8 may be the cause, and arrays or scalars still give nothing.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() && !isValidUtf8(text)) {
        parsed = nlohmann::json::parse(Common::fromCodePoints(Common::toCodePoints(text)), nullptr, false);
    }
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace VoiceRuntime::Wire
