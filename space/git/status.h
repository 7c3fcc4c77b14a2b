#pragma once
// The state of a project's repository as the Git panel shows it: branch and
// upstream, how far ahead or behind, each changed file, the remote "origin"
// (never with the user name or token an address may hold), and whether the
// GitHub CLI is there and signed in. Read with reading git commands only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace git {

// One changed path; a letter of git's porcelain ("M", "A", "D", "R", "C"),
// "?" for untracked and "U" for a conflict (unstaged, nothing staged).
struct StatusEntry {
    // As git gave it, bytes unchanged: one that is not valid UTF-8 still
    // names its file for git and the file system (entry_text draws it).
    std::string path;
    std::optional<char> staged;
    std::optional<char> unstaged;
    // A submodule with edits inside it (unstaged "M"): a tracked file
    // changed, a change staged in its own index, or a new file.
    bool changes_inside = false;
    bool operator==(const StatusEntry&) const = default;
};

// What a row says of a submodule with edits inside it.
inline constexpr std::string_view kChangesInside = "changes inside";
// What a row shows of an entry: its path with each broken byte as U+FFFD,
// and kChangesInside after a submodule with edits inside it.
std::string entry_text(const StatusEntry& entry);

enum class GithubState : std::uint8_t { SignedIn = 0, CliMissing = 1, SignedOut = 2 };

// The branch of a status read when no branch is checked out.
inline constexpr std::string_view kDetachedBranch = "HEAD (detached)";

struct GitStatus {
    std::string top;     // the repository's top folder, with "/"
    std::string branch;  // kDetachedBranch when no branch is checked out
    std::vector<StatusEntry> entries;
    std::optional<std::string> upstream;
    std::optional<std::string> head;        // none before the first commit
    std::optional<std::string> remote;      // "owner/repo", "host/path" or a folder
    std::optional<std::string> remote_web;  // for a GitHub remote only
    std::optional<std::string> remote_host;  // lower case; none for a folder
    std::vector<std::string> branches;       // the local branches, in git's order
    std::uint32_t ahead = 0;
    std::uint32_t behind = 0;
    bool has_remote = false;
    GithubState github = GithubState::SignedOut;
    bool operator==(const GitStatus&) const = default;
};

struct NotRepository {
    bool operator==(const NotRepository&) const = default;
};
struct StatusFailed {
    std::string message;
    bool operator==(const StatusFailed&) const = default;
};
using StatusRead = std::variant<NotRepository, StatusFailed, GitStatus>;

// Whether `folder` or a folder above it holds a ".git"; no git runs.
bool inside_repository(std::string_view folder);

StatusRead read_git_status(std::string_view folder);

// Marks each of `submodules` (paths relative to `top`) whose checkout has
// edits inside (changes_inside) as modified with changes inside, adding its entry among
// the tracked ones in path order when git listed none. Nothing runs.
void add_changes_inside(std::vector<StatusEntry>& entries, std::string_view top,
                        const std::vector<std::string>& submodules);

// The parts of `git status --porcelain=v1 -b -z` output.
struct PorcelainStatus {
    std::string branch;
    std::optional<std::string> upstream;
    std::uint32_t ahead = 0;
    std::uint32_t behind = 0;
    std::vector<StatusEntry> entries;
};
PorcelainStatus parse_porcelain_status(std::string_view output);

// How a remote address is shown: its user-info is always left out.
struct ShownRemote {
    std::string remote;
    std::optional<std::string> web;
    std::optional<std::string> host = {};  // none for a folder or an address without one
    bool operator==(const ShownRemote&) const = default;
};
ShownRemote parse_remote_address(std::string_view address);
// Whether a remote's host (as ShownRemote gives it) is GitHub's.
bool github_host(std::string_view host);
// The local branch names in `git for-each-ref --format=%(refname)
// refs/heads/` output: each line's "refs/heads/" taken off, others skipped.
std::vector<std::string> parse_local_branches(std::string_view output);

// What the GitHub sign-in state is told from.
struct GithubFacts {
    bool cli_found = false;
    std::optional<std::string> gh_token;
    std::optional<std::string> github_token;
    std::optional<std::string> hosts_file;  // hosts.yml's text; none when unreadable
};
GithubState github_sign_in(const GithubFacts& facts);
// The facts of this machine: the CLI, the two variables and the CLI's hosts.yml.
GithubFacts read_github_facts();

}  // namespace git
