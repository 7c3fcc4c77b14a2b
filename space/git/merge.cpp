#include "space/git/merge.h"

#include <cctype>
#include <filesystem>

#include "core/path.h"
#include "plat/paths.h"
#include "space/git/branches.h"

namespace git {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

std::vector<std::string> conflicting_files(std::string_view folder) {
    std::vector<std::string> files;
    if (auto diff = run_git(GitKind::Read, folder, {"diff", "--name-only", "--diff-filter=U"}))
        for (const std::string& line : nonblank_lines(*diff)) files.push_back(trim_ascii(line));
    return files;
}

std::expected<void, std::string> branch_check(std::string_view project, std::string_view base) {
    auto head = run_git(GitKind::Read, project, {"symbolic-ref", "--short", "-q", "HEAD"});
    const std::string current = head ? trim_ascii(*head) : std::string();
    if (current == base) return {};
    const std::string b(base);
    if (!current.empty())
        return std::unexpected("Your project is on " + current + ", and this task started from " + b + ". Switch to " +
                               b + " first.");
    return std::unexpected("Your project has no branch checked out. Switch it to " + b + " first.");
}

std::string trimmed_or_empty(const GitResult& result) { return result ? trim_ascii(*result) : std::string(); }

}  // namespace

std::string name_status_path(std::string_view line) {
    std::size_t tab = line.find('\t');
    return std::string(tab == std::string_view::npos ? line : line.substr(tab + 1));
}

GitResult merge_task_branch(std::string_view project, std::string_view branch, std::string_view base) {
    if (!usable_ref(branch)) return std::unexpected(unusable_ref(branch));
    if (auto checked = branch_check(project, base); !checked) return std::unexpected(checked.error());
    auto merged =
        run_git(GitKind::Change, project,
                joined(git_identity_args(project), {"merge", "--no-ff", "--no-edit", "-q", std::string(branch)}));
    if (!merged) {
        const std::vector<std::string> files = conflicting_files(project);
        (void)run_git(GitKind::Change, project, {"merge", "--abort"});
        const std::string& m = merged.error();
        if (!files.empty())
            return std::unexpected("It clashes with changes already in your project (" + join(files, ", ") +
                                   "). Nothing was changed.");
        if (m.find("untracked working tree files") != std::string::npos)
            return std::unexpected(
                std::string("Files in your project that git doesn't track yet are in the way. Move or commit them first."));
        if (m.find("would be overwritten") != std::string::npos)
            return std::unexpected(
                std::string("Your project has unsaved changes to the same files. Commit or undo them first."));
        return std::unexpected(m);
    }
    const std::string head = trimmed_or_empty(run_git(GitKind::Read, project, {"rev-parse", "HEAD"}));
    const bool merge_commit = run_git(GitKind::Read, project, {"rev-parse", "--verify", "-q", "HEAD^2"}).has_value();
    (void)run_git(GitKind::Change, project, {"branch", "-d", std::string(branch)});
    return merge_commit ? head : std::string();
}

std::expected<void, std::string> check_project_for_task(std::string_view project, std::string_view base,
                                                        const std::vector<std::string>& changed) {
    if (auto checked = branch_check(project, base); !checked) return checked;
    std::vector<std::string> args = {"status", "--porcelain", "--untracked-files=no", "--"};
    for (const std::string& line : changed) args.push_back(name_status_path(line));
    auto status = run_git(GitKind::Read, project, args);
    if (!status) return std::unexpected(status.error());
    if (trim_ascii(*status).empty()) return {};
    return std::unexpected(
        std::string("Your project has unsaved changes to files this task changed. Commit or undo them first."));
}

std::optional<std::string> branch_tip_if_gone(const std::optional<std::string>& saved_tip, std::string_view project,
                                              std::string_view branch) {
    if (!saved_tip) return std::nullopt;
    if (run_git(GitKind::Read, project, {"rev-parse", "--verify", "-q", "refs/heads/" + std::string(branch)}))
        return std::nullopt;
    return saved_tip;
}

std::expected<void, std::string> remake_task_branch(std::string_view project, std::string_view branch,
                                                    std::string_view commit) {
    const std::string name(branch);
    (void)run_git(GitKind::Change, project, {"worktree", "prune"});
    (void)run_git(GitKind::Change, project, {"branch", "-D", name});
    auto temp = plat::make_private_temp_folder("tessaloo-rewind-");
    if (!temp) return std::unexpected("no private temporary folder: " + temp.error());
    const std::string folder = core::path_to_utf8(core::path_from_utf8(*temp) / "work");
    auto cleanup = [&] {
        std::error_code ec;
        fs::remove_all(core::path_from_utf8(*temp), ec);
        (void)run_git(GitKind::Change, project, {"worktree", "prune"});
    };
    auto added = run_git(GitKind::Change, project, {"worktree", "add", "-q", "-b", name, folder, std::string(commit)});
    if (!added) {
        cleanup();
        return std::unexpected(added.error());
    }
    auto reverted = run_git(GitKind::Change, folder,
                            joined(git_identity_args(folder), {"revert", "--no-edit", std::string(commit)}));
    if (!reverted) {
        (void)run_git(GitKind::Change, folder, {"revert", "--abort"});
        (void)run_git(GitKind::Change, project, {"worktree", "remove", "--force", folder});
        cleanup();
        (void)run_git(GitKind::Change, project, {"branch", "-D", name});
        return std::unexpected(reverted.error());
    }
    (void)run_git(GitKind::Change, project, {"worktree", "remove", "--force", folder});
    cleanup();
    return {};
}

std::expected<RewindOutcome, std::string> rewind_task_work(const RewindInput& input) {
    for (const std::string& name : {input.branch, input.pr_branch.value_or(input.branch)})
        if (!usable_ref(name)) return std::unexpected(unusable_ref(name));
    if (!input.merge_commit.empty() && !usable_ref(input.merge_commit)) return std::unexpected(unusable_ref(input.merge_commit));
    const std::string_view project = input.project;
    std::string commit = input.merge_commit;
    if (input.pr_branch) {
        auto state = run_gh(project, {"pr", "view", *input.pr_branch, "--json", "state", "--jq", ".state"});
        if (!state) return std::unexpected(state.error());
        if (*state == "OPEN") {
            std::optional<std::string> tip;
            if (auto rev = run_git(GitKind::Read, project, {"rev-parse", "refs/heads/" + input.branch}))
                tip = trim_ascii(*rev);
            auto closed = run_gh(project, {"pr", "close", *input.pr_branch, "--delete-branch"});
            if (!closed) return std::unexpected(closed.error());
            if (auto gone = branch_tip_if_gone(tip, project, input.branch)) {
                auto made = run_git(GitKind::Change, project, {"branch", input.branch, *gone});
                if (!made) return std::unexpected(made.error());
            }
            return RewindOutcome{false, true};
        }
        if (*state != "MERGED") return RewindOutcome{};
        if (auto checked = check_project_for_task(project, input.base, input.changed); !checked)
            return std::unexpected(checked.error());
        if (auto pulled = run_git(GitKind::Change, project, {"pull", "--ff-only", "-q"}); !pulled)
            return std::unexpected("Your project could not be brought up to date with GitHub (" + pulled.error() +
                                   "). Pull it yourself, then try again.");
        auto oid = run_gh(project, {"pr", "view", *input.pr_branch, "--json", "mergeCommit", "--jq", ".mergeCommit.oid"});
        if (!oid) return std::unexpected(oid.error());
        if (oid->empty() || *oid == "null") return std::unexpected(std::string("GitHub did not say which commit merged it."));
        if (!usable_ref(*oid)) return std::unexpected(unusable_ref(*oid));
        commit = *oid;
    } else if (commit.empty()) {
        return RewindOutcome{};
    }

    if (auto checked = check_project_for_task(project, input.base, input.changed); !checked)
        return std::unexpected(checked.error());
    auto before = run_git(GitKind::Read, project, {"rev-parse", "HEAD"});
    if (!before) return std::unexpected(before.error());
    const bool merge = run_git(GitKind::Read, project, {"rev-parse", "--verify", "-q", commit + "^2"}).has_value();
    std::vector<std::string> args = joined(git_identity_args(project), {"revert", "--no-edit"});
    if (merge) args.insert(args.end(), {"-m", "1"});
    args.push_back(commit);
    auto reverted = run_git(GitKind::Change, project, args);
    if (!reverted) {
        const std::vector<std::string> files = conflicting_files(project);
        (void)run_git(GitKind::Change, project, {"revert", "--abort"});
        if (!files.empty())
            return std::unexpected("A later change touched the same lines (" + join(files, ", ") +
                                   "). Nothing was changed.");
        return std::unexpected(reverted.error() + " Nothing was changed.");
    }
    auto after = run_git(GitKind::Read, project, {"rev-parse", "HEAD"});
    if (!after) return std::unexpected(after.error());
    if (auto made = remake_task_branch(project, input.branch, trim_ascii(*after)); !made) {
        (void)run_git(GitKind::Change, project, {"reset", "-q", "--keep", trim_ascii(*before)});
        return std::unexpected("The task's branch could not be made again (" + made.error() + "). Nothing was changed.");
    }
    return RewindOutcome{true, false};
}

GitResult open_pull_request(std::string_view project, std::string_view branch, std::string_view base,
                            std::string_view title, std::string_view body) {
    for (std::string_view name : {branch, base})
        if (!usable_ref(name)) return std::unexpected(unusable_ref(name));
    if (auto pushed = run_git(GitKind::Change, project, {"push", "-q", "-u", "origin", std::string(branch)}); !pushed)
        return pushed;
    GhCommand command = gh_command();
    // Values joined to their options, so a title beginning with "-" is never
    // read as an option of its own.
    command.args = {"pr", "create", "--head=" + std::string(branch), "--base=" + std::string(base),
                    "--title=" + std::string(title), "--body=" + std::string(body)};
    command.folder = std::string(project);
    auto run = command.run();
    if (!run) {
        if (run.error().missing) return std::unexpected(std::string("The GitHub CLI (gh) is not installed."));
        return std::unexpected("gh could not run: " + run.error().message);
    }
    if (run->exit_code == 0) {
        for (const std::string& line : nonblank_lines(run->output))
            if (std::string t = trim_ascii(line); t.starts_with("https://")) return t;
    }
    std::size_t at = 0;
    const std::string& err = run->error;
    while (at < err.size()) {
        while (at < err.size() && std::isspace(static_cast<unsigned char>(err[at]))) ++at;
        std::size_t end = at;
        while (end < err.size() && !std::isspace(static_cast<unsigned char>(err[end]))) ++end;
        std::string word = err.substr(at, end - at);
        if (word.starts_with("https://") && word.find("/pull/") != std::string::npos) return word;
        at = end;
    }
    for (const std::string& line : nonblank_lines(err)) return std::unexpected(trim_ascii(line));
    return std::unexpected(std::string("gh could not create the pull request"));
}

}  // namespace git
