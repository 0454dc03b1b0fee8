#pragma once
// The text on the X11 clipboard (the CLIPBOARD selection) exactly as its owner
// sends it. Qt decodes the text target itself and replaces bytes that are not
// UTF-8 with U+FFFD before anyone can look at them; read here, such text stays
// as it is, so that it can be recognised as not text and left alone.

#include <QByteArray>
#include <chrono>

namespace Parvelle::ClipboardText {

struct Read {
    enum class Outcome {
        bytes,          // the owner sent these bytes under a UTF-8 text target
        noUtf8Target,   // no X display, no owner, or no UTF-8 text target offered
        failed,         // the owner refused or did not answer in time
    };
    Outcome outcome = Outcome::noUtf8Target;
    QByteArray bytes;
};

// Asks the clipboard's owner for UTF8_STRING (else text/plain;charset=utf-8)
// on a connection of its own and waits for the answer, also when it comes in
// pieces (INCR); `timeout` bounds each wait. Never call it while this process
// owns the clipboard: the owner could not answer while the caller waits.
Read readUtf8(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

}  // namespace Parvelle::ClipboardText
