/*
 * Starts and stops a project's Postgres server, keeping the slow waits off the calling thread. A
 * start checks the files on disk, then hands a copied job to a detached thread, which waits for
 * the server before, picks a port and launches. That thread and the entry share a PostgresLaunch,
 * whose mutex guards the cancel flag, process, folders and port. A stop takes the process out of
 * it and leaves a PostgresStopped in the entry, which the next start waits on.
 */
#include "space/services/pgrun.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "plat/detached.h"
#include "plat/loopback.h"
#include "plat/paths.h"
#include "plat/piped.h"
#include "plat/threadname.h"
#include "space/pg/folders.h"
#include "space/services/launch.h"

namespace services {

namespace fs = std::filesystem;

namespace {

std::string program_path(std::string_view folder) {
    return core::path_to_utf8(core::path_from_utf8(folder) / plat::program_file_name("postgres"));
}

// Adding to a port near the top can pass 16 bits: 65540 becomes 65535 here, where a bare cast
// would wrap it to 4.
constexpr std::uint16_t capped(std::uint32_t port) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(port, 65535));
}

void send_line(const ServiceNotifier& notifier, std::uint64_t id, std::uint64_t run, std::uint8_t level,
               std::string text) {
    notify(notifier, id, run, OutputLine{std::move(text), level});
}

// Holds copies and shared pointers, not a reference to the entry or the store, so the start thread
// never reads state that its caller may change meanwhile.
struct StartJob {
    ServiceNotifier notifier;
    std::uint64_t id = 0;
    std::uint64_t run = 0;
    std::uint16_t wanted = 0;
    std::string version;
    PostgresRunFolders folders;
    std::shared_ptr<PostgresStopped> before;  // may be empty
    std::shared_ptr<PostgresLaunch> launch;
    std::chrono::seconds stop_wait{kPostgresStopWait};
};

// On the start thread: waits for the server before, takes a port, launches.
void run_start(const StartJob& job) {
    plat::name_this_thread("pg-start");
    // start_managed_postgres has already returned success by now, so a failure can only be told
    // through the notifier: the reason first, then the end of the run with exit code -1.
    auto give_up = [&](std::string text) {
        send_line(job.notifier, job.id, job.run, kLevelError, std::move(text));
        notify(job.notifier, job.id, job.run, OutputEnded{-1});
    };
    // A server started while the one before still runs on the same data
    // folder would only fail on its lock file.
    bool before_stopped = !job.before || job.before->wait_for(std::chrono::seconds(0));
    // The zero-second check above keeps this note out of the output when there is nothing to wait
    // for.
    if (!before_stopped) {
        send_line(job.notifier, job.id, job.run, kLevelNote, "Waiting for the Postgres before this one to stop");
        before_stopped = job.before->wait_for(job.stop_wait);
    }
    // Locked only after the long wait, so a stop during that wait is not held up. From here the
    // lock is kept through the launch: a stop either comes first and is seen as cancelled, or
    // comes later and finds the process.
    std::unique_lock lock(job.launch->mutex);
    // Tested before the timeout below, so a start that was cancelled while it waited ends without
    // an error.
    if (job.launch->cancelled) return;
    if (!before_stopped)
        return give_up("The Postgres before this one is still stopping, so this one was not started. Start it "
                       "again once it has stopped.");
    auto port = choose_postgres_port(job.wanted, loopback_port_free);
    if (!port) return give_up(port.error());
    if (*port != job.wanted)
        send_line(job.notifier, job.id, job.run, kLevelWarning,
                  "Port " + std::to_string(job.wanted) + " is taken by another app: Postgres uses " +
                      std::to_string(*port) + " now");
    // With 5432 wanted but taken and 5433 free, 5433 is stored here, and take_postgres_port later
    // copies it into the record.
    job.launch->port = *port;
    plat::PipedLaunch launch;
    launch.program = program_path(job.folders.program_folder);
    launch.args = {"-D", job.folders.cluster_folder, "-p", std::to_string(*port), "-h", "127.0.0.1"};
    send_line(job.notifier, job.id, job.run, kLevelNote,
              "$ postgres -p " + std::to_string(*port) + " -h 127.0.0.1 (Postgres " + job.version + ")");
    auto process = launch_service(launch, job.notifier, job.id, job.run);
    if (!process) return give_up("It could not start: " + process.error());
    // Folders and process are set together, and only after a successful launch.
    // stop_managed_postgres needs both to know that there is a server to shut down.
    job.launch->folders = job.folders;
    job.launch->process = std::move(*process);
}

}  // namespace

void PostgresStopped::finish() {
    {
        // Set under the mutex, so a waiter that has just read false cannot go to sleep after the
        // notification and miss it.
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
}

bool PostgresStopped::wait_for(std::chrono::seconds limit) {
    std::unique_lock lock(mutex);
    // Returns at once when the stop has already finished, and gives the value of done when the
    // limit passes.
    return changed.wait_for(lock, limit, [this] { return done; });
}

std::expected<std::uint16_t, std::string> choose_postgres_port(std::uint16_t wanted,
                                                               const std::function<bool(std::uint16_t)>& is_free) {
    const std::uint16_t last = capped(std::uint32_t{wanted} + kPostgresPortTries);
    // Both ends are tried. The counter is 32 bits wide because a 16-bit one would wrap to 0 after
    // 65535 and never end the loop. Port 0 is skipped, since binding it asks the system for any
    // port.
    for (std::uint32_t port = wanted; port <= last; ++port)
        if (port != 0 && is_free(static_cast<std::uint16_t>(port))) return static_cast<std::uint16_t>(port);
    return std::unexpected("No free port from " + std::to_string(wanted) + " to " + std::to_string(last) +
                           ": Postgres was not started");
}

bool loopback_port_free(std::uint16_t port) {
    // The listener is a temporary, destroyed before the return, so the check itself does not hold
    // on to the port.
    return plat::TcpListener::open(port).has_value();
}

std::expected<void, std::string> start_managed_postgres(ServicesStore& store, ServiceEntry& entry,
                                                        std::string_view project, const ServiceNotifier& notifier) {
    // The entry must have a Postgres record. Both file checks below come before the entry is
    // changed, so an error leaves it as it was.
    const PostgresSettings& settings = *entry.record.postgres;
    const std::string root = postgres_root(store);
    PostgresRunFolders folders;
    folders.program_folder = pg::postgres_bin_folder(root, settings.version);
    folders.cluster_folder = pg::postgres_cluster_folder(pg::postgres_data_folder(settings.slot, root, project));
    std::error_code ec;
    if (!fs::is_regular_file(core::path_from_utf8(program_path(folders.program_folder)), ec))
        return std::unexpected("Postgres " + settings.version +
                               " isn't in tessaloo's folder any more. Remove the row and install it again.");
    if (!fs::is_regular_file(core::path_from_utf8(folders.cluster_folder) / "PG_VERSION", ec))
        return std::unexpected(std::string(
            "This project's database is gone from tessaloo's folder. Remove the row and install it again."));

    // Raised before the job copies it, so the new thread's reports carry the new run number.
    ++entry.run;
    StartJob job{notifier,         entry.id, entry.run, settings.port, settings.version, folders,
                 entry.postgres_stopping, std::make_shared<PostgresLaunch>(), store.postgres_stop_wait};
    entry.postgres_launch = job.launch;
    plat::start_detached(run_start, std::move(job));
    entry.state = RunState::Running;
    ++store.changes;
    return {};
}

bool stop_managed_postgres(ServiceEntry& entry) {
    std::shared_ptr<PostgresLaunch> launch = std::move(entry.postgres_launch);
    entry.postgres_launch.reset();
    if (!launch) return false;
    std::unique_lock lock(launch->mutex);
    launch->cancelled = true;
    std::optional<PostgresRunFolders> folders = std::move(launch->folders);
    ServiceProcessHandle process = std::move(launch->process);
    lock.unlock();
    // No server was launched, so there is nothing to shut down. postgres_stopping keeps its old
    // value, and a later start still waits for an earlier server that may be ending.
    if (!folders || !process) return true;
    auto stopped = std::make_shared<PostgresStopped>();
    // Stored before the thread starts, so a start that follows at once already finds it to wait
    // on.
    entry.postgres_stopping = stopped;
    plat::start_detached([folders = std::move(*folders), process = std::move(process), stopped] {
        plat::name_this_thread("pg-stop");
        pg::stop_postgres_cleanly(folders.program_folder, folders.cluster_folder);
        // When pg_ctl gave up (a slow shutdown on a busy machine), the
        // server and its children are still ending after the kill: until
        // the keeper has seen the last of them go, the data folder is not
        // free for another server.
        process->stop();
        process->wait_ended();
        // Comes last, because it releases a start that is waiting for the data folder.
        stopped->finish();
    });
    return true;
}

void end_managed_postgres(ServiceEntry& entry) {
    std::shared_ptr<PostgresLaunch> launch = std::move(entry.postgres_launch);
    entry.postgres_launch.reset();
    if (!launch) return;
    std::lock_guard lock(launch->mutex);
    // Unlike a stop, this runs no clean shutdown and leaves no PostgresStopped behind.
    launch->cancelled = true;
    if (launch->process) launch->process->stop();
    launch->process.reset();
    launch->folders.reset();
}

void take_postgres_port(ServiceEntry& entry) {
    if (!entry.postgres_launch || !entry.record.postgres) return;
    std::lock_guard lock(entry.postgres_launch->mutex);
    // While the port is 0 the record keeps its own. A stop or an end takes the launch away, so
    // this has to run before them.
    if (entry.postgres_launch->port != 0) entry.record.postgres->port = entry.postgres_launch->port;
}

}  // namespace services
