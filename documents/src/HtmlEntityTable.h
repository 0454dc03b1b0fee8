#pragma once
// The generated named character reference table (see tools/gen_html_entities.py).

namespace ParvelleDocuments::detail {
extern const char* const htmlEntityEntries;
extern const char* const htmlEntityLegacyNames;
}  // namespace ParvelleDocuments::detail
