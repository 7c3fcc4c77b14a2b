#pragma once
// The dependency feature's requests: the check the user asks for, updates,
// rollbacks and the job's log, applied to its record with a narrow host.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "space/deps/check.h"
#include "space/deps/depsstate.h"
#include "space/deps/events.h"
#include "space/deps/jobs.h"
#include "space/deps/requests.h"

namespace deps {

struct DepsHost {
    std::string project;  // the open project's folder; empty when none is open
    const std::vector<Declared>* declared = nullptr;  // none while the manifests are read
    std::function<void(Event)> post;                  // an App event from any thread
    std::function<bool(std::function<void()>)> start_thread;
    std::function<std::uint64_t()> now_seconds;
    std::function<void(std::string)> open_link;
    CheckSources sources;
    JobHost jobs;
};

// The packages a check asks about, in the project's order.
std::vector<Package> check_packages(const std::vector<Declared>& declared);

// Starts a check of the declared packages on a thread of its own, unless
// one runs; false when none was started.
bool check_dependency_updates(DepsState& state, const DepsHost& host);

// The report page of a vulnerability, its identifier escaped for the path.
std::string vulnerability_link(std::string_view id);

void handle_request(DepsState& state, const Request& request, const DepsHost& host);

}  // namespace deps
