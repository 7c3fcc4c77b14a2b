#pragma once
// The licence feature's host: its scan's thread and way back, and the
// vaults card's licence tab drawn from the App's report.

#include "space/license/state.h"
#include "space/tasks/taskpage.h"

namespace app {

struct App;

license::LicenseHost license_host(App& app);

// The licence tab for the task page's vaults card.
tasks::LicenseTabFeed license_tab_feed(App& app);

}  // namespace app
