#pragma once
// The open project's folder watch: a thread that gathers the changes under
// the folder and, once they have settled for two seconds, asks the App for
// one project refresh; and its Git watch, a thread that reads the
// repository's status again when the folder watch sees a change (in the work
// tree or its .git) or the App asks (the window got the focus). Both end by
// themselves when the watch generation moves on (another project opened, or
// the project closed).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/events.h"
#include "space/git/watch.h"

namespace app {

using WatchGeneration = std::shared_ptr<std::atomic<std::uint64_t>>;

inline constexpr auto watch_quiet_time = std::chrono::seconds(2);
// A burst of changes is read as one: the Git watch reads once asks have
// stopped for the settle time, or the longest settle after the first.
inline constexpr auto git_settle_time = std::chrono::milliseconds(300);
inline constexpr auto git_longest_settle = std::chrono::seconds(2);

// Called on the watch's thread once the folder is watched (after its first
// wait): changes from then on are seen.
using WatchOpened = std::function<void()>;

// The thread's body: runs until the shared generation differs from
// `generation`, the App is gone, or the folder can no longer be watched
// (then one refresh with both flags tells the App to look again).
void watch_project_folder(std::string folder, bool start, std::uint64_t generation, WatchGeneration shared,
                          WakeHandle wake, WatchOpened opened = {});

// Moves the generation on (stopping any earlier watch) and starts a watch of
// `folder` on a thread of its own. False when the thread could not start.
bool start_project_watch(const WakeHandle& wake, const WatchGeneration& shared, std::string folder, bool start,
                         WatchOpened opened = {});
// Stops the running watches: their waits end at once.
void stop_project_watch(const WatchGeneration& shared);

// Asks the Git watches of `shared` to read the status again.
void ask_git_read(const WatchGeneration& shared);

// The Git watch's thread body: reads the repository's status (git/watch.h)
// at its start and after each ask, and sends each changed status with its
// history as a GitDone that does not end a Git job, until the shared
// generation differs from `generation` or the App is gone.
void watch_project_git(std::string folder, std::uint64_t generation, WatchGeneration shared, WakeHandle wake,
                       git::GitWatchReads reads = git::repository_reads());
// Starts the Git watch of `folder` for the current generation on a thread
// of its own (the folder watch moves the generation on). False when the
// thread could not start.
bool start_git_watch(const WakeHandle& wake, const WatchGeneration& shared, std::string folder,
                     git::GitWatchReads reads = git::repository_reads());

// The App's handle on its watch: the shared generation, moved on when the
// App ends so that no watch outlives it.
class ProjectWatch {
public:
    ProjectWatch() = default;
    ProjectWatch(ProjectWatch&&) noexcept = default;
    ProjectWatch& operator=(ProjectWatch&& other) noexcept {
        if (this != &other) {
            stop();
            generation_ = std::move(other.generation_);
        }
        return *this;
    }
    ~ProjectWatch() { stop(); }

    // Starts watching `folder`, stopping the watch before it. An App with no
    // channel (a test's) has no one to tell, so nothing is watched.
    bool watch(const WakeHandle& wake, std::string folder, bool start) {
        stop();
        if (!wake.channel) return true;
        return start_project_watch(wake, generation_, std::move(folder), start);
    }
    // Starts the Git watch of `folder` beside the folder watch that watch()
    // started; it ends with it.
    bool watch_git(const WakeHandle& wake, std::string folder) {
        if (!wake.channel) return true;
        return start_git_watch(wake, generation_, std::move(folder));
    }
    // Has the Git watch read the status again (the user is back at the
    // window: something may have changed where no watch sees it).
    void read_git_again() {
        if (generation_) ask_git_read(generation_);
    }
    void stop() {
        if (generation_) stop_project_watch(generation_);
    }
    // The generation of the newest watch; its refreshes carry it.
    std::uint64_t current() const { return generation_ ? generation_->load() : 0; }

private:
    WatchGeneration generation_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace app
