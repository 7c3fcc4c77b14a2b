/*
 * Watches a folder and the folders below it through inotify and reports changed paths relative to
 * the root. inotify watches single folders, so opening walks the tree, and a map from watch
 * descriptor to relative folder turns each event's bare name back into a path. A wait polls the
 * inotify descriptor together with an eventfd, through which a waker can end the wait early.
 * Folders that appear later are added to the map while their events are read.
 */
#include "plat/dirwatch.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>

namespace plat {

// An event counter: any write makes it readable until the wait reads it.
struct DirWatchSignal {
    // Non-blocking, so reading a counter that is already zero returns at once.
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ~DirWatchSignal() {
        if (fd >= 0) ::close(fd);
    }
};

struct DirWatchState {
    int fd = -1;
    // Shared, because dir_watch_waker hands the same signal to its wakers.
    std::shared_ptr<DirWatchSignal> signal = std::make_shared<DirWatchSignal>();
    std::string root;
    std::map<int, std::string> folders;  // watch descriptor -> folder relative to root ("" for root)
    std::vector<char> buffer = std::vector<char>(kDirWatchBuffer);

    ~DirWatchState() {
        // Closing the inotify descriptor removes its watches with it, so they need no removal one
        // by one.
        if (fd >= 0) ::close(fd);
    }
};

namespace {

// IN_ONLYDIR makes adding a watch fail if the path has stopped being a folder since it was listed.
constexpr std::uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string joined(const std::string& folder, std::string_view name) {
    return folder.empty() ? std::string(name) : folder + "/" + std::string(name);
}

// Adds a watch on `relative` and on every folder below it; folders that
// cannot be watched are left out. With `found`, what is below is added to
// it: in a folder made while the watch runs, what was made before its watch
// was added sends no event of its own.
bool watch_tree(DirWatchState& state, const std::string& relative, std::vector<std::string>* found = nullptr) {
    const std::string full = relative.empty() ? state.root : state.root + "/" + relative;
    int wd = ::inotify_add_watch(state.fd, full.c_str(), kWatchMask);
    if (wd < 0) return false;
    // The watch exists before the listing starts, so an entry made in between is not missed,
    // though it may be reported twice.
    state.folders[wd] = relative;
    std::error_code error;
    for (std::filesystem::directory_iterator it(full, error), end; !error && it != end; it.increment(error)) {
        const std::string below = joined(relative, it->path().filename().string());
        if (found) found->push_back(below);
        std::error_code kind_error;
        // Links to folders are not followed, which keeps the walk inside the tree and free of
        // loops. A failure further down is ignored; only this folder's own watch decides the
        // result.
        if (it->is_directory(kind_error) && !it->is_symlink(kind_error)) watch_tree(state, below, found);
    }
    return true;
}

}  // namespace

// These members are defined here because destroying the unique_ptr needs the complete
// DirWatchState.
DirWatch::DirWatch(std::unique_ptr<DirWatchState> state) : state_(std::move(state)) {}
DirWatch::DirWatch(DirWatch&&) noexcept = default;
DirWatch& DirWatch::operator=(DirWatch&&) noexcept = default;
DirWatch::~DirWatch() = default;

std::expected<DirWatch, SysError> open_dir_watch(std::string_view folder) {
    auto state = std::make_unique<DirWatchState>();
    state->root = std::string(folder);
    state->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state->fd < 0 || state->signal->fd < 0) return std::unexpected(last_system_error());
    if (!watch_tree(*state, "")) return std::unexpected(last_system_error());
    return DirWatch(std::move(state));
}

WatchResult wait_dir_changes(DirWatch& watch, std::uint32_t milliseconds) {
    DirWatchState& state = watch.state();
    pollfd ready[2] = {{state.fd, POLLIN, 0}, {state.signal->fd, POLLIN, 0}};
    // Values above the int range mean no time limit, which poll writes as -1.
    const int timeout = milliseconds > 0x7FFFFFFF ? -1 : static_cast<int>(milliseconds);
    int polled = 0;
    do polled = ::poll(ready, 2, timeout);
    while (polled < 0 && errno == EINTR);
    if (polled < 0) return {WatchResult::Kind::Failed, {}};
    if (polled == 0) return {WatchResult::Kind::TimedOut, {}};
    // A wake goes before pending changes; those stay queued in inotify for the next wait. The read
    // resets the counter, so several wakes before it count as one.
    if (ready[1].revents != 0) {
        eventfd_t count = 0;
        (void)::eventfd_read(state.signal->fd, &count);
        return {WatchResult::Kind::Woken, {}};
    }

    ssize_t got = ::read(state.fd, state.buffer.data(), state.buffer.size());
    if (got < 0) return {errno == EAGAIN ? WatchResult::Kind::TimedOut : WatchResult::Kind::Failed, {}};
    // A read of nothing is reported like lost events.
    if (got == 0) return {WatchResult::Kind::Overflow, {}};
    WatchResult result{WatchResult::Kind::Changed, {}};
    std::size_t at = 0;
    const std::size_t size = static_cast<std::size_t>(got);
    while (at + sizeof(inotify_event) <= size) {
        // Copied out because a record in the byte buffer need not be aligned for the struct.
        inotify_event header;
        ::memcpy(&header, state.buffer.data() + at, sizeof header);
        // header.len counts the padding zeros after the name: "a.txt" with len 16 makes a record
        // of 16 + 16 = 32 bytes, and strnlen finds the 5 real ones.
        const std::size_t record = sizeof(inotify_event) + header.len;
        if (at + record > size) break;
        // Events were lost, so the paths gathered so far would be incomplete and are dropped.
        if (header.mask & IN_Q_OVERFLOW) return {WatchResult::Kind::Overflow, {}};
        const char* name_start = state.buffer.data() + at + sizeof(inotify_event);
        const std::string name(name_start, ::strnlen(name_start, header.len));
        auto folder = state.folders.find(header.wd);
        // Events about a watched folder itself carry no name and add no path.
        if (folder != state.folders.end() && !name.empty()) {
            const std::string path = joined(folder->second, name);
            result.paths.push_back(path);
            if ((header.mask & IN_ISDIR) && (header.mask & (IN_CREATE | IN_MOVED_TO)))
                watch_tree(state, path, &result.paths);
        }
        // The kernel has removed this watch, so its descriptor no longer stands for a folder.
        if (header.mask & IN_IGNORED) state.folders.erase(header.wd);
        at += record;
    }
    // Events that gave no path look like a timeout to the caller.
    if (result.paths.empty()) return {WatchResult::Kind::TimedOut, {}};
    return result;
}

DirWatchWaker dir_watch_waker(DirWatch& watch) { return DirWatchWaker(watch.state().signal); }

void DirWatchWaker::wake() const {
    if (signal_) (void)::eventfd_write(signal_->fd, 1);
}

}  // namespace plat
