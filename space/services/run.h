#pragma once
// Starting and stopping one service of the store: a site is served by the
// program's own file server, a managed Postgres runs from the program's own
// install, the user's own Postgres only through its compose service, and
// every other service runs its command hidden in a job of its own. Both
// run on the UI thread; the threads they start report through the notifier.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "space/services/notify.h"
#include "space/services/service.h"
#include "space/services/store.h"

namespace services {

// The ports a managed Postgres may move to past its own.
inline constexpr std::uint16_t kPostgresPortTries = 200;

// `build` runs the build command instead of the run command. Starting a
// running service restarts it. The error is the words to show.
std::expected<void, std::string> start_service(ServicesStore& store, std::uint64_t id, std::string_view project,
                                               bool build, const ServiceNotifier& notifier);
// Ends everything the entry runs and leaves it Idle; it never waits for a
// process (a managed Postgres is shut down cleanly on a thread of its own).
void stop_service(ServiceEntry& entry);

// The program's quit: stops every running service (as stop_service does)
// and waits, `limit` at most, until each one's process tree has ended and
// each managed Postgres has shut down, so that no port is still held when
// the program leaves.
void end_all_services(ServicesStore& store, std::chrono::milliseconds limit);

// The running site whose shown address is `address`; nothing for any other.
ServiceEntry* site_showing(ServicesStore& store, std::string_view address);

// The folder a service runs in: `dir` of the project, links and ".."
// resolved, which must lie inside the project.
std::expected<std::string, std::string> service_folder(std::string_view project, std::string_view dir);

}  // namespace services
