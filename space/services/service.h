#pragma once
// What a project runs: a service as its file keeps it, the same service
// while the project is open (its run state and its log), and what the
// threads that watch a run report back to the UI thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace services {

// A Postgres that belongs to the project. An empty version is one the user
// runs themselves: the program never starts or stops it.
struct PostgresSettings {
    std::string version;
    std::string db;
    std::uint16_t port = 0;
    std::uint32_t slot = 0;  // 0: none
    bool operator==(const PostgresSettings&) const = default;
};

// One service as processes.json keeps it.
struct ServiceRecord {
    std::string name;
    std::string dir;    // relative to the project, forward slashes; empty: the project folder
    std::string cmd;    // the "Dev" command; empty when none is known (a site has none)
    std::string build;  // the "Build" command; often empty
    std::optional<PostgresSettings> postgres;
    bool site = false;  // the program serves the folder's files itself
    bool operator==(const ServiceRecord&) const = default;
};

// Log levels of a service's lines.
inline constexpr std::uint8_t kLevelNote = 1;  // the program's own lines: the command run, "Stopped"
inline constexpr std::uint8_t kLevelOutput = 2;
inline constexpr std::uint8_t kLevelWarning = 3;
inline constexpr std::uint8_t kLevelError = 4;

// What a thread watching one run reports.
struct OutputLine {
    std::string text;
    std::uint8_t level = kLevelOutput;
};
// The last output reader of the process finished; it waited for the
// process and carries its exit code (-1 when it could not be read), so the
// UI thread never waits for a process.
struct OutputEnded {
    std::int32_t exit_code = -1;
};
struct Answered {
    std::uint16_t port = 0;
    // Found among the ports the service's own processes listen on: it holds
    // even against a port its output named.
    bool listened = false;
};
struct NotAnswering {
    std::uint16_t port = 0;
};
// The system's opener said, after it started, that no browser opened the
// site's page: its words.
struct BrowserFailed {
    std::string words;
};
using ServiceEventKind = std::variant<OutputLine, OutputEnded, Answered, NotAnswering, BrowserFailed>;

// The envelope every service thread sends: the open project's folder (an
// event of another project is not applied), the entry's id and the run
// number of the start that made the thread (an older run's event is dropped).
struct ServiceEvent {
    std::string project;
    std::uint64_t id = 0;
    std::uint64_t run = 0;
    ServiceEventKind event;
};

// Shared between an entry and its readiness probe thread: the port to try
// (0 while none is known) and the flag that tells the thread to stop.
struct ProbeSlot {
    std::atomic<std::uint32_t> port{0};
    std::atomic<bool> stop{false};
};
using ProbeHandle = std::shared_ptr<ProbeSlot>;

}  // namespace services
