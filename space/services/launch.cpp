/*
 * Turns a command text into a piped launch and runs it with two detached reader threads, one for
 * each output pipe. service_command only fills in the launch; launch_service starts it, gives both
 * readers one shared family and returns the process that the family also holds.
 */
#include "space/services/launch.h"

#include <utility>

#include "plat/detached.h"
#include "plat/host.h"
#include "plat/search_path.h"
#include "space/services/python.h"

namespace services {

namespace {

struct Started {
    ReaderFamilyHandle family;
    plat::Stream output;
    plat::Stream error;
};

// Starts the process and makes the family its two readers will share.
std::expected<Started, std::string> start(const plat::PipedLaunch& launch) {
    // The caller's launch stays untouched: these flags are forced on a copy, whatever
    // service_command or another caller set.
    plat::PipedLaunch hidden = launch;
    hidden.null_input = true;
    hidden.null_streams = false;
    hidden.hold_tree = true;
    auto child = plat::start_piped(hidden);
    if (!child) return std::unexpected(child.error().message);
    auto family = std::make_shared<ReaderFamily>();
    // Must equal the number of reader threads launch_service starts with this family.
    family->reading = 2;
    family->process = std::make_shared<ServiceProcess>(std::move(child->process), std::move(child->job));
    return Started{std::move(family), std::move(child->output), std::move(child->error)};
}

}  // namespace

plat::PipedLaunch service_command(std::string_view command, std::string_view folder,
                                  const std::optional<DatabaseEnvironment>& database) {
    plat::PipedLaunch launch;
    launch.program = plat::command_processor();
    const std::string path = plat::refreshed_path();
    launch.command_line = with_python_here(command, path);
    launch.folder = std::string(folder);
    launch.null_input = true;
    launch.env = {{"FORCE_COLOR", "0"}, {"NO_COLOR", "1"}};
    if (database) {
        // with_python_here was given the path without this folder; only the started process sees
        // the folder.
        launch.env.emplace_back("PATH", database->bin_folder + plat::command_rules().path_list_separator + path);
        launch.env.emplace_back("DATABASE_URL", database->url);
    } else {
        launch.env.emplace_back("PATH", path);
    }
    return launch;
}

std::expected<ServiceProcessHandle, std::string> launch_service(const plat::PipedLaunch& launch,
                                                                ServiceNotifier notifier, std::uint64_t id,
                                                                std::uint64_t run) {
    auto started = start(launch);
    if (!started) return std::unexpected(started.error());
    // Taken out now, because the family is moved into the second thread below.
    ServiceProcessHandle process = started->family->process;
    // The first reader gets copies of the notifier and the family; only the last one may take them
    // by move, as nothing uses them after it.
    plat::start_detached(service_reader_thread, std::move(started->output), notifier, id, run, started->family);
    plat::start_detached(service_reader_thread, std::move(started->error), std::move(notifier), id, run,
                         std::move(started->family));
    return process;
}

}  // namespace services
