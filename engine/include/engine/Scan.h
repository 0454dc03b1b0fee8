#pragma once
// The scan: every finding of a text exactly as given, with its position, and
// the findings a clean with a given set of enabled flags reports.

#include <string_view>
#include <vector>

#include "engine/Model.h"

namespace ParvelleEngine {

// {Flag::default_}: what a clean with every switch off enables.
const FlagSet& defaultEnabledFlags();

// Every character of the code points that the classifier judges a finding,
// by ascending index. The same text always gives the same hits.
std::vector<ScanHit> scan(std::u32string_view cps);

// What a clean with these flags enabled does with the hit.
Action actionFor(const ScanHit& hit, const FlagSet& enabled);

// The hit as a finding: its name, the action for these flags, and its
// replacement (absent when empty) whatever the action.
Finding toFinding(const ScanHit& hit, const FlagSet& enabled);

// The findings of a UTF-8 text for a clean with every switch off. Ill-formed
// bytes count as U+FFFD. Nothing is changed and nothing is counted.
FindingList find(std::string_view text);

}  // namespace ParvelleEngine
