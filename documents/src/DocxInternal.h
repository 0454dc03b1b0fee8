#pragma once

#include <string_view>
#include <vector>

#include "engine/Model.h"

namespace ParvelleDocuments {
// Sets each finding's line and column from its index in `text` (findings sorted by index).
void placeFindings(std::string_view text, std::vector<ParvelleEngine::Finding>& findings);
}  // namespace ParvelleDocuments
