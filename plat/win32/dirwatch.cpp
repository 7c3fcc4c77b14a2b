#include "plat/dirwatch.h"

#include <windows.h>

#include <cstring>

#include "plat/win32/wide.h"

namespace plat {

// An auto-reset event: set by a wake, reset by the wait it ends.
struct DirWatchSignal {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ~DirWatchSignal() {
        if (event) CloseHandle(event);
    }
};

struct DirWatchState {
    HANDLE folder = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    std::shared_ptr<DirWatchSignal> signal = std::make_shared<DirWatchSignal>();
    OVERLAPPED overlapped{};
    // DWORD-aligned, as the directory-change read requires.
    std::vector<DWORD> buffer = std::vector<DWORD>(kDirWatchBuffer / sizeof(DWORD));
    bool pending = false;

    ~DirWatchState() {
        if (pending) {
            // The read writes into `buffer`: it must end before the buffer goes.
            CancelIoEx(folder, &overlapped);
            DWORD ignored = 0;
            GetOverlappedResult(folder, &overlapped, &ignored, TRUE);
        }
        if (event) CloseHandle(event);
        if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    }
};

DirWatch::DirWatch(std::unique_ptr<DirWatchState> state) : state_(std::move(state)) {}
DirWatch::DirWatch(DirWatch&&) noexcept = default;
DirWatch& DirWatch::operator=(DirWatch&&) noexcept = default;
DirWatch::~DirWatch() = default;

std::expected<DirWatch, SysError> open_dir_watch(std::string_view folder) {
    auto state = std::make_unique<DirWatchState>();
    state->folder = CreateFileW(win32::widen(folder).c_str(), FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (state->folder == INVALID_HANDLE_VALUE) return std::unexpected(last_system_error());
    state->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!state->event || !state->signal->event) return std::unexpected(last_system_error());
    return DirWatch(std::move(state));
}

WatchResult wait_dir_changes(DirWatch& watch, std::uint32_t milliseconds) {
    DirWatchState& state = watch.state();
    const DWORD bytes_of_buffer = static_cast<DWORD>(state.buffer.size() * sizeof(DWORD));
    if (!state.pending) {
        ResetEvent(state.event);
        state.overlapped = OVERLAPPED{};
        state.overlapped.hEvent = state.event;
        const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                             FILE_NOTIFY_CHANGE_LAST_WRITE;
        if (!ReadDirectoryChangesW(state.folder, state.buffer.data(), bytes_of_buffer, TRUE, filter, nullptr,
                                   &state.overlapped, nullptr))
            return {WatchResult::Kind::Failed, {}};
        state.pending = true;
    }
    const HANDLE waits[2] = {state.event, state.signal->event};
    const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, milliseconds);
    if (waited == WAIT_TIMEOUT) return {WatchResult::Kind::TimedOut, {}};
    if (waited == WAIT_OBJECT_0 + 1) return {WatchResult::Kind::Woken, {}};
    if (waited != WAIT_OBJECT_0) return {WatchResult::Kind::Failed, {}};

    DWORD got = 0;
    const BOOL ok = GetOverlappedResult(state.folder, &state.overlapped, &got, FALSE);
    state.pending = false;
    if (!ok) return {WatchResult::Kind::Failed, {}};
    if (got == 0) return {WatchResult::Kind::Overflow, {}};

    WatchResult result{WatchResult::Kind::Changed, {}};
    const char* base = reinterpret_cast<const char*>(state.buffer.data());
    const std::size_t size = got < bytes_of_buffer ? got : bytes_of_buffer;
    std::size_t at = 0;
    constexpr std::size_t header = offsetof(FILE_NOTIFY_INFORMATION, FileName);
    while (at + header <= size) {
        FILE_NOTIFY_INFORMATION record;
        std::memcpy(&record, base + at, header);
        if (at + header + record.FileNameLength <= size) {
            std::wstring name(record.FileNameLength / sizeof(wchar_t), L'\0');
            std::memcpy(name.data(), base + at + header, name.size() * sizeof(wchar_t));
            result.paths.push_back(win32::narrow(name));
        }
        if (record.NextEntryOffset == 0 || record.NextEntryOffset % 4 != 0) break;
        at += record.NextEntryOffset;
    }
    return result;
}

DirWatchWaker dir_watch_waker(DirWatch& watch) { return DirWatchWaker(watch.state().signal); }

void DirWatchWaker::wake() const {
    if (signal_ && signal_->event) SetEvent(signal_->event);
}

}  // namespace plat
