#pragma once
// The Linux pack's host: its workers' reports reach the UI thread as App
// events through the App's wake-up.

#include "space/linux/packthreads.h"

namespace app {

struct App;

pack::PackHost pack_host(App& app);

}  // namespace app
