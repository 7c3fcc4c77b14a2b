#pragma once
// Watching a folder and everything under it for changes to names, sizes and
// write times. A watch belongs to the one thread that opened it.
//
// Windows: one overlapped directory-change read over a 64 KiB buffer, kept
// pending across waits. Linux: inotify on every folder of the tree, folders
// made later included.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/launch.h"

namespace plat {

struct DirWatchState;

class DirWatch {
public:
    explicit DirWatch(std::unique_ptr<DirWatchState> state);
    DirWatch(DirWatch&&) noexcept;
    DirWatch& operator=(DirWatch&&) noexcept;
    ~DirWatch();

    DirWatchState& state() { return *state_; }

private:
    std::unique_ptr<DirWatchState> state_;
};

struct WatchResult {
    enum class Kind : std::uint8_t {
        Changed,   // `paths`: changed paths relative to the folder, in report order
        TimedOut,  // nothing changed within the wait; the read stays pending
        Overflow,  // the system lost the details: rescan
        Failed,
        Woken,     // its waker was called; the read stays pending
    };
    Kind kind = Kind::Failed;
    std::vector<std::string> paths;
};

inline constexpr std::size_t kDirWatchBuffer = 65536;
// A wait of this many milliseconds lasts until a change or a wake.
inline constexpr std::uint32_t kWaitWithoutEnd = 0xFFFFFFFF;

struct DirWatchSignal;

// Ends the watch's current or next wait from any thread: it returns Woken.
// Wakes before a wait are kept for it (several count as one). Copies share
// one signal, which outlives the watch.
class DirWatchWaker {
public:
    explicit DirWatchWaker(std::shared_ptr<DirWatchSignal> signal) : signal_(std::move(signal)) {}
    void wake() const;

private:
    std::shared_ptr<DirWatchSignal> signal_;
};

std::expected<DirWatch, SysError> open_dir_watch(std::string_view folder);
WatchResult wait_dir_changes(DirWatch& watch, std::uint32_t milliseconds);
DirWatchWaker dir_watch_waker(DirWatch& watch);

}  // namespace plat
