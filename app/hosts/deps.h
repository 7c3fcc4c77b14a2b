#pragma once
// The dependency feature's host: the open project, its declared packages,
// the threads and the way back of the check and the jobs, their notices.

#include "space/deps/feature.h"

namespace app {

struct App;

deps::DepsHost deps_host(App& app);

// The open project's declared packages in the dependency feature's words,
// kept in step with the App Manager's last read, and its last check and
// update history in place of another project's.
void refresh_declared_packages(App& app);

}  // namespace app
