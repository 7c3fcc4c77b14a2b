#pragma once
// The open project's Git watch: a loop that reads the repository's status
// every few seconds and, when it differs from the status read before, reads
// the change history too and hands both on. It polls (no file watch): the
// status covers commits, checkouts and edits made by any program.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "space/git/history.h"
#include "space/git/status.h"

namespace git {

// How long the watch waits between reads, and the steps it waits in: the
// watch ends within one step of no longer being current.
struct GitWatchTiming {
    std::chrono::milliseconds interval = std::chrono::seconds(4);
    std::chrono::milliseconds step = std::chrono::milliseconds(200);
};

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

// Waits out the interval between reads unless the watch stops meanwhile;
// false when it stopped.
using GitWatchPause = std::function<bool(std::chrono::milliseconds interval)>;

// Runs until `current` answers false or a send fails. Blocks: a thread of
// its own. Without `pause` it waits in the timing's steps, looking at
// `current` after each.
void watch_git(const std::string& folder, const std::function<bool()>& current, const GitWatchReads& reads,
               const GitWatchSend& send, GitWatchTiming timing = {}, const GitWatchPause& pause = {});

}  // namespace git
