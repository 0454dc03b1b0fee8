#pragma once
// The text on the X11 clipboard (the CLIPBOARD selection) exactly as its owner
// sends it. Qt decodes the text target itself and replaces bytes that are not
// UTF-8 with U+FFFD before anyone can look at them; read here, such text stays
// as it is, so that it can be recognised as not text and left alone.

#include <QByteArray>
#include <QStringList>
#include <chrono>
#include <optional>

namespace Parvelle::ClipboardText {

// The target to read the text from, of those the owner offers: UTF8_STRING,
// else text/plain;charset=utf-8, else text/plain (sent as UTF-8 by the
// programs that offer it), else STRING (ISO Latin-1); none without any.
std::optional<QString> textTarget(const QStringList& targets);
// The bytes of `target` as UTF-8: STRING is converted from Latin-1, the
// others are kept exactly as sent.
QByteArray asUtf8(const QString& target, QByteArray bytes);

struct Read {
    enum class Outcome {
        bytes,          // the owner sent these bytes, as UTF-8 text
        noUtf8Target,   // no X display, no owner, or no text target offered
        failed,         // the owner refused or did not answer in time
    };
    Outcome outcome = Outcome::noUtf8Target;
    QByteArray bytes;
};

// Asks the clipboard's owner for its text and waits for the answer, also when
// it comes in pieces (INCR); `timeout` bounds each step. Never call it on the
// thread that answers for this process while it owns the clipboard.
Read readUtf8(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

}  // namespace Parvelle::ClipboardText
