/*
 * Builds the short English labels of the popover: a chip word for each CleanAction, a
 * line-and-column position, and a note counting the characters left out of the list.
 */
#include "Parvelle/Copy/PopoverCopy.h"

#include "Parvelle/Design/TextLabel.h"

namespace Parvelle::PopoverCopy {

QString actionChip(CleanAction action) {
    switch (action) {
    case CleanAction::removed: return QStringLiteral("Removed");
    case CleanAction::replaced: return QStringLiteral("Replaced");
    case CleanAction::keptLoadBearing: return QStringLiteral("Kept");
    case CleanAction::foundNotTargeted: return QStringLiteral("Left alone");
    }
    return {};
}

QString position(std::int64_t line, std::int64_t col) {
    return QStringLiteral("line ") + decimal(line) + QStringLiteral(", col ") + decimal(col);
}

QString truncationNote(std::int64_t hidden) {
    // A count of exactly 1 takes the singular; 0 and every larger count take the plural.
    return decimal(hidden) + QStringLiteral(" more ") +
           (hidden == 1 ? QStringLiteral("character is") : QStringLiteral("characters are")) +
           QStringLiteral(" not listed here, to keep the popover responsive.");
}

}  // namespace Parvelle::PopoverCopy
