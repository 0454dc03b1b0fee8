#pragma once
// The plain text on the clipboard, read before anything else of it: a copy
// that is a picture, or that its program is slow to give, costs one short
// question and no more. Only the type list and the text are asked for (about
// half a second for both); a clipboard marked concealed or transient is not
// read at all, and an answer that did not come in time reads as no text.

#include <QByteArray>
#include <QCoroTask>
#include <chrono>
#include <cstdint>

#include "Parvelle/Platform/Pasteboard.h"

namespace Parvelle {

struct PasteboardText {
    enum class Found {
        text,       // `utf8` holds the text: valid UTF-8, not empty
        noText,     // no plain text, an empty one, bytes that are not UTF-8, or no answer in time
        offLimits,  // marked concealed or transient; nothing was read
    };
    Found found = Found::noText;
    QByteArray utf8;
    // The clipboard's change count before the read: a write that depends on
    // this text is made only while the count still has this value.
    std::int64_t changeCount = 0;

    static constexpr std::chrono::milliseconds bound{500};

    static QCoro::Task<PasteboardText> fetch(const Pasteboard& pasteboard);
    // The same, waited for (the event loop runs meanwhile).
    static PasteboardText read(const Pasteboard& pasteboard);

    bool operator==(const PasteboardText&) const = default;
};

}  // namespace Parvelle
