#pragma once
// The open project's Git watch: a loop that reads the repository's status
// each time it is asked to (a change under the folder or in its .git, the
// window's focus) and, when it differs from the status read before, reads
// the change history too and hands both on. It never reads on a timer: on a
// big repository each status read costs a walk of the whole work tree.

#include <functional>
#include <optional>
#include <string>

#include "space/git/history.h"
#include "space/git/status.h"

namespace git {

struct GitWatchReads {
    std::function<StatusRead(const std::string& folder)> status;
    std::function<HistoryRead(const std::string& folder, const StatusRead& status)> history;
};
// read_git_status, and read_change_history at the local offset of now.
GitWatchReads repository_reads();

// Hands a changed status with its history on; false when no one listens
// any more.
using GitWatchSend = std::function<bool(StatusRead status, HistoryRead history)>;

// Whether the status read now differs from the one before (none counts as
// different): its kind, the repository folder (name by name), the branch,
// upstream and counts, the changed files and their states, and the rest of
// the status record.
bool status_changed(const std::optional<StatusRead>& before, const StatusRead& now);

// Waits until the status is to be read again; false when the watch stopped
// meanwhile.
using GitWatchWait = std::function<bool()>;

// Reads the status once, then once after each wait, until `current` answers
// false, a wait or a send fails. Blocks: a thread of its own.
void watch_git(const std::string& folder, const std::function<bool()>& current, const GitWatchReads& reads,
               const GitWatchSend& send, const GitWatchWait& wait);

}  // namespace git
