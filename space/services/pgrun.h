#pragma once
// A Postgres that the program runs for a project from its own install. Its
// start waits, off the UI thread, for the clean stop of the one before, so
// that a restart never finds its own port taken and never runs two servers
// on one data folder.

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "space/services/run.h"
#include "space/services/store.h"

namespace services {

// Set once a server's stop has finished: every process of the old server has
// ended, so its data folder and its port are free for the next one.
struct PostgresStopped {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    void finish();
    // Whether the stop finished within `limit`.
    bool wait_for(std::chrono::seconds limit);
};

// What a start thread hands the entry: the job of the server it launched,
// the folders of its clean stop and the port it took. A stop that comes
// first cancels the start.
struct PostgresLaunch {
    std::mutex mutex;
    bool cancelled = false;
    ServiceProcessHandle process;
    std::optional<PostgresRunFolders> folders;
    std::uint16_t port = 0;  // 0 until the start thread chose one
};

// The first port from `wanted` up to `wanted` + kPostgresPortTries (capped at
// 65535) that `is_free` finds free; the error names the range.
std::expected<std::uint16_t, std::string> choose_postgres_port(std::uint16_t wanted,
                                                               const std::function<bool(std::uint16_t)>& is_free);
// Whether a listener can be opened on 127.0.0.1 at the port now.
bool loopback_port_free(std::uint16_t port);

std::expected<void, std::string> start_managed_postgres(ServicesStore& store, ServiceEntry& entry,
                                                        std::string_view project, const ServiceNotifier& notifier);
// Takes a managed Postgres out of the entry and stops it cleanly on a thread
// of its own; false when the entry runs none.
bool stop_managed_postgres(ServiceEntry& entry);
// The server ended by itself: its job goes, and nothing is left to stop.
void end_managed_postgres(ServiceEntry& entry);
// Copies the port that the start thread chose into the entry's record.
void take_postgres_port(ServiceEntry& entry);

}  // namespace services
