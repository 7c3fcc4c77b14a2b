#pragma once
// Everything the window keeps of services: the open project's services and
// their runs, the App Manager card, the service rows' dialogs, the resource
// monitor, and a bench request or checks run waiting for a service to answer.

#include <cstdint>
#include <optional>
#include <utility>

#include "space/services/manager.h"
#include "space/services/monitor.h"
#include "space/services/results.h"
#include "space/services/servicerows.h"
#include "space/services/work.h"

namespace services {

struct ServicesState {
    ServicesWork work;   // the open project's services as processes.json keeps them
    AppManagerCard card;  // the App Manager's open kinds, menu highlight and cache server dialog
    ServiceRowsState rows;  // the service rows' rename, edit dialog and log window
    ResourceMonitor resources;  // what tessaloo and everything it started take of the machine
    std::optional<std::pair<std::uint64_t, BenchWait>> bench_waiting;  // the service id waited on
};

}  // namespace services
