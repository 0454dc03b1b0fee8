#pragma once
// Why a global shortcut could not be grabbed.

namespace Parvelle {

enum class GrabRefusal {
    noDisplay,      // no X display to grab on
    noKey,          // the keyboard has no key for it
    heldElsewhere,  // another client holds the same key and modifiers
    refused,        // the X server refused it for another reason
};

}  // namespace Parvelle
