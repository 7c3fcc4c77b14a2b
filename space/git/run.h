#pragma once
// The one way the program runs git and the GitHub CLI: as an argument list,
// never through a shell, without a window, with empty input and both output
// streams drained while the child runs (plat::run_captured). Each call blocks
// until the child has exited, or half an hour has passed and it was ended with
// everything it started, so callers are background threads, never the UI
// thread. What a
// failing command printed becomes one short line a view shows unchanged.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/launch.h"

namespace git {

// The output, or a one-line message.
using GitResult = std::expected<std::string, std::string>;
using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// What a git command may start of the repository's choosing. A project
// folder can come from anyone (an archive, a shared folder), and its
// .git/config and .gitattributes can name programs for git to run.
enum class GitKind : std::uint8_t {
    // Looks at the repository: nothing its settings name runs (no file
    // system monitor, hook, filter, external diff, text conversion, pager
    // or signature program), and no git runs inside a submodule.
    Read,
    // Changes the repository because the user asked (a task's worktree and
    // commit, a merge, the Git panel's actions): hooks and filters run as
    // git runs them for the user; the file system monitor never does.
    Change,
};

// The whole argument list of a git command of `kind`: git's options, "-C"
// `folder` (left out when empty), then `args`, which begin with the command's
// name. A read that may look at working-tree files first asks git, with
// `env`, which filter drivers are configured, to switch each one off.
std::expected<std::vector<std::string>, std::string> git_arguments(GitKind kind, std::string_view folder,
                                                                   const std::vector<std::string>& args,
                                                                   const EnvPairs& env = {});

// git's output untrimmed (decoded as UTF-8, bad bytes as U+FFFD), so that
// it can be kept in the program's JSON files.
GitResult run_git(GitKind kind, std::string_view folder, const std::vector<std::string>& args,
                  const EnvPairs& env = {});
// The same with git's output bytes as git printed them, for paths the Git
// panel reads: one that is not valid UTF-8 still names its file in the
// next git call or file operation, and only what draws it shows U+FFFD.
// A failure's message is valid UTF-8.
GitResult run_git_bytes(GitKind kind, std::string_view folder, const std::vector<std::string>& args,
                        const EnvPairs& env = {});
// Nothing, or four options naming a stand-in author when the repository
// has no e-mail configured; put before every command that makes a commit.
std::vector<std::string> git_identity_args(std::string_view folder);
bool has_git_remote(std::string_view folder);

// The first line of git's failure text that says something, without its
// "fatal: " and then "error: " prefixes; "git failed" when none does.
std::string git_message(std::string_view error_output, std::string_view output);

// A finished child's exit code and what it printed.
struct Captured {
    std::int32_t exit_code = 0;
    std::string output;
    std::string error;
};
struct StartFailure {
    bool missing = false;  // the program was not found
    std::string message;
};
// Starts `program` (a bare name is looked up on PATH) with `env` applied to
// this process's environment, waits for it and keeps all it printed
// (decoded as UTF-8, bad bytes as U+FFFD). One that has not ended within
// the half hour is ended: exit code -1, and the error output says so.
std::expected<Captured, StartFailure> run_captured(std::string_view program, const std::vector<std::string>& args,
                                                   const plat::EnvChanges& env, std::string_view folder);

// Whether `name` is one of git's variables that send it to another
// repository, index or object store, or to other settings: GIT_DIR,
// GIT_WORK_TREE, GIT_INDEX_FILE, GIT_OBJECT_DIRECTORY,
// GIT_ALTERNATE_OBJECT_DIRECTORIES, GIT_COMMON_DIR, GIT_NAMESPACE,
// GIT_CEILING_DIRECTORIES, GIT_CONFIG, GIT_CONFIG_GLOBAL, GIT_CONFIG_SYSTEM,
// GIT_CONFIG_COUNT, GIT_CONFIG_KEY_<n>, GIT_CONFIG_VALUE_<n> and
// GIT_CONFIG_PARAMETERS. Started from a git hook or from a terminal in
// another repository, the program holds them, and every git call would
// read and write that repository instead of the project's.
bool redirects_git(std::string_view name);
// The environment changes of every program started to run git (git, and
// the GitHub CLI, which runs git): each variable of this process that
// redirects_git (names compared as the system compares them) removed, the
// rest kept, then `env` set.
plat::EnvChanges git_environment(const EnvPairs& env = {});

// The GitHub CLI's path, or nothing.
std::optional<std::string> locate_gh();
// Environment for a program that runs git itself (the GitHub CLI): its git
// commands never start the repository's file system monitor. Set after
// git_environment, which removes any settings this process passes to git.
EnvPairs git_fsmonitor_off_env();

// A GitHub CLI command, prepared but not started.
struct GhCommand {
    std::string program;  // the located path, or "gh"
    plat::EnvChanges env;  // git_environment with GH_PROMPT_DISABLED, NO_COLOR, git_fsmonitor_off_env
    std::vector<std::string> args;
    std::string folder;
    std::expected<Captured, StartFailure> run() const;
};
GhCommand gh_command();
// gh's output trimmed, or its first error line.
GitResult run_gh(std::string_view folder, const std::vector<std::string>& args);

// A branch name or commit id that may stand in an argument list: not
// empty, not read as an option (no leading "-"), without blanks, control
// characters or "..". Task files can be edited by hand, so their names are
// checked before git sees them.
bool usable_ref(std::string_view name);
// "<name> is not a usable branch or commit name".
std::string unusable_ref(std::string_view name);

// Text before the first line feed, trimmed of ASCII white space.
std::string trim_ascii(std::string_view text);
std::vector<std::string> nonblank_lines(std::string_view text);

}  // namespace git
