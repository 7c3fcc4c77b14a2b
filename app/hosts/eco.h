#pragma once
// Eco Mode's host: its toasts, the clipboard, the reader thread and its way
// back through the wake queue, the project brief and the clock.

#include "space/eco/work.h"

namespace app {

struct App;

eco::EcoHost eco_host(App& app);

}  // namespace app
