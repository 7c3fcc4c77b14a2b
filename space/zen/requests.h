#pragma once
// What the Zen windows (tray menu, notch, alert, pill) ask of the main
// window: the host applies each at once, where every other request is applied.

#include <variant>

#include "space/views/actions.h"

namespace zen {

// The main window whole again where it stood; the notch goes.
struct ShowWindow {};
// Zen mode's compact panel beside the notch; the notch stays.
struct ShowCompactPanel {};

using ZenRequest = std::variant<ShowWindow, ShowCompactPanel, views::act::QuitApp>;

}  // namespace zen
