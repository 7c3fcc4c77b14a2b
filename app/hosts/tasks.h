#pragma once
// The task page's host and the task lifecycle's: the callbacks of their
// hosts over the App. The
// window's facts the page reads each frame are the layout's (app/layout.h).

#include "app/layout.h"
#include "space/tasks/taskpage.h"
#include "space/tasks/work.h"

namespace app {

struct App;
struct Project;

tasks::TaskPageHost task_page_host(App& app);
// The lifecycle's host: notices as the project's toasts, the activity log,
// job threads, the App event channel, the clock, Git's reads and a repaint.
tasks::WorkHost work_host(App& app, Project& project);

}  // namespace app
