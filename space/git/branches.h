#pragma once
// A task's own branch in a worktree folder outside the project, and, for a
// task that works in the project folder itself, a snapshot of the folder
// kept under a ref of its own so that its changes can be listed later.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/git/run.h"

namespace git {

// Makes the folder a repository with a first commit when it is not one, and
// answers the base to branch from: the checked-out branch, or the commit id
// of a detached HEAD. The first commit never holds .tessaloo/ nor a .env
// or .env.* file.
GitResult ensure_repository(std::string_view project);

// Adds ".tessaloo/" to the repository's info/exclude (the common folder's
// for a linked worktree) unless a line holds it already, so that git's
// status never lists the program's own folder; the user's .gitignore is
// not touched, and a folder that is not a repository is left alone.
std::expected<void, std::string> exclude_own_folder(std::string_view project);

GitResult add_task_worktree(std::string_view project, std::string_view worktree, std::string_view branch,
                            std::string_view base);

// Commits everything in the worktree, lists the branch's changes since its
// base as name-status lines ("M\tpath"), and removes the worktree; the
// branch goes with it when it changed nothing. Without a name and e-mail
// address to commit with it commits nothing and fails with kIdentityMissing
// (identity.h), the worktree kept.
std::expected<std::vector<std::string>, std::string> commit_task_work(std::string_view project,
                                                                      std::string_view worktrees_root,
                                                                      std::string_view worktree,
                                                                      std::string_view branch, std::string_view base,
                                                                      std::string_view message);

enum class BranchRemoval : std::uint8_t {
    Keep,   // the branch stays
    Safe,   // deleted only when its work is in the project (git branch -d)
    Force,  // deleted whatever it holds
};
struct RemovedWorktree {
    bool branch_kept = false;           // a branch was named and is still there
    std::vector<std::string> problems;  // clean-up steps that failed, in plain words
};
// Removes a task's worktree; the folder is deleted only when it lies inside
// `worktrees_root`, so no other folder is ever removed.
RemovedWorktree remove_task_worktree(std::string_view project, std::string_view worktrees_root,
                                     std::string_view worktree, std::optional<std::string> branch,
                                     BranchRemoval removal);

// The ref of task number `num`'s in-place snapshot.
std::string snapshot_ref(std::uint32_t num);
// True when saved, false when the task's first snapshot is there already.
std::expected<bool, std::string> save_in_place_snapshot(std::string_view project, std::uint32_t num);
// The folder's content as a tree, through a private index file: the
// repository's own index and the user's staged changes stay untouched.
GitResult write_folder_tree(std::string_view project);
// Nothing when the task has no snapshot; else name-status lines relative to
// the project folder.
std::expected<std::optional<std::vector<std::string>>, std::string> changes_since_snapshot(std::string_view project,
                                                                                           std::uint32_t num);
void delete_in_place_snapshot(std::string_view project, std::uint32_t num);

// Whether `path` lies inside `folder` (a separator after the folder's whole
// name), compared as the system compares paths.
bool path_inside(std::string_view path, std::string_view folder);

}  // namespace git
