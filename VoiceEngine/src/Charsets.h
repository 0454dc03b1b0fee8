#pragma once
// The charset a MIME part names, decoding its bytes into UTF-8 text as they
// arrive. Every charset ICU's converters know is decoded; ISO 8859-1,
// Windows-1252, US-ASCII and UTF-8 are decoded here directly, and a label no
// converter knows is read as UTF-8. Bytes that the charset does not map make
// the part undecodable: its text is never made of replacement characters.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace VoiceEngine::VoiceMbox {

class CharsetDecoder {
public:
    virtual ~CharsetDecoder() = default;

    // The decoder of a part's charset parameter (absent, blank or unknown:
    // UTF-8); never null.
    static std::unique_ptr<CharsetDecoder> forLabel(const std::optional<std::string>& label);

    // Decodes the next bytes of the part, appending their text to `out`; a
    // character cut between two calls is kept whole. `last` ends the part:
    // bytes still waiting then are a cut character. False once any bytes have
    // not decoded; nothing more is decoded after that.
    bool decode(std::string_view bytes, bool last, std::string& out);
    bool failed() const { return failed_; }

protected:
    virtual bool run(std::string_view bytes, bool last, std::string& out) = 0;

private:
    bool failed_ = false;
};

}  // namespace VoiceEngine::VoiceMbox
