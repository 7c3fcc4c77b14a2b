#pragma once
// What approving a task on its own branch would bring into the project,
// read while the task waits for review: the branch's changes since it left
// its base, with the edits still uncommitted in its worktree (Approve
// commits those first). Only reading git commands run here: they change
// nothing in the repository, and what a repository's configuration could
// make git execute on a read (a file-system monitor, an outside diff or
// text conversion program) is switched off.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "space/git/run.h"

namespace git {

// Name-status lines ("A\tpath"), no renames (a moved file is a deletion and
// an addition, as Approve records it), sorted by path, paths relative to
// the repository's top with "/". The worktree is read only when it is the
// branch's own checkout; otherwise the branch's commits alone count.
std::expected<std::vector<std::string>, std::string> branch_review_changes(std::string_view project,
                                                                           std::string_view worktree,
                                                                           std::string_view branch,
                                                                           std::string_view base);

}  // namespace git
