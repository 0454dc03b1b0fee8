#pragma once
// The decoders of a text part's body as its bytes arrive: the transfer
// encoding undone (base64, quoted-printable or none), the charset decoded, and
// for HTML the line-ending tags made line feeds, the other tags removed and
// the character references read. Each gives, piece by piece, exactly the text
// that decoded(), text(), htmlText() and unescapeEntities() give for the
// whole body.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace VoiceEngine::VoiceMbox {

class TextChain {
public:
    virtual ~TextChain() = default;
    // Body bytes, in order.
    virtual void bytes(std::string_view piece) = 0;
    // Body bytes whose text is no longer wanted: they are still checked (a
    // base64 body for being base64, every body for decoding in its charset).
    virtual void passOver(std::string_view piece) = 0;
    // How a body ended: its text handed on, not base64 after all (its text
    // is then empty), or not decoding in its charset (it has no text).
    enum class End { text, notBase64, undecodable };
    // The body's end: the last of the text is handed on.
    virtual End finish() = 0;
};

class CharsetDecoder;

// `encoding` lower-cased and stripped; `charset` the decoder of the part's charset.
std::unique_ptr<TextChain> makeTextChain(std::string_view encoding, std::unique_ptr<CharsetDecoder> charset,
                                         bool html, std::function<void(std::string_view)> out);

}  // namespace VoiceEngine::VoiceMbox
