#pragma once
// The project's process list as the agent area changes it, and its file
// .tessaloo/processes.json. Starting and stopping belong to the caller's
// service runner, handed in as functions: nothing here starts a program
// unless the user pressed Start.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/notice.h"

namespace agents {

struct PostgresBlock {
    std::string version;  // empty: the user's own database ("Your Postgres")
    std::uint16_t port = 0;
    std::string db;
    std::uint32_t slot = 0;  // 0: none
    bool operator==(const PostgresBlock&) const = default;
};

struct ProcessEntry {
    std::uint64_t id = 0;  // from the list's counter; not saved
    std::string name, dir, cmd;
    std::string build;  // run before cmd; may be empty
    bool site = false;
    std::optional<std::string> site_address;
    std::optional<PostgresBlock> postgres;
    std::uint8_t state = 0;  // 0 stopped, 1 running
    // Read from processes.json (a cloned project can ship one): its command
    // is the file's, not one the program found or the user typed.
    bool from_file = false;
};

enum class CacheKind : std::uint8_t { Redis = 0, Valkey = 1, Memcached = 2 };
struct CacheServer {
    CacheKind kind = CacheKind::Redis;
    std::optional<std::uint16_t> port;
};

inline constexpr std::string_view kItemWords[] = {"site",    "framework", "api",     "auth",           "database",
                                                  "caching", "storage",   "mail",    "network",        "load-balancing",
                                                  "metrics", "seo",       "library"};

struct ProcessList {
    std::vector<ProcessEntry> entries;
    std::vector<CacheServer> caches;
    std::vector<std::uint8_t> items;  // no repeats
    std::uint64_t changes = 0;
    std::uint64_t next_id = 1;
    // The file was there but could not be read: saves leave it alone.
    bool file_damaged = false;

    ProcessEntry& add(ProcessEntry entry);
    ProcessEntry* find(std::uint64_t id);
};

std::string processes_file_path(std::string_view project);
std::string processes_to_text(const ProcessList& list);
// Reads the three keys independently; a missing file gives an empty list.
// A file that cannot be read or parsed (or is larger than
// kMaxProcessesFileBytes) gives an empty list marked damaged and the
// warning to show.
inline constexpr std::size_t kMaxProcessesFileBytes = 1024 * 1024;
struct LoadedProcesses {
    ProcessList list;
    std::optional<JobNotice> problem;
};
LoadedProcesses load_processes(std::string_view project);
// The error notice when the file was not written.
std::optional<JobNotice> save_processes(const ProcessList& list, std::string_view project);

// What the project's service detection found.
struct DetectedService {
    std::string name, dir, cmd, build;
    bool site = false;
    std::optional<std::string> site_address;
};

// Adds what runs and is not listed yet, stopping (through `stop`) and
// dropping one idle blank entry for each service added. `own_postgres`: the
// project has a database of its own, listed as "Your Postgres" unless an
// entry for it exists. Starts nothing. Gives the notice to show, if any.
using StopEntry = std::function<void(ProcessEntry&)>;
std::optional<JobNotice> find_what_runs(ProcessList& list, const std::vector<DetectedService>& detected,
                                        std::optional<PostgresBlock> own_postgres, bool report,
                                        const StopEntry& stop);

// The whole of what Start will run, on one line: control characters are
// shown as escapes, so nothing of the command can hide.
std::string command_shown_whole(const ProcessEntry& entry);

// Starts the entry through `start` (the service runner). Only the user's
// Start reaches this, and an entry read from the file starts only once its
// command has been shown (`shown`). The notice on failure.
using StartEntry = std::function<std::expected<void, std::string>(ProcessEntry&)>;
std::optional<JobNotice> start_process(ProcessList& list, std::uint64_t id, bool shown, const StartEntry& start);

// Stops a running entry; `remove` also drops it from the list.
void stop_process(ProcessList& list, std::uint64_t id, bool remove, const StopEntry& stop);
void add_item(ProcessList& list, std::uint8_t item);
void remove_cache(ProcessList& list, std::size_t index);

}  // namespace agents
