/*
 * Drives git for a task's work, either on a branch of its own in a separate worktree or straight
 * in the project folder. On the first path the repository is made ready, since a branch needs a
 * commit to start from, then the worktree is added, its work committed and compared with the base,
 * and the folder cleared away. On the second path the folder is written as a tree twice, before
 * the task and when its changes are asked for, and the two are compared. Nothing about a task is
 * remembered between calls: what exists is asked of git and the disk each time.
 */
#include "space/git/branches.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "core/classify.h"
#include "core/file.h"
#include "core/path.h"
#include "plat/host.h"
#include "space/git/identity.h"
#include "plat/paths.h"

namespace git {

namespace fs = std::filesystem;

namespace {

// The exclude file is a list of patterns; one this large is not git's own.
constexpr std::size_t kExcludeFileLimit = 1 << 20;
// Matched whole against each trimmed line and written as it stands, so a changed spelling would
// add a second line to files that hold the old one.
constexpr std::string_view kOwnFolderLine = ".tessaloo/";
constexpr std::string_view kSnapshotMessage = "tessaloo: the folder before a task without a branch";

// Stages everything in the folder but the program's own folder and, for a
// commit made for the user, environment files, which hold secrets the user
// never chose to commit. Excluding pathspecs cannot do it: git refuses them
// when the folder is ignored already, so the entries are taken out after.
GitResult stage_folder(std::string_view folder, const EnvPairs& env, bool without_env_files) {
    // The add has to come first: the rm after it only takes entries out of the index this has
    // filled, and with --cached the files on disk stay.
    if (auto add = run_git(GitKind::Change, folder, {"add", "-A", "--", "."}, env); !add) return add;
    // --ignore-unmatch lets the command succeed when a pattern finds nothing, as in a folder
    // without any .env file.
    std::vector<std::string> out = {"rm", "-r", "-q", "--cached", "--ignore-unmatch", "--", ":(top).tessaloo"};
    if (without_env_files) out.insert(out.end(), {":(glob)**/.env", ":(glob)**/.env.*"});
    return run_git(GitKind::Change, folder, out, env);
}

// One lock for the whole process, whichever project is asked for; as a function's static it is
// made on first use.
std::mutex& repository_lock() {
    static std::mutex lock;
    return lock;
}

// Looks at the entry itself without following links, so a dangling link counts as there. A status
// that can't be read counts as absent.
bool is_there(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A missing ref makes rev-parse fail quietly, so failure is the "no" answer; git failing for
// another reason reads as "no" too.
bool ref_exists(std::string_view folder, const std::string& ref) {
    return run_git(GitKind::Read, folder, {"rev-parse", "--verify", "-q", ref}).has_value();
}

// Folds only A to Z; letters outside ASCII keep their case and must match exactly.
std::string comparable(const fs::path& part, bool fold_case) {
    std::string text = core::path_to_utf8(part);
    if (fold_case)
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::expected<void, std::string> exclude_own_folder(std::string_view project) {
    // Asked of git, the path is the common folder's in a linked worktree.
    auto where = run_git(GitKind::Read, project, {"rev-parse", "--git-path", "info/exclude"});
    if (!where) return {};  // not a repository: nothing of git's to add to
    fs::path file = core::path_from_utf8(trim_ascii(*where));
    // git ran in the project folder, so an answer such as ".git/info/exclude" is relative to it
    // and not to this process's working folder.
    if (file.is_relative()) file = core::path_from_utf8(project) / file;
    const std::string name = core::path_to_utf8(file);
    auto read = core::read_file(name, kExcludeFileLimit);
    // A missing file just means starting from empty text. Any other failure must stop here, or the
    // write below would replace the user's patterns with one line.
    if (!read && !read.error().missing) return std::unexpected(name + " could not be read: " + read.error().message);
    std::string text = read ? std::move(*read) : std::string();
    for (const std::string& line : nonblank_lines(text))
        if (trim_ascii(line) == kOwnFolderLine) return {};
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Without this a last line "*.log" with no line end would become "*.log.tessaloo/", and both
    // patterns would be lost.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += std::string(kOwnFolderLine) + "\n";
    return core::write_file_atomic(name, text);
}

// Compares whole components of the normalised paths: "/w/tasks-old/a" is not inside "/w/tasks",
// and "/w/tasks/../x" becomes "/w/x" and fails. This decides which folders remove_task_worktree
// may delete.
bool path_inside(std::string_view path, std::string_view folder) {
    const fs::path p = core::path_from_utf8(path).lexically_normal();
    const fs::path f = core::path_from_utf8(folder).lexically_normal();
    const bool fold_case = plat::command_rules().windows_lookup;
    auto at = p.begin();
    std::size_t matched = 0;
    for (auto part = f.begin(); part != f.end(); ++part) {
        if (part->empty()) continue;  // a trailing separator
        if (at == p.end() || comparable(*at, fold_case) != comparable(*part, fold_case)) return false;
        ++at;
        ++matched;
    }
    // An empty folder name would otherwise match at once and hold every path.
    if (matched == 0) return false;
    // What is left must be a real name. "/w/tasks/" leaves only the empty part after its
    // separator, so the folder is not inside itself.
    for (; at != p.end(); ++at)
        if (!at->empty() && *at != ".") return true;  // something below the folder itself
    return false;
}

GitResult ensure_repository(std::string_view project) {
    // Held to the end, so that two tasks starting together can't both find no repository or no
    // commit and each make one.
    std::lock_guard hold(repository_lock());
    if (!core::git_branch(std::string(project))) {
        if (auto init = run_git(GitKind::Change, project, {"init", "-q"}); !init) return init;
    }
    // True for a repository just made and also for a user's own that has no commit yet; neither
    // has anything to branch from.
    if (!ref_exists(project, "HEAD")) {
        // The exclude line comes before anything is added, so that the
        // program's own folder never lands in the first commit.
        (void)exclude_own_folder(project);
        if (auto add = stage_folder(project, {}, true); !add) return add;
        // --allow-empty matters for a folder with nothing to stage: a plain commit would fail and
        // HEAD would still name no commit.
        auto commit = run_git(GitKind::Change, project, joined(git_identity_args(project),
                                              {"commit", "-q", "--allow-empty", "-m", "First commit"}));
        if (!commit) return commit;
    }
    // symbolic-ref fails on a detached HEAD, which leads to the commit id below.
    if (auto branch = run_git(GitKind::Read, project, {"symbolic-ref", "--short", "-q", "HEAD"})) {
        if (std::string name = trim_ascii(*branch); !name.empty()) return name;
    }
    auto head = run_git(GitKind::Read, project, {"rev-parse", "HEAD"});
    if (!head) return head;
    return trim_ascii(*head);
}

// Answers an empty string on success. A worktree that is there already is a success as well, so
// the call can be repeated.
GitResult add_task_worktree(std::string_view project, std::string_view worktree, std::string_view branch,
                            std::string_view base) {
    const fs::path folder = core::path_from_utf8(worktree);
    if (is_there(folder / ".git")) return std::string();
    for (std::string_view name : {branch, base})
        if (!usable_ref(name)) return std::unexpected(unusable_ref(name));
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);
    if (ec) return std::unexpected(core::path_to_utf8(folder.parent_path()) + ": " + ec.message());
    // An existing branch is checked out with its work and the base is not used; otherwise -b
    // starts it at the base. The prune between the two drops records of worktrees whose folders
    // are gone, which could make git refuse the branch as checked out elsewhere.
    const bool present = ref_exists(project, "refs/heads/" + std::string(branch));
    (void)run_git(GitKind::Change, project, {"worktree", "prune"});
    const std::string where(worktree);
    auto added = present ? run_git(GitKind::Change, project, {"worktree", "add", "-q", where, std::string(branch)})
                         : run_git(GitKind::Change, project,
                                   {"worktree", "add", "-q", "-b", std::string(branch), where, std::string(base)});
    if (!added) return added;
    return std::string();
}

// Every failure returns before the removal, so the worktree is still there for another try. When
// the folder has no .git entry, the commit is skipped and the branch is only compared.
std::expected<std::vector<std::string>, std::string> commit_task_work(std::string_view project,
                                                                      std::string_view worktrees_root,
                                                                      std::string_view worktree,
                                                                      std::string_view branch, std::string_view base,
                                                                      std::string_view message) {
    for (std::string_view name : {branch, base})
        if (!usable_ref(name)) return std::unexpected(unusable_ref(name));
    if (is_there(core::path_from_utf8(worktree) / ".git")) {
        if (auto add = run_git(GitKind::Change, worktree, {"add", "-A"}); !add) return std::unexpected(add.error());
        // With --quiet, diff succeeds when nothing is staged, so failure here means there is
        // something to commit.
        if (!run_git(GitKind::Read, worktree, {"diff", "--cached", "--quiet"})) {
            // Asked before git is: the user is then asked for the two.
            if (!identity_complete(read_identity(worktree))) return std::unexpected(std::string(kIdentityMissing));
            auto commit = run_git(GitKind::Change, worktree, {"commit", "-q", "-m", std::string(message)});
            if (!commit) return std::unexpected(commit.error());
        }
    }
    // Three dots compare the branch with the point where it left the base, so later commits on the
    // base don't show. --no-renames lists a rename as a deletion and an addition, each line with
    // one path.
    auto diff = run_git(GitKind::Read, project, {"diff", "--name-status", "--no-renames",
                                  std::string(base) + "..." + std::string(branch)});
    if (!diff) return std::unexpected(diff.error());
    std::vector<std::string> lines = nonblank_lines(*diff);
    // Force, because a branch whose commits cancel out has an empty diff but could still count as
    // unmerged, which -d refuses.
    remove_task_worktree(project, worktrees_root, worktree, std::string(branch),
                         lines.empty() ? BranchRemoval::Force : BranchRemoval::Keep);
    return lines;
}

// The order matters: folder, then prune, then branch, since git won't delete a branch it still
// records as checked out in a worktree. A failed step is noted and the rest still run.
RemovedWorktree remove_task_worktree(std::string_view project, std::string_view worktrees_root,
                                     std::string_view worktree, std::optional<std::string> branch,
                                     BranchRemoval removal) {
    RemovedWorktree removed;
    const fs::path folder = core::path_from_utf8(worktree);
    if (is_there(folder)) {
        if (!path_inside(worktree, worktrees_root)) {
            removed.problems.push_back(std::string(worktree) + " is not in the worktrees folder, so it was left alone");
        } else {
            (void)run_git(GitKind::Change, project, {"worktree", "remove", "--force", std::string(worktree)});
            std::error_code ec;
            // Also takes what git left behind, or a folder git doesn't know as a worktree. When
            // git removed everything, this finds nothing and is no error.
            fs::remove_all(folder, ec);
            if (ec) removed.problems.push_back(std::string(worktree) + ": " + ec.message());
        }
    }
    (void)run_git(GitKind::Change, project, {"worktree", "prune"});
    if (branch && !usable_ref(*branch)) {
        removed.problems.push_back(unusable_ref(*branch));
        branch.reset();
    }
    if (branch && !branch->empty() && removal != BranchRemoval::Keep) {
        auto deleted =
            run_git(GitKind::Change, project, {"branch", removal == BranchRemoval::Force ? "-D" : "-d", *branch});
        // A failed deletion counts only while the branch exists. Under Safe a kept branch is an
        // ordinary answer for unmerged work, so only Force reports a problem.
        if (!deleted && ref_exists(project, "refs/heads/" + *branch)) {
            removed.branch_kept = true;
            if (removal == BranchRemoval::Force) removed.problems.push_back(deleted.error());
        }
    } else if (branch && !branch->empty()) {
        removed.branch_kept = ref_exists(project, "refs/heads/" + *branch);
    }
    return removed;
}

// Being outside refs/heads, the ref is not listed as a branch, yet it keeps the snapshot's commit
// from git's garbage collection. Task 7 gets "refs/tessaloo/in-place/7".
std::string snapshot_ref(std::uint32_t num) { return "refs/tessaloo/in-place/" + std::to_string(num); }

GitResult write_folder_tree(std::string_view project) {
    auto index = run_git(GitKind::Read, project, {"rev-parse", "--git-path", "index"});
    if (!index) return index;
    fs::path real_index = core::path_from_utf8(trim_ascii(*index));
    if (real_index.is_relative()) real_index = core::path_from_utf8(project) / real_index;
    auto temp = plat::make_private_temp_folder("tessaloo-index-");
    if (!temp) return std::unexpected("no private temporary folder: " + temp.error());
    const fs::path folder = core::path_from_utf8(*temp);
    const fs::path copy = folder / "index";
    std::error_code ec;
    // Starting from a copy keeps files that are tracked although ignored, which a plain add into
    // an empty index would leave out.
    fs::copy_file(real_index, copy, ec);  // without one git starts from an empty index
    const EnvPairs env = {{"GIT_INDEX_FILE", core::path_to_utf8(copy)}};
    // Environment files stay in, so a task's change to one is listed.
    GitResult tree = stage_folder(project, env, false);
    if (tree) tree = run_git(GitKind::Change, project, {"write-tree"}, env);
    // Runs before the result is looked at, so the private folder goes on failure too.
    fs::remove_all(folder, ec);
    if (!tree) return tree;
    return trim_ascii(*tree);
}

std::expected<bool, std::string> save_in_place_snapshot(std::string_view project, std::uint32_t num) {
    const std::string ref = snapshot_ref(num);
    // The first snapshot must stand: replacing it midway would hide what the task had changed
    // until then.
    if (ref_exists(project, ref)) return false;
    auto tree = write_folder_tree(project);
    if (!tree) return std::unexpected(tree.error());
    std::vector<std::string> args = joined(git_identity_args(project),
                                           {"commit-tree", *tree, "-m", std::string(kSnapshotMessage)});
    // A repository without commits has no HEAD to name, and the snapshot then has no parent.
    if (auto parent = run_git(GitKind::Read, project, {"rev-parse", "--verify", "-q", "HEAD"})) {
        args.push_back("-p");
        args.push_back(trim_ascii(*parent));
    }
    // commit-tree only writes an object and moves neither a branch nor the index; the update-ref
    // below makes it findable.
    auto commit = run_git(GitKind::Change, project, args);
    if (!commit) return std::unexpected(commit.error());
    auto updated = run_git(GitKind::Change, project, {"update-ref", ref, trim_ascii(*commit)});
    if (!updated) return std::unexpected(updated.error());
    return true;
}

std::expected<std::optional<std::vector<std::string>>, std::string> changes_since_snapshot(std::string_view project,
                                                                                           std::uint32_t num) {
    const std::string ref = snapshot_ref(num);
    if (!ref_exists(project, ref)) return std::optional<std::vector<std::string>>();
    auto tree = write_folder_tree(project);
    if (!tree) return std::unexpected(tree.error());
    // Both sides were built by write_folder_tree, so uncommitted work from before the task appears
    // in both and drops out.
    auto diff = run_git(GitKind::Read, project, {"diff", "--name-status", "--no-renames", "--relative", ref, *tree});
    if (!diff) return std::unexpected(diff.error());
    return std::optional<std::vector<std::string>>(nonblank_lines(*diff));
}

void delete_in_place_snapshot(std::string_view project, std::uint32_t num) {
    (void)run_git(GitKind::Change, project, {"update-ref", "-d", snapshot_ref(num)});
}

}  // namespace git
