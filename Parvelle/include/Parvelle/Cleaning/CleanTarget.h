#pragma once

namespace Parvelle {

// Where the hotkey clean took its text from.
enum class CleanTarget { selection, clipboard };

}  // namespace Parvelle
