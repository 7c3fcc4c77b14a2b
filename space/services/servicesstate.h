#pragma once
// Everything the window keeps of services: the open project's services and
// their runs, the App Manager card, the service rows' dialogs, the resource
// monitor and its sampling thread, and a bench request or checks run
// waiting for a service to answer.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "space/services/manager.h"
#include "space/services/monitor.h"
#include "space/services/results.h"
#include "space/services/sampler.h"
#include "space/services/servicerows.h"
#include "space/services/work.h"

namespace services {

struct ServicesState {
    ServicesWork work;   // the open project's services as processes.json keeps them
    AppManagerCard card;  // the App Manager's open kinds, menu highlight and cache server dialog
    ServiceRowsState rows;  // the service rows' rename, edit dialog and log window
    ResourceMonitor resources;  // what tessaloo and everything it started take of the machine
    // The thread that reads the monitor's samples (held apart, so that the
    // state moves with the window's).
    std::unique_ptr<SampleWorker> sampler = std::make_unique<SampleWorker>();
    std::optional<std::pair<std::uint64_t, BenchWait>> bench_waiting;  // the service id waited on
};

// Applies a request of the services' rows or the App Manager, showing its
// toasts; does nothing while no project is open (the host names none).
void apply_action(ServicesState& state, const ServiceAction& action, const ServicesHost& host);
// A running service's report, once it is known to be of the open project: a
// service that stopped says so, and fails the bench request waiting on it.
void apply_report(ServicesState& state, const ServiceEvent& event, const ServicesHost& host);
// A finished read of the project's dependencies, kept for the App Manager
// card when it was read for the open project.
void apply_packages_read(ServicesState& state, PackagesRead read, const ServicesHost& host);
// Changes whenever the App Manager card would draw its services, items,
// caches, question or packages otherwise.
std::uint64_t card_revision(const ServicesState& state);

}  // namespace services
