#pragma once
// The set-up job's host: its thread's reports as App events, its toasts,
// and what a finished set-up does to the open project.

#include "space/git/setupjob.h"

namespace app {

struct App;

git::SetupHost setup_host(App& app);

}  // namespace app
