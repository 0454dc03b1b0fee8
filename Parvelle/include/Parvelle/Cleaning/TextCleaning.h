#pragma once
// The interface through which the application reaches a text cleaner.

#include <memory>
#include <string>
#include <vector>

#include "Parvelle/Cleaning/CleanModel.h"

namespace Parvelle {

class TextCleaning {
public:
    virtual ~TextCleaning() = default;
    // The findings of a text, changing nothing.
    virtual std::vector<Finding> find(const std::string& text) const = 0;
    virtual CleanResult clean(const std::string& text, const CleanOptions& options) const = 0;
    // clean with every switch off.
    CleanResult clean(const std::string& text) const { return clean(text, CleanOptions::none()); }
};

namespace TextCleanerFactory {
// The fixed-table cleaner, which needs no text engine.
std::shared_ptr<TextCleaning> preview();
}  // namespace TextCleanerFactory

}  // namespace Parvelle
