#pragma once
// What the end-to-end tests ask of the running app through its environment
// (nothing happens unless the variables are set):
//   PARVELLE_TEST_PHYSICAL_MEMORY  the memory in bytes the voice feature assumes
//   PARVELLE_TEST_VOICE_FILE       a file rewritten with the voice state and the
//                                  screen rectangles of the popover's voice controls
//   PARVELLE_TEST_ONBOARDING_FILE  a file rewritten with whether the welcome window
//                                  is open, its page, the screen rectangles of the
//                                  controls a user clicks, the try-out's verdict
//                                  and the tray badge
//   PARVELLE_TEST_SETTINGS_FILE    a file rewritten with the current shortcut and the
//                                  screen rectangles of the controls that open and
//                                  change the settings (the popover's gear, the tabs,
//                                  a Cleaning switch, the shortcut recorder, the Apps
//                                  tab's field and Add button) and where the Apps tab
//                                  is scrolled to
//   PARVELLE_TEST_WINDOWS_FILE     a file rewritten with the screen rectangles of the
//                                  popover's controls that open the app's windows
//                                  (the gear, the files row, the voice row, the
//                                  finish-setup row)
//   PARVELLE_TEST_POPOVER_FILE     a file rewritten with the screen rectangles of the
//                                  popover's paste box and Quit button

#include "Parvelle/App/ParvelleApp.h"

namespace Parvelle::TestHooks {

void adjustPlatform(ParvelleApp::Platform& platform);
void reportVoice(ParvelleApp& app);
void reportOnboarding(ParvelleApp& app);
void reportSettings(ParvelleApp& app);
void reportWindows(ParvelleApp& app);
void reportPopover(ParvelleApp& app);

}  // namespace Parvelle::TestHooks
