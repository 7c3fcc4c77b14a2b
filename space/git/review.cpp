#include "space/git/review.h"

#include <filesystem>
#include <map>

#include "core/path.h"

namespace git {

namespace {

namespace fs = std::filesystem;

// The NUL-separated fields of a `-z` listing.
std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\0', from);
        if (end == std::string_view::npos) end = text.size();
        if (end > from) out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

using Changes = std::map<std::string, char>;  // path -> status letter

// `--name-status -z` output: a status, then its path, field after field.
void add_name_status(Changes& changes, std::string_view text) {
    const std::vector<std::string_view> parts = fields(text);
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) changes[std::string(parts[i + 1])] = parts[i].front();
}

bool is_there(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The worktree is the branch's own checkout: a worktree folder elsewhere
// (or none) would make git read the wrong files, or a repository above it.
bool own_checkout(std::string_view worktree, std::string_view branch) {
    if (worktree.empty() || !is_there(core::path_from_utf8(worktree) / ".git")) return false;
    auto head = run_git(GitKind::Read, worktree, {"symbolic-ref", "--short", "-q", "HEAD"});
    return head && trim_ascii(*head) == branch;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> branch_review_changes(std::string_view project,
                                                                           std::string_view worktree,
                                                                           std::string_view branch,
                                                                           std::string_view base) {
    for (std::string_view name : {branch, base})
        if (!usable_ref(name)) return std::unexpected(unusable_ref(name));
    const std::string b(branch);
    if (!run_git(GitKind::Read, project, {"rev-parse", "--verify", "-q", "refs/heads/" + b}))
        return std::unexpected("The branch " + b + " is not there any more.");
    Changes changes;
    if (own_checkout(worktree, branch)) {
        // The files as Approve will commit them: the working tree against
        // where the branch left its base, and the files git does not track
        // yet but does not ignore.
        auto from = run_git(GitKind::Read, project, {"merge-base", std::string(base), b});
        if (!from) return std::unexpected(from.error());
        auto diff = run_git(GitKind::Read, worktree, {"diff", "--name-status", "--no-renames", "-z", trim_ascii(*from), "--"});
        if (!diff) return std::unexpected(diff.error());
        add_name_status(changes, *diff);
        auto untracked = run_git(GitKind::Read, worktree, {"ls-files", "--others", "--exclude-standard", "-z"});
        if (!untracked) return std::unexpected(untracked.error());
        for (std::string_view path : fields(*untracked)) {
            // A file the branch deleted and the agent wrote again is changed,
            // not added.
            auto [at, added] = changes.try_emplace(std::string(path), 'A');
            if (!added && at->second == 'D') at->second = 'M';
        }
    } else {
        auto diff = run_git(GitKind::Read, project,
                                    {"diff", "--name-status", "--no-renames", "-z", std::string(base) + "..." + b, "--"});
        if (!diff) return std::unexpected(diff.error());
        add_name_status(changes, *diff);
    }
    std::vector<std::string> lines;
    for (const auto& [path, status] : changes) lines.push_back(std::string(1, status) + "\t" + path);
    return lines;
}

}  // namespace git
