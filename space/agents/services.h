#pragma once
// What a project's files say it runs, and the runner that starts and stops
// the process list's entries: each command runs through the command
// processor in a job of its own, in its folder inside the project, with its
// output kept as the entry's log.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/processes.h"

namespace agents {

// A Procfile's "name: command" lines at the project's root, then every
// package.json (the root's and those one folder down) with a "dev" script,
// else a "start" one, run through npm. Folders are relative to the project;
// empty is the project folder itself.
std::vector<DetectedService> detect_services(std::string_view project);

// An entry's log keeps at most this many lines and bytes; older lines go.
inline constexpr std::size_t kLogMaxLines = 5000;
inline constexpr std::size_t kLogMaxBytes = 1'048'576;

// Lives on the UI thread and is called there: on Linux a started program
// ends with the thread that started it.
class ServiceRunner {
public:
    ServiceRunner();
    ~ServiceRunner();  // ends every job it started
    ServiceRunner(const ServiceRunner&) = delete;
    ServiceRunner& operator=(const ServiceRunner&) = delete;

    // Runs the build command, then the command, in the entry's folder. A
    // folder that leads out of the project (by "..", an absolute path or a
    // link) starts nothing.
    std::expected<void, std::string> start(const ProcessEntry& entry, std::string_view project);
    // Ends the entry's job and adds "Stopped" to its log; nothing when it
    // was not started here.
    void stop(const ProcessEntry& entry);
    bool running(std::uint64_t id) const;
    // The entry's output so far, line by line.
    std::vector<std::string> log(std::uint64_t id) const;

private:
    struct Running;
    std::map<std::uint64_t, std::unique_ptr<Running>> running_;
};

}  // namespace agents
