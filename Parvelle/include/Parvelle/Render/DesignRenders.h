#pragma once
// Render: the design renders. `parvelle --render-designs DIR` draws every
// screen of the app in light and in dark, offscreen, from throw-away models
// with fixed sample content, into PNG files in DIR, says so in one closing
// line on standard error and exits with status 0. No tray, no hotkey, and
// neither the user's settings nor the clipboard are touched.
//
// The way in, the frame of a run and the PNG writer.

#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "Parvelle/Design/Palette.h"

class QWidget;

namespace Parvelle::DesignRenders {

inline const QString switchArgument = QStringLiteral("--render-designs");

// The prefixes of the lines a run writes on standard error; the render's name
// (or, for the closing line, the folder's path) follows each directly.
namespace Lines {
inline const QString failedEmpty = QStringLiteral("[design-renders] FAILED (empty) ");
inline const QString failedBitmap = QStringLiteral("[design-renders] FAILED (bitmap) ");
inline const QString failedPng = QStringLiteral("[design-renders] FAILED (png) ");
inline const QString wrotePngs = QStringLiteral("[design-renders] wrote PNGs to ");
}  // namespace Lines

// How long the event loop runs before each capture (timers, deferred work
// and the views' short transitions settle in it).
inline constexpr int settleMilliseconds = 350;

// The output folder asked for on the command line (the program's path
// first): the argument after the first one that is exactly
// "--render-designs", whatever it holds, made absolute against the working
// directory and cleaned of "." and ".." (no trailing slash). None when the
// switch is missing or last. Nothing is checked on disk.
std::optional<QString> requestedOutputDirectory(const QStringList& arguments);
// The same over the process's own arguments, before any QApplication exists.
std::optional<QString> requestedOutputDirectory(int argc, char** argv);

// The render mode of the process, entered before any QApplication exists:
// makes one on Qt's offscreen platform (whatever the environment asks for, at
// scale 1, without the desktop's platform theme or style), renders into the
// directory and ends the process at once with status 0, without the app's own
// shutdown.
[[noreturn]] void runAndExit(const char* program, const QString& directory);

// The whole run: makes the folder (with its parents; a failure is ignored),
// builds the scenarios, draws the catalogue in light and then in dark, and
// writes the closing line. Never fails; what fails is said on standard error.
void renderAll(const QString& directory);

// One view into the file `name`.png of the directory: the view, flagged as a
// design render and themed in the scheme, is laid out at its own width and at
// the given height (its own height for that width when none), shown offscreen
// as a clear, frameless window, given the settle time, captured and written
// with a plain write whose failure is dropped. A view of 1 pixel or less
// either way, no bitmap or no PNG data is said in its line on standard error
// and writes nothing. The window is closed before this returns.
void write(QWidget& view, const QString& directory, const QString& name, ColorScheme scheme,
           std::optional<double> height = std::nullopt);

// The date of the last update check the renders show: 2026-08-23 09:11:00 UTC.
const QDateTime& lastUpdateCheck();

// Writes one line (a line feed is added) on standard error in one write.
void writeLine(const QString& line);

}  // namespace Parvelle::DesignRenders
