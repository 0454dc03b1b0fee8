/*
 * Decides, before the GUI starts, whether the Qt platform plugin that will be chosen has a display
 * to talk to. The platform comes from the command line, or else from QT_QPA_PLATFORM. Only its
 * first name counts, and that name is tested against an X connection or a Wayland display
 * variable.
 */
#include "Parvelle/Platform/GraphicalSession.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "X11Connection.h"

namespace Parvelle::GraphicalSession {

namespace {

std::string_view chosenPlatform(int argc, char** argv) {
    // i + 1 < argc ensures the flag has a value after it. A command-line choice takes precedence
    // over the environment.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return argv[i + 1];
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    return variable ? variable : "";
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool available(int argc, char** argv) {
    std::string_view platform = chosenPlatform(argc, argv);
    // "wayland;xcb" lists fallbacks in order and "xcb:option" carries options:
    // the first platform's name decides.
    platform = platform.substr(0, platform.find(';'));
    // For example "xcb:foo" and "wayland;xcb" reduce to "xcb" and "wayland".
    platform = platform.substr(0, platform.find(':'));
    // No choice at all is treated like xcb, so it succeeds only if the shared X connection opens.
    if (platform.empty() || platform.starts_with("xcb")) return X11::Connection::shared() != nullptr;
    if (platform.starts_with("wayland")) return isSet("WAYLAND_DISPLAY");
    // Any other platform name is assumed to work.
    return true;
}

}  // namespace Parvelle::GraphicalSession
