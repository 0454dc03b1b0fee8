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
    // Body bytes whose text is no longer wanted (a base64 body is still checked).
    virtual void passOver(std::string_view piece) = 0;
    // The body's end: the last of the text is handed on. False when the body
    // was to be base64 and is not (its text is then empty).
    virtual bool finish() = 0;
};

// `encoding` lower-cased and stripped; `charset` as the part names it.
std::unique_ptr<TextChain> makeTextChain(std::string_view encoding, const std::optional<std::string>& charset,
                                         bool html, std::function<void(std::string_view)> out);

}  // namespace VoiceEngine::VoiceMbox
