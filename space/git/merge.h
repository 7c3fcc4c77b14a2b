#pragma once
// Bringing an approved task's branch into the project, publishing it as a
// pull request, and taking it out again (rewind): a merged task is undone by
// a revert commit and its branch made again; an open pull request is closed.
// Every failure leaves the project as it was, or says what is left to do.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/git/run.h"

namespace git {

// The merge commit's id, or the empty text when git made none.
GitResult merge_task_branch(std::string_view project, std::string_view branch, std::string_view base);
// Refuses while the project is on another branch than `base` or has unsaved
// changes to files the task changed.
std::expected<void, std::string> check_project_for_task(std::string_view project, std::string_view base,
                                                        const std::vector<std::string>& changed);

struct RewindInput {
    std::string project;
    std::string branch;
    std::string base;
    std::string merge_commit;              // may be empty
    std::optional<std::string> pr_branch;  // the branch a pull request was opened from
    std::vector<std::string> changed;      // name-status lines
};
struct RewindOutcome {
    bool reverted = false;   // a revert commit took the work out; the branch was made again
    bool pr_closed = false;  // an open pull request was closed; the branch stays
};
std::expected<RewindOutcome, std::string> rewind_task_work(const RewindInput& input);
// The branch again at `commit`, plus one commit reverting it, so that it
// holds the task's changes once more.
std::expected<void, std::string> remake_task_branch(std::string_view project, std::string_view branch,
                                                    std::string_view commit);
std::optional<std::string> branch_tip_if_gone(const std::optional<std::string>& saved_tip, std::string_view project,
                                              std::string_view branch);

// Pushes the branch to origin and opens a pull request: its web address.
GitResult open_pull_request(std::string_view project, std::string_view branch, std::string_view base,
                            std::string_view title, std::string_view body);

// The path of a name-status line ("M\tpath" gives "path").
std::string name_status_path(std::string_view line);

}  // namespace git
