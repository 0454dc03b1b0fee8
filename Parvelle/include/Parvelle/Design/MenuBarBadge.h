/*
 * Turns the setup-unfinished flag into one of the two badge values, gives each value a raw string
 * name through RawEnumTable, and turns a badge into the tray mark's accessible description.
 */
#pragma once
// The badge on the tray mark: none, or setup not finished.

#include <QString>

#include "Parvelle/Support/RawEnum.h"

namespace Parvelle {

enum class MenuBarBadge { none, setupUnfinished };

template <> struct RawEnumTable<MenuBarBadge> {
    static constexpr std::array<std::pair<MenuBarBadge, std::string_view>, 2> cases{{
        {MenuBarBadge::none, "none"}, {MenuBarBadge::setupUnfinished, "setupUnfinished"},
    }};
};

inline MenuBarBadge menuBarBadgeOf(bool isSetupUnfinished) {
    return isSetupUnfinished ? MenuBarBadge::setupUnfinished : MenuBarBadge::none;
}

// Only setupUnfinished adds the suffix; none reads as the bare app name.
inline QString accessibilityDescription(MenuBarBadge badge) {
    return badge == MenuBarBadge::setupUnfinished ? QStringLiteral("Parvelle, setup not finished")
                                                  : QStringLiteral("Parvelle");
}

}  // namespace Parvelle
