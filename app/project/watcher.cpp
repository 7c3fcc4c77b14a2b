#include "app/project/watcher.h"

#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "core/path.h"
#include "plat/dirwatch.h"
#include "space/scan/relevance.h"

namespace app {

namespace {

bool folder_exists(const std::string& folder) {
    std::error_code error;
    return std::filesystem::is_directory(core::path_from_utf8(folder), error);
}

}  // namespace

void watch_project_folder(std::string folder, bool start, std::uint64_t generation, WatchGeneration shared,
                          WakeHandle wake, WatchOpened opened) {
    using Clock = std::chrono::steady_clock;
    auto watch = plat::open_dir_watch(folder);
    if (!watch) return;
    bool rescan = false, remap = false;
    Clock::time_point last_change{};
    auto send = [&](bool again, bool map) {
        return !wake_app(wake, ProjectRefresh{folder, start, generation, again, map});
    };
    while (shared->load() == generation) {
        plat::WatchResult changes = plat::wait_dir_changes(*watch, watch_wait_ms);
        // The first wait has the system keep the changes from then on.
        if (opened) std::exchange(opened, {})();
        if (shared->load() != generation) break;
        if (changes.kind == plat::WatchResult::Kind::Failed || !folder_exists(folder)) {
            // The folder went away (or the system stopped answering): one
            // last refresh lets the App find out what is left.
            send(true, true);
            return;
        }
        if (changes.kind == plat::WatchResult::Kind::Overflow) {
            rescan = remap = true;
            last_change = Clock::now();
        } else if (changes.kind == plat::WatchResult::Kind::Changed) {
            for (const std::string& path : changes.paths) {
                scan::ChangeRelevance relevance = scan::change_relevance(path);
                rescan |= relevance.rescan;
                remap |= relevance.remap;
                if (relevance.rescan || relevance.remap) last_change = Clock::now();
            }
        }
        if ((rescan || remap) && Clock::now() - last_change >= watch_quiet_time) {
            if (!send(rescan, remap)) return;
            rescan = remap = false;
        }
    }
}

bool start_project_watch(const WakeHandle& wake, const WatchGeneration& shared, std::string folder, bool start,
                         WatchOpened opened) {
    const std::uint64_t generation = shared->fetch_add(1) + 1;
    try {
        std::thread(watch_project_folder, std::move(folder), start, generation, shared, wake, std::move(opened)).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void stop_project_watch(const WatchGeneration& shared) { shared->fetch_add(1); }

void watch_project_git(std::string folder, std::uint64_t generation, WatchGeneration shared, WakeHandle wake,
                       git::GitWatchTiming timing) {
    git::watch_git(
        folder, [&] { return shared->load() == generation; }, git::repository_reads(),
        [&](git::StatusRead status, git::HistoryRead history) {
            git::GitDone done;
            done.project = folder;
            done.final = false;  // no Git job of the App's ended
            done.status = std::move(status);
            done.history = std::move(history);
            return !wake_app(wake, std::move(done));
        },
        timing);
}

bool start_git_watch(const WakeHandle& wake, const WatchGeneration& shared, std::string folder,
                     git::GitWatchTiming timing) {
    const std::uint64_t generation = shared->load();
    try {
        std::thread(watch_project_git, std::move(folder), generation, shared, wake, timing).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace app
