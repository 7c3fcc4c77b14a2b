/*
 * Starts, restarts and stops the store's services and keeps each entry in step with what runs for
 * it. start_service first puts the entry through stop_service, then takes one path by kind: a file
 * server, a managed Postgres, or a launched command, which gets a readiness probe unless it is a
 * compose Postgres. stop_service advances entry.run and a launch advances it again, so events of
 * an older run can be told apart. The quit gathers its handles around stop_all_services, because
 * stopping takes the process out of the entry.
 */
#include "space/services/run.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "core/path.h"
#include "core/projectfile.h"
#include "core/text.h"
#include "plat/paths.h"
#include "space/services/envport.h"
#include "space/services/launch.h"
#include "space/services/lines.h"
#include "space/services/pgactions.h"
#include "space/services/pgrun.h"
#include "space/services/probe.h"
#include "space/services/site.h"

namespace services {

namespace fs = std::filesystem;

namespace {

// The port and its rank are reset together: a rank left from the last run would stand for a port
// that is no longer known.
void clear_run_facts(ServiceEntry& entry) {
    entry.url.reset();
    entry.ready = false;
    entry.not_answering = false;
    entry.known_port.reset();
    entry.port_rank = 0;
}

std::expected<void, std::string> start_site(ServicesStore& store, ServiceEntry& entry, const std::string& folder) {
    std::error_code ec;
    // With the error code the check does not throw, and a path that cannot be read counts as
    // having no index.html. The entry is still untouched here.
    if (!fs::is_regular_file(core::path_from_utf8(folder) / "index.html", ec))
        return std::unexpected(folder + " has no index.html to show.");
    auto server = start_static_server(folder);
    if (!server) return std::unexpected("The preview could not start: " + server.error());
    const std::string address = static_server_address(*server);
    append_log_line(entry, kLevelOutput, "Serving " + folder + " at " + address);
    // The port is read before the next line moves the server into the entry.
    entry.known_port = server->port;
    entry.static_server = std::move(*server);
    entry.url = address;
    entry.ready = true;
    entry.state = RunState::Running;
    ++store.changes;
    return {};
}

}  // namespace

ServiceEntry* site_showing(ServicesStore& store, std::string_view address) {
    // stop_service resets both fields compared here, so a stopped site does not match by the
    // address it used to have.
    for (ServiceEntry& entry : store.entries)
        if (entry.static_server && entry.url == address) return &entry;
    return nullptr;
}

void end_all_services(ServicesStore& store, std::chrono::milliseconds limit) {
    // One deadline is shared by all the waits: with a limit of 3 s, a Postgres that takes 1 s
    // leaves about 2 s for everything after it.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<ServiceProcessHandle> processes;
    // Copied before the stop, because stop_service moves the process out of its entry and would
    // leave nothing here to wait on.
    for (const ServiceEntry& entry : store.entries)
        if (entry.state == RunState::Running && entry.process) processes.push_back(entry.process);
    stop_all_services(store);
    std::vector<std::shared_ptr<PostgresStopped>> postgres;
    // Read after the stop and without looking at the state, so a shutdown begun earlier and still
    // held by its entry is waited for too.
    for (const ServiceEntry& entry : store.entries)
        if (entry.postgres_stopping) postgres.push_back(entry.postgres_stopping);
    for (const auto& stopping : postgres) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() > 0) stopping->wait_for(left);
    }
    // A stopped tree ends within the keeper's grace; its process has no
    // event to wait on here, so it is looked at every few milliseconds.
    for (const ServiceProcessHandle& process : processes)
        while (!process->has_ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::expected<std::string, std::string> service_folder(std::string_view project, std::string_view dir) {
    const fs::path base = core::path_from_utf8(project);
    // An absolute dir would replace base in this join, so it is project_path below that keeps the
    // folder inside. Project /p with dir web gives /p/web.
    const fs::path folder = dir.empty() ? base : base / core::path_from_utf8(dir);
    auto real = core::project_path(project, core::path_to_utf8(folder));
    if (!real) {
        if (real.error().outside_project) return std::unexpected(std::string("That folder is outside the project"));
        return std::unexpected(core::path_to_utf8(folder) + " is not a folder.");
    }
    std::error_code ec;
    // A path that resolves inside the project can still be a plain file.
    if (!fs::is_directory(*real, ec)) return std::unexpected(core::path_to_utf8(folder) + " is not a folder.");
    return core::path_to_utf8(*real);
}

std::expected<void, std::string> start_service(ServicesStore& store, std::uint64_t id, std::string_view project,
                                               bool build, const ServiceNotifier& notifier) {
    const std::string compose = store.postgres.compose_service.empty()
                                    ? std::string()
                                    : "docker compose up " + store.postgres.compose_service;
    ServiceEntry* found = store.find(id);
    if (!found) return std::unexpected(std::string("that process is gone"));
    ServiceEntry& entry = *found;
    // The old run ends before the folder and the command are checked, so a start refused further
    // down leaves the service Idle, not running as before.
    stop_service(entry);
    auto folder = service_folder(project, entry.record.dir);
    if (!folder) return std::unexpected(folder.error());
    if (entry.record.site) return start_site(store, entry, *folder);

    std::optional<plat::PipedLaunch> launch;
    if (entry.record.postgres && entry.record.postgres->version.empty()) {
        if (compose.empty())
            return std::unexpected(std::string(
                "This is your own Postgres: tessaloo doesn't start or stop it. To run one here, add tessaloo's own "
                "with the Database item's +."));
        append_log_line(entry, kLevelNote, "$ " + compose);
        launch = service_command(compose, *folder, std::nullopt);
    } else if (entry.record.postgres) {
        return start_managed_postgres(store, entry, project, notifier);
    } else {
        const std::string& command = build ? entry.record.build : entry.record.cmd;
        if (core::is_blank(command, core::line_blanks))
            return std::unexpected(std::string(build ? "It has no build command. Set one with Edit command."
                                                     : "Write the command first."));
        append_log_line(entry, kLevelNote, "$ " + command);
        launch = service_command(command, *folder, project_database_env(store, project));
    }

    // Both the launch and the probe are given this number. A restart from run 4 becomes 5 in
    // stop_service and 6 here, so events still marked 4 are recognised as old.
    ++entry.run;
    auto process = launch_service(*launch, notifier, entry.id, entry.run);
    // On failure the entry stays Idle with no process, as stop_service left it.
    if (!process) return std::unexpected("It could not start: " + process.error());
    entry.process = std::move(*process);
    entry.state = RunState::Running;
    if (!entry.record.postgres) {
        ProbeWorld world = real_probe_world();
        // Weak: the probe must not keep the job (and so the tree) alive.
        world.listening = [process = std::weak_ptr<ServiceProcess>(entry.process)] {
            // Once the process is gone the probe is told of no listening ports, and below that any
            // port is held by another.
            const ServiceProcessHandle alive = process.lock();
            return alive ? alive->listening_ports() : std::vector<std::uint16_t>();
        };
        world.holder = [process = std::weak_ptr<ServiceProcess>(entry.process)](std::uint16_t port) {
            const ServiceProcessHandle alive = process.lock();
            return alive ? alive->port_holder(port) : plat::PortHolder::another;
        };
        entry.probe = start_readiness_probe(notifier, entry.id, entry.run, std::move(world));
        // A port set for it beforehand is the first guess, until its output
        // or its sockets say better.
        if (const auto port = configured_port(plat::env("PORT"), *folder, project)) {
            entry.known_port = *port;
            entry.port_rank = kPortConfigured;
            // The probe thread is already running, so the port reaches it through the shared
            // atomic; until then it reads 0, no port known.
            entry.probe->port.store(*port);
        }
    }
    ++store.changes;
    return {};
}

void stop_service(ServiceEntry& entry) {
    // The local handle keeps the process alive until this function returns, while the entry
    // already shows none.
    ServiceProcessHandle process = std::move(entry.process);
    entry.process.reset();
    // A managed Postgres is shut down cleanly first, on a thread of its own.
    if (!stop_managed_postgres(entry) && process) process->stop();
    if (entry.static_server) {
        stop_static_server(*entry.static_server);
        entry.static_server.reset();
    }
    clear_run_facts(entry);
    if (entry.probe) {
        // The flag is set before the entry drops its share of the slot, as afterwards it could no
        // longer reach the probe.
        entry.probe->stop.store(true);
        entry.probe.reset();
    }
    ++entry.run;
    entry.state = RunState::Idle;
}

}  // namespace services
