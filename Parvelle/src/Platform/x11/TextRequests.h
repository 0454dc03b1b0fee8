#pragma once
// Which X client is asking for the clipboard while Qt answers it. Qt answers
// another application's request for the clipboard (a SelectionRequest) by
// reading the clipboard data the app wrote; watching Qt's own connection
// tells, during that read, who asked: so a paste into the application in
// front can be told from a clipboard manager that fetches every new copy.

#include <cstdint>
#include <optional>

namespace Parvelle::X11::TextRequests {

// Starts watching the requests Qt answers; once per process, and nothing
// unless the app runs on X11.
void watch();
// The window that asked for the data Qt is answering right now; none outside
// of an answer (the app reading its own clipboard, for instance).
std::optional<std::uint32_t> currentRequestor();
// The X client a window belongs to (every resource of a client shares its base).
std::uint32_t clientOf(std::uint32_t window);
// The client whose window takes the keyboard's keys: the one with the input
// focus, else that of the active window (_NET_ACTIVE_WINDOW) while the focus
// follows the pointer or sits on the root; none without either.
std::optional<std::uint32_t> focusedClient();

}  // namespace Parvelle::X11::TextRequests
