/*
 * Turns repeated status reads into updates for a listener. The loop remembers the last status it
 * sent and compares each new read with it, so the history is read, and both handed on, only after
 * a difference. Reading, sending and waiting are passed in as functions; `repository_reads`
 * supplies the real reads.
 */
#include "space/git/watch.h"

#include "core/path.h"
#include "core/workspace.h"
#include "plat/clock.h"

namespace git {

namespace {

bool same_folder(const std::string& a, const std::string& b) {
    return core::path_from_utf8(a) == core::path_from_utf8(b);
}

}  // namespace

GitWatchReads repository_reads() {
    GitWatchReads reads;
    reads.status = [](const std::string& folder) { return read_git_status(folder); };
    reads.history = [](const std::string& folder, const StatusRead& status) {
        const std::uint64_t now = core::unix_now();
        return read_change_history(folder, status, plat::local_utc_offset(now), static_cast<std::int64_t>(now));
    };
    return reads;
}

bool status_changed(const std::optional<StatusRead>& before, const StatusRead& now) {
    if (!before || before->index() != now.index()) return true;
    const auto* old_status = std::get_if<GitStatus>(&*before);
    const auto* new_status = std::get_if<GitStatus>(&now);
    if (!old_status || !new_status) return *before != now;
    if (!same_folder(old_status->top, new_status->top)) return true;
    // The two tops are already known to be the same path, though their text may differ. The copy
    // takes the new text, so that spelling alone does not make the whole-record comparison report
    // a change.
    GitStatus left = *old_status;
    left.top = new_status->top;
    return left != *new_status;
}

void watch_git(const std::string& folder, const std::function<bool()>& current, const GitWatchReads& reads,
               const GitWatchSend& send, const GitWatchWait& wait) {
    std::optional<StatusRead> before;
    while (current()) {
        StatusRead status = reads.status(folder);
        if (status_changed(before, status)) {
            HistoryRead history = reads.history(folder, status);
            // A read that ended after the project changed is not sent.
            if (!current() || !send(status, std::move(history))) return;
            // Moved only now, because the history read and the send above still needed it.
            before = std::move(status);
        }
        if (!wait() || !current()) return;
    }
}

}  // namespace git
