#pragma once
// A keyboard with nothing selected anywhere: copying finds no selection and
// pasting does nothing.

#include <optional>

#include "Parvelle/Platform/KeySynthesizing.h"

namespace Parvelle {

struct NoKeySynthesizer : KeySynthesizing {
    std::optional<QString> copySelection(Pasteboard&, std::int64_t, double) override { return std::nullopt; }
    void paste() override {}
};

}  // namespace Parvelle
