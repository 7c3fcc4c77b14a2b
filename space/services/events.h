#pragma once
// What the services' background work reports to the window: a service's
// run, the App Manager's package read, and a resource monitor sample.

#include <cstdint>
#include <variant>

#include "space/services/items.h"
#include "space/services/monitor.h"
#include "space/services/service.h"

namespace services {

// A sample of the resource monitor, read off the UI thread.
struct ResourcesSampled {
    MonitorClock::time_point asked;  // when it was read
    Snapshot snapshot;
    std::uint64_t machine_memory = 0;  // 0 when it was known already
};

using Event = std::variant<ServiceEvent, PackagesRead, ResourcesSampled>;

}  // namespace services
