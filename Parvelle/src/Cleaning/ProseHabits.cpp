/*
 * Formats a habit's measure for display and finds the tallest bucket of sentence lengths.
 */
#include "Parvelle/Cleaning/ProseHabits.h"

#include <algorithm>

#include "common/Py.h"

namespace Parvelle {

std::string ProseHabit::value() const {
    // Rates are shown with one decimal; counts are shown as whole numbers.
    if (const auto* rate = std::get_if<PerThousandWords>(&measure)) return Common::pyFormatFixed(rate->value, 1);
    return std::to_string(std::get<InThisText>(measure).value);
}

std::int64_t SentenceRhythm::peak() const {
    std::int64_t peak = 1;
    // Starting at 1 keeps the peak at 1 or more, even when every bucket is empty.
    for (const Bucket& b : buckets) peak = std::max(peak, b.count);
    return peak;
}

}  // namespace Parvelle
