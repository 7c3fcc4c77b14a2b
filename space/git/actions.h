#pragma once
// The Git panel's repository actions (create the repository, pull, push,
// fetch, publish to GitHub) and the command that installs the GitHub CLI
// and signs in. Each action blocks until git or gh ends, so callers are
// background threads.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/git/status.h"

namespace git {

enum class GitPanelAction : std::uint8_t {
    PublishPublic = 0,
    PublishPrivate = 1,
    ReadAgain = 2,  // nothing runs: only the status is read again
    CreateRepository = 3,
    Pull = 4,
    Push = 5,
    Fetch = 6,
    Commit = 7,        // stages every changed file and commits them with the text as message
    SwitchBranch = 8,  // switches to the local branch the text names
};
// The Git panel's request: one action on the open project, run by the
// project's Git job (ReadAgain only reads the status again).
struct RunPanelAction {
    GitPanelAction action = GitPanelAction::ReadAgain;
    std::string text = {};  // the commit's message, or the branch to switch to
};

// The git arguments of the actions that run git (create, pull, push,
// fetch); a push sets the upstream when the last status has none (a plain
// push without any status).
std::vector<std::string> git_action_arguments(GitPanelAction action, const std::optional<GitStatus>& last);

// Nothing when it worked, else a sentence to show. `text` is the
// RunPanelAction's. A commit needs a message that is not blank; a switch
// needs a branch the last status listed, and git's own words say why it
// refused one (changes in the folder that the switch would overwrite).
std::expected<void, std::string> run_git_action(std::string_view project, GitPanelAction action,
                                                const std::optional<GitStatus>& last, std::string_view text = {});

// The GitHub repository name for a project folder: what is not an ASCII
// letter, digit, "-", "." or "_" becomes "-", "-" and "." are trimmed from
// both ends, and an empty name is "project".
std::string publish_repository_name(std::string_view project);
// A committed file that likely holds secrets: ".env" or ".env.*" in any
// folder, but not ".env.example" nor ".env.sample".
bool is_secret_env_file(std::string_view path);

// A program and its arguments, started without a shell.
struct CommandLine {
    std::string program;
    std::vector<std::string> args;
    bool operator==(const CommandLine&) const = default;
};
// Why the set-up did not start, as a title and a text.
struct SetupRefusal {
    std::string title;
    std::string text;
    bool operator==(const SetupRefusal&) const = default;
};
inline constexpr std::string_view kGithubHost = "github.com";

// A host name (letters, digits, "-", dots between labels) with an optional
// decimal port.
bool usable_host(std::string_view host);
// The PowerShell text that installs the GitHub CLI with winget when it is
// missing and signs in to `host` through the browser.
std::string gh_setup_script_text(std::string_view host);
// Base64 of the text as UTF-16 little-endian, as -EncodedCommand takes it.
std::string encode_powershell_command(std::string_view text);
// The set-up for this kind of system. Windows runs the script itself,
// given on the command line (no file that could be swapped); elsewhere the
// GitHub CLI at `gh` signs in, and without it nothing runs.
std::expected<CommandLine, SetupRefusal> gh_setup_command(std::string_view host, bool windows,
                                                          const std::optional<std::string>& gh);
// gh_setup_command for this machine: the system the program runs on and
// the GitHub CLI found now. Writes no file.
std::expected<CommandLine, SetupRefusal> write_gh_setup_script(std::string_view host = kGithubHost);

}  // namespace git
