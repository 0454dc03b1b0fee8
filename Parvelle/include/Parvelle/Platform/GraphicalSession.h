#pragma once
// Whether the Qt platform the app is about to start on has a display to show
// it on. Asked before the QApplication exists, because without a display Qt
// aborts with a message about plugins that tells the user nothing useful.

namespace Parvelle::GraphicalSession {

// True when the chosen platform (the -platform argument, else QT_QPA_PLATFORM,
// else X11) can start: an X display answers for X11, WAYLAND_DISPLAY is set for
// Wayland, and platforms without a screen (offscreen, minimal) always can.
bool available(int argc, char** argv);

}  // namespace Parvelle::GraphicalSession
