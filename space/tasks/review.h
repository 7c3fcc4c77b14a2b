#pragma once
// The files a task waiting for review changed, so that its sheet shows what
// Approve will bring in before the user approves: read off the UI thread
// when the task comes to review and again whenever its sheet opens on it,
// and kept in the Work by task until the next read replaces it.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "space/tasks/work.h"

namespace tasks {

// Where a task's changes are read from.
struct ReviewSource {
    std::string project;
    std::uint32_t num = 0;  // the folder snapshot of a task without a branch
    std::string branch;     // empty: the task works in the project folder
    std::string base;
    std::string worktree;   // the branch's worktree, when it is still there
};
ReviewSource review_source(const Work& work, const Task& task);

// The changes as name-status lines ("A\tpath"): a branch against where it
// left its base with its worktree's uncommitted edits, or the project folder
// against its snapshot (bare paths in a folder without git, as Approve
// records them). Blocks: job threads only.
std::expected<std::vector<std::string>, std::string> read_review_changes(const ReviewSource& source);

// Starts a read for a task in review; nothing for any other task. A task
// that has just come to review (`new_review`) shows nothing of an earlier
// review while it is read; otherwise the last list stays until the new one.
void refresh_review_changes(Work& work, const WorkHost& host, std::uint32_t task_id, bool new_review);
// A read's report; one older than the task's newest read, or for a task no
// longer in review, changes nothing.
void apply_review_changes(Work& work, const WorkHost& host, const WorkReport& report);
// The newest read of a task in review, or none.
const ReviewChanges* review_changes_of(const Work& work, std::uint32_t task_id);

}  // namespace tasks
