#pragma once
// The fixed texts of the popover's own views that the shared copy does not
// hold (chip words, the row position, the notice, the footer).

#include <cstdint>

#include <QString>

#include "Parvelle/Cleaning/CleanModel.h"

namespace Parvelle::PopoverCopy {

inline const QString title = QStringLiteral("Parvelle");

// The action chip of a findings row.
QString actionChip(CleanAction action);
// "line 3, col 14".
QString position(std::int64_t line, std::int64_t col);
// "1 more character is not listed here, ..." for the findings beyond the cap.
QString truncationNote(std::int64_t hidden);

namespace Notice {
inline const QString title = QStringLiteral("Running in clipboard-only mode");
inline const QString body = QStringLiteral(
    "Without Accessibility permission the hotkey cleans whatever is on your clipboard instead of the text you "
    "have selected. Everything else works normally.");
inline const QString dismiss = QStringLiteral("Got it");
// Inside a Wayland session (XWayland): trusted, but for X11 apps only.
inline const QString x11OnlyTitle = QStringLiteral("The hotkey reaches X11 apps only");
inline const QString x11OnlyBody = QStringLiteral(
    "This is a Wayland session, so the hotkey and its key presses reach only apps that run under X11. For text in "
    "other apps, paste it into the box below. Everything else works normally.");
}  // namespace Notice

namespace Footer {
inline const QString undo = QStringLiteral("Undo last clean");
inline const QString settings = QStringLiteral("Settings");
inline const QString quit = QStringLiteral("Quit Parvelle");
}  // namespace Footer

}  // namespace Parvelle::PopoverCopy

namespace Parvelle::PopoverCopy::Tiles {
// The tile labels for counts of what a clean would do.
inline const QString toRemove = QStringLiteral("to remove");
inline const QString toKeep = QStringLiteral("to keep");
}  // namespace Parvelle::PopoverCopy::Tiles
