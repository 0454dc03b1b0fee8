#pragma once
// A small self-contained cleaner driven by a fixed table of 44 characters.

#include "Parvelle/Cleaning/TextCleaning.h"

namespace Parvelle {

class StubCleaner final : public TextCleaning {
public:
    using TextCleaning::clean;
    std::vector<Finding> find(const std::string& text) const override;
    CleanResult clean(const std::string& text, const CleanOptions& options) const override;
};

}  // namespace Parvelle
