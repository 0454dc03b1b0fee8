#pragma once
// Synthesised Copy and Paste keystrokes, used when the selection cannot be
// read or replaced directly.

#include <QString>
#include <cstdint>
#include <optional>

#include "Parvelle/Platform/Pasteboard.h"

namespace Parvelle {

class KeySynthesizing {
public:
    virtual ~KeySynthesizing() = default;
    // Sends Copy, then waits until the pasteboard's change count differs from
    // previousChangeCount or the timeout (seconds) passes; returns the plain
    // text after a change, none after the timeout.
    virtual std::optional<QString> copySelection(Pasteboard& pasteboard, std::int64_t previousChangeCount,
                                                 double timeout) = 0;
    virtual void paste() = 0;
};

namespace KeyEventSynthesizer {
// Runs the main event loop in 20 ms slices until the change count moves or the
// timeout passes. With a timeout of 0 it returns at once without running it.
bool waitForChange(const Pasteboard& pasteboard, std::int64_t previousChangeCount, double timeout);
// Ctrl+C / Ctrl+V through XTest; false when no keystroke could be sent.
bool postCopy();
bool postPaste();
}  // namespace KeyEventSynthesizer

class SystemKeySynthesizer : public KeySynthesizing {
public:
    std::optional<QString> copySelection(Pasteboard& pasteboard, std::int64_t previousChangeCount,
                                         double timeout) override;
    void paste() override;
};

}  // namespace Parvelle
