#pragma once
// A Manager run's own things: its folder of Claude Code files under the
// settings folder (readable by the owner only, gone when the run ends) and
// its random token, which lets the run's bridge call the two read-only tools
// while the run lives and nothing else. The panes' relay token never leaves
// the GUI.

#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/managerconfig.h"
#include "space/agents/toolrelay.h"

namespace agents {

// <settings folder>/manager/<process id>-<Manager number>.
std::string manager_run_folder(std::string_view settings_dir, std::uint32_t pid, std::uint64_t manager);

// Makes the run folder afresh (mode 0700, and its "manager" parent) and
// writes each file of `config` atomically (new files are the owner's only).
// The first failure gives "<path> (<error>)" and removes the folder again.
std::expected<void, std::string> write_manager_files(std::string_view settings_dir, std::string_view run_folder,
                                                     const ManagerLaunchConfig& config);

// Removes a run's folder and everything in it; a missing one is fine.
void remove_manager_run(std::string_view run_folder);

// At start-up: removes the run folders left by processes no longer alive,
// and those named by our own id (a process before us had it; no run of ours
// has started yet). Entries of other names are left alone.
void sweep_manager_runs(std::string_view settings_dir, std::uint32_t own_pid,
                        const std::function<bool(std::uint32_t pid)>& alive);

// The live runs and their tokens; the relay's threads ask it while the UI
// thread begins and ends runs.
class ManagerRuns {
public:
    // A new token for the run of `manager` in the session at `session`
    // (its position in the session list); it replaces that run's old one.
    std::string begin(std::size_t session, std::uint64_t manager);
    // The token stops working at once.
    void end(std::uint64_t manager);
    bool live(std::uint64_t manager) const;
    // Whether `token` is a live run's.
    bool knows(std::string_view token) const;

    // The request when it shows a live run's token and names that same run
    // (TESSALOO_SESSION_ID and TESSALOO_MANAGER_ID as its bridge was given them).
    std::optional<ToolRequest> admit(std::string_view bytes) const;

private:
    struct Run {
        std::string session;  // as the bridge sends it: position + 1
        std::string manager;
        std::uint64_t number = 0;
        std::string token;
    };
    mutable std::mutex mutex_;  // guards runs_
    std::vector<Run> runs_;
};

// Begins the run of `input.manager` by process `pid`: gives it a new token
// and its run folder (both filled into `input`), then writes its files. A
// failure ("<path> (<error>)") leaves no token and no folder behind.
std::expected<ManagerLaunchConfig, std::string> begin_manager_run(ManagerRuns& runs, std::string_view settings_dir,
                                                                  std::uint32_t pid, ManagerLaunchInput& input);
// At the run's stop or restart: its token stops working and its folder goes.
void end_manager_run(ManagerRuns& runs, std::string_view settings_dir, std::uint32_t pid, std::uint64_t manager);

}  // namespace agents
