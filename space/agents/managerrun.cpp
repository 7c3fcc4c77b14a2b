#include "space/agents/managerrun.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/path.h"
#include "plat/fileio.h"
#include "term/relay.h"

namespace agents {

namespace {

namespace fs = std::filesystem;

// A folder made here is private; one there already is used as it is. The
// settings folder may be a link the user made; the folders in it are ours.
std::expected<void, std::string> ensure_folder(const fs::path& folder, bool follow_link) {
    std::error_code error;
    if (fs::is_directory(follow_link ? fs::status(folder, error) : fs::symlink_status(folder, error))) return {};
    return plat::make_private_folder(folder);
}

// The process id of a run folder's name "<pid>-<number>"; nothing for other names.
std::optional<std::uint32_t> run_folder_pid(std::string_view name) {
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return std::nullopt;
    std::uint32_t pid = 0;
    std::uint64_t number = 0;
    const char* end = name.data() + name.size();
    auto [pid_end, pid_error] = std::from_chars(name.data(), name.data() + dash, pid);
    if (pid_error != std::errc{} || pid_end != name.data() + dash) return std::nullopt;
    auto [number_end, number_error] = std::from_chars(name.data() + dash + 1, end, number);
    if (number_error != std::errc{} || number_end != end) return std::nullopt;
    return pid;
}

}  // namespace

std::string manager_run_folder(std::string_view settings_dir, std::uint32_t pid, std::uint64_t manager) {
    return core::path_to_utf8(core::path_from_utf8(settings_dir) / "manager" /
                              (std::to_string(pid) + "-" + std::to_string(manager)));
}

std::expected<void, std::string> write_manager_files(std::string_view settings_dir, std::string_view run_folder,
                                                     const ManagerLaunchConfig& config) {
    const fs::path folder = core::path_from_utf8(run_folder);
    auto failed = [&](std::string_view path, std::string_view error) {
        remove_manager_run(run_folder);
        return std::unexpected(std::string(path) + " (" + std::string(error) + ")");
    };
    if (auto made = ensure_folder(core::path_from_utf8(settings_dir), true); !made)
        return std::unexpected(std::string(settings_dir) + " (" + made.error() + ")");
    const fs::path parent = folder.parent_path();
    if (auto made = ensure_folder(parent, false); !made)
        return std::unexpected(core::path_to_utf8(parent) + " (" + made.error() + ")");
    // A folder of the same name is an earlier process's with our id: its files are not ours.
    remove_manager_run(run_folder);
    if (auto made = plat::make_private_folder(folder); !made) return failed(run_folder, made.error());
    for (const auto& [path, text] : config.files) {
        if (auto written = core::write_file_atomic(path, text); !written) return failed(path, written.error());
    }
    return {};
}

void remove_manager_run(std::string_view run_folder) {
    std::error_code error;
    fs::remove_all(core::path_from_utf8(run_folder), error);
}

void sweep_manager_runs(std::string_view settings_dir, std::uint32_t own_pid,
                        const std::function<bool(std::uint32_t pid)>& alive) {
    std::error_code error;
    const fs::path runs = core::path_from_utf8(settings_dir) / "manager";
    if (plat::is_link(runs)) return;  // never sweep through a link to somewhere else
    fs::directory_iterator entries(runs, error);
    if (error) return;
    for (const auto& entry : entries) {
        const auto pid = run_folder_pid(core::path_to_utf8(entry.path().filename()));
        if (!pid) continue;
        if (*pid == own_pid || !alive(*pid)) remove_manager_run(core::path_to_utf8(entry.path()));
    }
}

std::string ManagerRuns::begin(std::size_t session, std::uint64_t manager) {
    Run run{std::to_string(session + 1), std::to_string(manager), manager, term::make_relay_token()};
    std::string token = run.token;
    std::lock_guard lock(mutex_);
    std::erase_if(runs_, [&](const Run& old) { return old.number == manager; });
    runs_.push_back(std::move(run));
    return token;
}

void ManagerRuns::end(std::uint64_t manager) {
    std::lock_guard lock(mutex_);
    std::erase_if(runs_, [&](const Run& run) { return run.number == manager; });
}

bool ManagerRuns::live(std::uint64_t manager) const {
    std::lock_guard lock(mutex_);
    return std::ranges::any_of(runs_, [&](const Run& run) { return run.number == manager; });
}

bool ManagerRuns::knows(std::string_view token) const {
    std::lock_guard lock(mutex_);
    // Every live token is compared, so the time taken tells nothing of which one came close.
    bool known = false;
    for (const auto& run : runs_) known |= term::tokens_equal(token, run.token);
    return known;
}

std::optional<ToolRequest> ManagerRuns::admit(std::string_view bytes) const {
    std::lock_guard lock(mutex_);
    // Every live token is compared, so the time taken tells nothing of which one came close.
    std::optional<ToolRequest> admitted;
    for (const auto& run : runs_) {
        auto request = parse_tool_request(bytes, run.token);
        if (request && request->session == run.session && request->manager == run.manager) admitted = request;
    }
    return admitted;
}

std::expected<ManagerLaunchConfig, std::string> begin_manager_run(ManagerRuns& runs, std::string_view settings_dir,
                                                                  std::uint32_t pid, ManagerLaunchInput& input) {
    input.run_folder = manager_run_folder(settings_dir, pid, input.manager);
    input.token = runs.begin(input.session, input.manager);
    ManagerLaunchConfig config = manager_launch_config(input);
    if (auto written = write_manager_files(settings_dir, input.run_folder, config); !written) {
        runs.end(input.manager);
        return std::unexpected(written.error());
    }
    return config;
}

void end_manager_run(ManagerRuns& runs, std::string_view settings_dir, std::uint32_t pid, std::uint64_t manager) {
    runs.end(manager);
    remove_manager_run(manager_run_folder(settings_dir, pid, manager));
}

}  // namespace agents
