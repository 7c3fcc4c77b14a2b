#pragma once
// The API bench's host: the open project, its services as the bench reads
// them, the scanned routes, starting a service as its row's Start does, the
// run thread's way back through the wake queue, and opening a source file.

#include "space/checks/benchrun.h"

namespace app {

struct App;

checks::BenchHost checks_host(App& app);

// The open project's services, as the bench reads them.
std::vector<checks::ServiceView> bench_services(const App& app);

}  // namespace app
