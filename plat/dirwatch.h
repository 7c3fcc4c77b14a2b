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
    };
    Kind kind = Kind::Failed;
    std::vector<std::string> paths;
};

inline constexpr std::size_t kDirWatchBuffer = 65536;

std::expected<DirWatch, SysError> open_dir_watch(std::string_view folder);
WatchResult wait_dir_changes(DirWatch& watch, std::uint32_t milliseconds);

}  // namespace plat
