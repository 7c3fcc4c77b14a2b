#pragma once
// The project services' host: the open project's folder, the settings
// folder that keeps the yes to a command of processes.json, the threads'
// way back through the wake queue, and the detection of what runs.

#include <string>
#include <vector>

#include "space/services/work.h"

namespace app {

struct App;

services::ServicesHost services_host(App& app);
// Applies a request of the services' rows or the App Manager; does nothing
// while no project is open.
void apply_service_action(App& app, const services::ServiceAction& action);
// Writes processes.json when a row's record changed, keeping the commands
// the user typed as approved (the file then never asks about them); a
// failed write says so.
void save_services(App& app, const std::vector<std::string>& typed_commands);
// A running service's report, once it is known to be of the open project.
void apply_service_report(App& app, const services::ServiceEvent& event);

}  // namespace app
