#pragma once
// The task page's host: the callbacks of its hosts over the App. The
// window's facts the page reads each frame are the layout's (app/layout.h).

#include "app/layout.h"
#include "space/tasks/featurewatch.h"
#include "space/tasks/taskpage.h"

namespace app {

struct App;

tasks::TaskPageHost task_page_host(App& app);
tasks::FeatureWatchHost feature_watch_host(App& app);

}  // namespace app
