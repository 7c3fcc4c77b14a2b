#include "app/project/watcher.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "core/path.h"
#include "plat/detached.h"
#include "plat/dirwatch.h"
#include "plat/threadname.h"
#include "space/git/branches.h"
#include "space/scan/relevance.h"

namespace app {

using namespace std::chrono_literals;

namespace {

bool folder_exists(const std::string& folder) {
    std::error_code error;
    return std::filesystem::is_directory(core::path_from_utf8(folder), error);
}

// The watches wait for their work and are told of a move of their
// generation: the Git watches wait on `moved` (also told of each ask to
// read, counted in `git_asks` by generation), each folder watch's waker is
// called. Never destroyed: a detached watch may still be ending at exit.
struct WatchStops {
    struct Listed {
        std::uint64_t id = 0;
        const std::atomic<std::uint64_t>* generation = nullptr;
        plat::DirWatchWaker waker;
    };
    std::mutex mutex;
    std::condition_variable moved;
    std::vector<Listed> folders;
    std::uint64_t next_id = 0;
    std::map<const std::atomic<std::uint64_t>*, std::uint64_t> git_asks;
};
WatchStops& watch_stops() {
    static WatchStops* stops = new WatchStops;
    return *stops;
}

// Moves the generation on and wakes the watches that wait on it; the new
// generation.
std::uint64_t move_generation(const WatchGeneration& shared) {
    WatchStops& stops = watch_stops();
    std::uint64_t now = 0;
    {
        std::lock_guard lock(stops.mutex);
        now = shared->fetch_add(1) + 1;
        for (const WatchStops::Listed& listed : stops.folders)
            if (listed.generation == shared.get()) listed.waker.wake();
    }
    stops.moved.notify_all();
    return now;
}

// A folder watch's waker, listed while its thread runs.
class ListedWaker {
public:
    ListedWaker(const WatchGeneration& shared, plat::DirWatchWaker waker) {
        WatchStops& stops = watch_stops();
        std::lock_guard lock(stops.mutex);
        id_ = ++stops.next_id;
        stops.folders.push_back({id_, shared.get(), std::move(waker)});
    }
    ~ListedWaker() {
        WatchStops& stops = watch_stops();
        std::lock_guard lock(stops.mutex);
        std::erase_if(stops.folders, [&](const WatchStops::Listed& listed) { return listed.id == id_; });
    }
    ListedWaker(const ListedWaker&) = delete;
    ListedWaker& operator=(const ListedWaker&) = delete;

private:
    std::uint64_t id_ = 0;
};

// Whether a change at `path` (relative to the project) can change what
// `git status` says: anything but the program's own folder, which the status
// never lists.
bool touches_git_status(const std::string& path) {
    constexpr std::string_view own = ".tessaloo";
    if (!path.starts_with(own)) return true;
    return path.size() > own.size() && path[own.size()] != '/' && path[own.size()] != '\\';
}

}  // namespace

void ask_git_read(const WatchGeneration& shared) {
    WatchStops& stops = watch_stops();
    {
        std::lock_guard lock(stops.mutex);
        ++stops.git_asks[shared.get()];
    }
    stops.moved.notify_all();
}

void watch_project_folder(std::string folder, bool start, std::uint64_t generation, WatchGeneration shared,
                          WakeHandle wake, WatchOpened opened) {
    plat::name_this_thread("watch-files");
    using Clock = std::chrono::steady_clock;
    auto watch = plat::open_dir_watch(folder);
    if (!watch) return;
    bool rescan = false, remap = false;
    Clock::time_point last_change{};
    auto send = [&](bool again, bool map) {
        return !wake_app(wake, ProjectRefresh{folder, start, generation, again, map});
    };
    const ListedWaker listed(shared, plat::dir_watch_waker(*watch));
    while (shared->load() == generation) {
        // The first wait only has the system keep the changes from then on;
        // later ones last until a change, a stop, or the moment gathered
        // changes have settled.
        std::uint32_t wait_ms = opened ? 0 : plat::kWaitWithoutEnd;
        if (rescan || remap) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(last_change + watch_quiet_time - Clock::now());
            wait_ms = static_cast<std::uint32_t>(std::clamp<std::int64_t>(left.count(), 0, watch_quiet_time / 1ms));
        }
        plat::WatchResult changes = plat::wait_dir_changes(*watch, wait_ms);
        if (opened) std::exchange(opened, {})();
        if (shared->load() != generation) break;
        if (changes.kind == plat::WatchResult::Kind::Woken) continue;
        if (changes.kind == plat::WatchResult::Kind::Failed || !folder_exists(folder)) {
            // The folder went away (or the system stopped answering): one
            // last refresh lets the App find out what is left.
            send(true, true);
            return;
        }
        if (changes.kind == plat::WatchResult::Kind::Overflow) {
            ask_git_read(shared);
            rescan = remap = true;
            last_change = Clock::now();
        } else if (changes.kind == plat::WatchResult::Kind::Changed) {
            if (std::ranges::any_of(changes.paths, touches_git_status)) ask_git_read(shared);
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
    const std::uint64_t generation = move_generation(shared);
    try {
        plat::start_detached(watch_project_folder, std::move(folder), start, generation, shared, wake, std::move(opened));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void stop_project_watch(const WatchGeneration& shared) { move_generation(shared); }

void watch_project_git(std::string folder, std::uint64_t generation, WatchGeneration shared, WakeHandle wake,
                       git::GitWatchReads reads) {
    plat::name_this_thread("watch-git");
    using Clock = std::chrono::steady_clock;
    const auto current = [&] { return shared->load() == generation; };
    WatchStops& stops = watch_stops();
    std::uint64_t answered = 0;
    {
        std::lock_guard lock(stops.mutex);
        answered = stops.git_asks[shared.get()];
    }
    // Sleeps until an ask (then until the asks settle) or the generation
    // moves on; false when it moved.
    const git::GitWatchWait wait = [&] {
        std::unique_lock lock(stops.mutex);
        stops.moved.wait(lock, [&] { return !current() || stops.git_asks[shared.get()] != answered; });
        const auto first = Clock::now();
        for (;;) {
            if (!current()) return false;
            const std::uint64_t seen = stops.git_asks[shared.get()];
            const auto until = std::min(Clock::now() + git_settle_time, first + git_longest_settle);
            if (!stops.moved.wait_until(lock, until, [&] { return !current() || stops.git_asks[shared.get()] != seen; })) {
                answered = seen;
                return true;
            }
            if (Clock::now() >= first + git_longest_settle) {
                answered = stops.git_asks[shared.get()];
                return current();
            }
        }
    };
    // The program's own folder stays out of the status the watch reads. Where
    // the exclude file cannot be written the folder is listed, nothing worse.
    (void)git::exclude_own_folder(folder);
    git::watch_git(
        folder, current, reads,
        [&](git::StatusRead status, git::HistoryRead history) {
            git::GitDone done;
            done.project = folder;
            done.final = false;  // no Git job of the App's ended
            done.status = std::move(status);
            done.history = std::move(history);
            return !wake_app(wake, std::move(done));
        },
        wait);
}

bool start_git_watch(const WakeHandle& wake, const WatchGeneration& shared, std::string folder,
                     git::GitWatchReads reads) {
    const std::uint64_t generation = shared->load();
    try {
        plat::start_detached(watch_project_git, std::move(folder), generation, shared, wake, std::move(reads));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace app
