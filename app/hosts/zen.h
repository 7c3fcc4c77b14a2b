#pragma once
// The host the App hands Zen: its terminals are the App's panes, its
// fonts, colours and main window the App's.

#include "space/zen/host.h"

namespace app {

struct App;

zen::ZenHost zen_host(App& app);

}  // namespace app
