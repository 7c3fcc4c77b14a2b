#pragma once
// The open project's services store: one entry per service (its record, its
// run state and its log), the cache servers it runs and the App Manager
// items added to it, as .tessaloo/processes.json keeps them. It lives on the
// UI thread; the threads that watch a run report through ServiceEvents that
// apply_service_event takes.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/pg/detect.h"
#include "space/services/process.h"
#include "space/services/records.h"
#include "space/services/service.h"
#include "space/services/site.h"
#include "ui/widgets/logbuf.h"

namespace services {

// How long a Postgres start waits for the previous server's stop before it
// gives up without starting. The stop is bounded by itself: pg_ctl gives up
// after its 20 s (a hung one is ended after a minute), then the job ends the
// tree.
inline constexpr std::chrono::seconds kPostgresStopWait{90};

enum class RunState : std::uint8_t { Idle, Running, Exited };

// A service's log keeps at most this many lines and bytes; older lines go.
inline constexpr std::int32_t kLogMaxLines = 5000;
inline constexpr std::size_t kLogMaxBytes = 1'048'576;

// A managed Postgres that this program started: what a clean stop needs.
struct PostgresRunFolders {
    std::string program_folder;
    std::string cluster_folder;
};

struct ServiceEntry {
    std::uint64_t id = 0;
    ServiceRecord record;
    RunState state = RunState::Idle;
    std::int32_t exit_code = -1;  // in Exited; -1 when it could not be read
    std::uint64_t run = 0;        // raised at every start and stop
    // The process tree in its job, shared with the output reader that waits
    // for it; none while nothing runs.
    ServiceProcessHandle process;
    quorl::LogBuffer log{kLogMaxLines, kLogMaxBytes};
    double log_time = 0;  // seconds since local midnight of the newest line
    std::optional<std::string> url;
    std::optional<std::uint16_t> known_port;
    std::uint8_t port_rank = 0;
    bool ready = false;
    bool not_answering = false;
    ProbeHandle probe;
    std::optional<StaticServer> static_server;
    // A managed Postgres: what its start thread launched, and the clean stop
    // of the server before it that a new start waits for.
    std::shared_ptr<struct PostgresLaunch> postgres_launch;
    std::shared_ptr<struct PostgresStopped> postgres_stopping;
    // The command came from processes.json (a cloned project may ship one):
    // it runs only after the user said yes to it once.
    bool from_file = false;
    // Why the last start failed, shown on the row until the next start.
    std::string start_problem;
};

// What the store knows of the project's own database, from the Postgres code.
// The activity of a Postgres row whose job was asked to stop.
inline constexpr std::string_view kCancellingActivity = "Cancelling";

struct ProjectPostgres {
    bool names_database = false;   // a connection to the user's own Postgres is known
    std::string compose_service;   // the compose file's Postgres service; empty: none
    // What a Postgres row's job is doing ("Starting", "Setting up", …), by row id.
    std::map<std::uint64_t, std::string> activities;
    std::optional<pg::YoursInfo> yours = std::nullopt;  // the last detection, for the row's label
};

// Which of the store's rows a list draws: a Postgres's rows stand under the
// App Manager's Database, the others under its App.
enum class RowsOf : std::uint8_t { All, Postgres, Others };

struct ServicesStore {
    std::vector<ServiceEntry> entries;
    std::vector<CacheEntry> caches;
    std::vector<ItemKind> items;
    std::uint64_t next_id = 0;  // the last id handed out
    std::uint64_t changes = 0;
    std::optional<std::string> postgres_root_override;
    // How long a Postgres start waits for the stop of the one before.
    std::chrono::seconds postgres_stop_wait{kPostgresStopWait};
    ProjectPostgres postgres;
    // The file was there and could not be read: it is never written over.
    bool saving_off = false;
    // What the load has to tell the user, once.
    std::optional<std::string> load_problem;

    ServiceEntry* find(std::uint64_t id);
};

// What runs in a project according to its files (no processes.json).
using DetectServices = std::function<std::vector<ServiceRecord>(std::string_view project)>;

// The largest processes.json read; a bigger one counts as unreadable.
inline constexpr std::size_t kMaxProcessesFileBytes = 1024 * 1024;
// How many processes.broken-N.json names are tried before giving up.
inline constexpr int kMaxBrokenCopies = 1000;

// Reads the project's processes.json; without one (or when it is not JSON)
// the services are those `detect` finds. A file that is not JSON is moved
// aside to the next free processes.broken-N.json; one that cannot be read is
// left alone and saving is turned off. Never fails; what went wrong is in
// load_problem.
ServicesStore load_services_store(std::string_view project, const DetectServices& detect);
// Writes the services' records, the caches and the items; the error says why not.
std::expected<void, std::string> save_services_store(const ServicesStore& store, std::string_view project);

ServiceEntry& add_service(ServicesStore& store, ServiceRecord record);
void stop_service_by_id(ServicesStore& store, std::uint64_t id);
// Stops everything the store runs, as the project closes: a run's readers
// keep its process until it ends, so dropping the store alone would not.
void stop_all_services(ServicesStore& store);
// False when no entry has the id; an event of another run changes nothing.
bool apply_service_event(ServicesStore& store, std::uint64_t id, std::uint64_t run, const ServiceEventKind& event);

// "The browser did not start: {words}", in a row's log and its toast.
std::string browser_failed_text(std::string_view words);
void append_log_line(ServiceEntry& entry, std::uint8_t level, std::string_view text);
// A Postgres row is the program's own once installed (it has a version); a
// row without a version stands for the user's own Postgres when it names no
// database of the program's, and is an install's row (open in the Install
// dialog, or being set up) when it does.
bool is_own_postgres(const ServiceEntry& entry);
bool stands_for_users_postgres(const ServiceEntry& entry);
bool is_install_row(const ServiceEntry& entry);
// Lists the user's own Postgres as "Your Postgres" once, when the project
// names a database of its own.
inline constexpr std::string_view kYoursRowName = "Your Postgres";
bool add_own_postgres_row(ServicesStore& store);
// Where the program keeps its own Postgres installs and data.
std::string postgres_root(const ServicesStore& store);

}  // namespace services
