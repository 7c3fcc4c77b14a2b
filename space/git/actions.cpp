/*
 * Runs the Git panel's actions and builds the command that sets up the GitHub CLI. run_git_action
 * sends commit, switch and publish to helpers that check first and then change something; the
 * simpler actions become one argument list for git. Failures come back as a sentence to show,
 * often git's or gh's own words. The set-up half checks the host name, puts it into a PowerShell
 * script and encodes that for the command line, or calls gh directly on other systems.
 */
#include "space/git/actions.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "core/path.h"
#include "core/utf8.h"
#include "plat/host.h"
#include "space/git/run.h"

namespace git {

namespace {

constexpr std::string_view kGhDownloadPage = "https://cli.github.com/";

// Compares plain ASCII ranges, so the result does not depend on the locale, and bytes of
// multi-byte UTF-8 characters do not match.
bool is_ascii_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A path that ends in a separator has an empty filename, so the loop steps up until there is one:
// /a/b/ gives b. The has_relative_path test ends the loop at a bare root, whose parent is itself
// and which would otherwise repeat forever.
std::string last_component(std::string_view project) {
    std::filesystem::path path = core::path_from_utf8(project);
    while (!path.empty() && !path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return trim_ascii(core::valid_utf8(core::path_to_utf8(path.filename())));
}

// Returns inside the loop on purpose: only the first nonblank line is wanted, and text without one
// gives an empty string.
std::string first_error_line(std::string_view error) {
    for (const std::string& line : nonblank_lines(error)) return trim_ascii(line);
    return {};
}

// The committed file that stops publishing, if any.
std::expected<std::optional<std::string>, std::string> committed_env_file(std::string_view project) {
    // With -z git ends each path with a NUL and does not quote unusual names, so the names can be
    // compared as they are.
    auto listed = run_git(GitKind::Read, project, {"ls-files", "-z"});
    if (!listed) return std::unexpected(listed.error());
    std::string_view rest = *listed;
    while (!rest.empty()) {
        std::size_t end = rest.find('\0');
        std::string_view path = rest.substr(0, end);
        // A last path without a closing NUL uses up the rest; otherwise the step is one past the
        // NUL. Either way rest gets shorter, so the loop ends.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (is_secret_env_file(path)) return std::string(path);
    }
    return std::nullopt;
}

// The checks run in order before gh starts, since gh creates the repository and pushes in one go.
// A commit must exist, no remote may be set, and no tracked path may look like a secret env file.
std::expected<void, std::string> publish(std::string_view project, bool is_public) {
    if (!run_git(GitKind::Read, project, {"rev-parse", "--verify", "-q", "HEAD"}))
        return std::unexpected(std::string("Nothing is committed yet: commit something first."));
    if (has_git_remote(project)) return std::unexpected(std::string("It has a remote already."));
    auto env_file = committed_env_file(project);
    if (!env_file) return std::unexpected(env_file.error());
    if (*env_file) return std::unexpected(std::string("A .env file is committed: take it out of Git first, then publish."));

    GhCommand command = gh_command();
    // The name stands where gh expects a plain argument. publish_repository_name trims leading
    // dashes, so gh cannot take it for an option.
    command.args = {"repo",
                    "create",
                    publish_repository_name(project),
                    is_public ? "--public" : "--private",
                    "--source=" + std::string(project),
                    "--remote=origin",
                    "--push"};
    command.folder = std::string(project);
    auto run = command.run();
    if (!run) {
        // A program that is not there gets advice on installing it; other failures to start keep
        // the system's message.
        if (run.error().missing)
            return std::unexpected(
                std::string("The GitHub CLI (gh) is not installed. Install it and sign in with gh auth login."));
        return std::unexpected("gh could not run: " + run.error().message);
    }
    if (run->exit_code == 0) return {};
    // Signed out, gh names its login command; where it thinks it runs
    // unattended (CI set) it asks for a token instead.
    if (run->error.find("gh auth login") != std::string::npos ||
        run->error.find("set the GH_TOKEN environment variable") != std::string::npos)
        return std::unexpected(std::string("Sign in to GitHub first: run gh auth login in a terminal."));
    // For other failures gh's first nonblank error line is shown, with a fixed sentence when it
    // printed none.
    std::string line = first_error_line(run->error);
    return std::unexpected(line.empty() ? std::string("gh could not create the repository") : line);
}

std::expected<void, std::string> commit_all(std::string_view project, std::string_view message) {
    if (message.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return std::unexpected(std::string("Write a message for the commit first."));
    // The pathspec :/ means the top of the working tree, so changes outside the project folder are
    // staged too when the project is a subfolder of the repository. The -- ends the options.
    if (auto add = run_git(GitKind::Change, project, {"add", "-A", "--", ":/"}); !add)
        return std::unexpected(add.error());
    // git's own words for this are its status, whose first line names the branch only.
    if (run_git(GitKind::Read, project, {"diff", "--cached", "--quiet"}))
        return std::unexpected(std::string("There is nothing to commit: no file changed."));
    // The user's own commit carries the user's identity: without one, git's
    // refusal is the message. The message is the argument after -m, never
    // read as an option.
    if (auto commit = run_git(GitKind::Change, project, {"commit", "-q", "-m", std::string(message)}); !commit)
        return std::unexpected(commit.error());
    return {};
}

std::expected<void, std::string> switch_branch(std::string_view project, std::string_view branch,
                                               const std::optional<GitStatus>& last) {
    if (!usable_ref(branch)) return std::unexpected(unusable_ref(branch));
    // Only a branch in the last status is accepted. This also shows that last holds a value, which
    // the reading of last->entries further down relies on.
    const bool listed = last && std::find(last->branches.begin(), last->branches.end(), branch) != last->branches.end();
    if (!listed) return std::unexpected("There is no branch " + std::string(branch) + " here.");
    // With --no-guess git does not create a local branch from a remote one of the same name.
    auto switched = run_git(GitKind::Change, project, {"switch", "--no-guess", std::string(branch)});
    if (switched) return {};
    // git's first line ends in a colon before the files it lists: name them.
    std::string message = switched.error();
    if (message.ends_with(':')) {
        std::vector<std::string> blocking;
        // Lists the files that differ between the current commit and the branch; the closing --
        // makes git read both names as revisions, not paths. A file blocks the switch when it is
        // in this list and also changed in the last status, untracked ones aside.
        auto differ = run_git(GitKind::Read, project, {"diff", "--name-only", "HEAD", std::string(branch), "--"});
        if (differ)
            for (const std::string& path : nonblank_lines(*differ))
                for (const StatusEntry& entry : last->entries)
                    if (entry.path == trim_ascii(path) && entry.unstaged != '?') blocking.push_back(entry.path);
        // Two blocking files give "...: a.txt, b.txt. Commit them first." Without a match, the
        // message ends with the general advice instead.
        for (std::size_t i = 0; i < blocking.size(); ++i) message += (i == 0 ? " " : ", ") + core::valid_utf8(blocking[i]);
        message += blocking.empty() ? " commit your changes first." : ". Commit them first.";
    }
    return std::unexpected(message);
}

// Writes one 16-bit unit, low byte first: 0x0067 becomes 67 00. Code points from 0x10000 up must
// be split into two units before they get here.
void append_utf16le(std::string& out, std::uint32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

}  // namespace

std::vector<std::string> git_action_arguments(GitPanelAction action, const std::optional<GitStatus>& last) {
    switch (action) {
    case GitPanelAction::CreateRepository: return {"init", "-q"};
    case GitPanelAction::Pull: return {"pull", "--ff-only"};
    case GitPanelAction::Push:
        // The first push of a branch names origin and sets the upstream, so later pushes and pulls
        // need no arguments. Without a status the upstream is unknown, and plain push leaves the
        // decision to git.
        if (last && !last->upstream) return {"push", "-u", "origin", "HEAD"};
        return {"push"};
    case GitPanelAction::Fetch: return {"fetch", "--prune"};
    case GitPanelAction::PublishPublic:
    case GitPanelAction::PublishPrivate:
    case GitPanelAction::ReadAgain:
    case GitPanelAction::Commit:
    // These actions have no single git command and give an empty list; run_git_action handles them
    // before it asks for arguments.
    case GitPanelAction::SwitchBranch: break;
    }
    return {};
}

std::expected<void, std::string> run_git_action(std::string_view project, GitPanelAction action,
                                                const std::optional<GitStatus>& last, std::string_view text) {
    switch (action) {
    case GitPanelAction::ReadAgain: return {};
    case GitPanelAction::Commit: return commit_all(project, text);
    case GitPanelAction::SwitchBranch: return switch_branch(project, text, last);
    case GitPanelAction::PublishPublic: return publish(project, true);
    case GitPanelAction::PublishPrivate: return publish(project, false);
    // The cases that break out of the switch are exactly those for which git_action_arguments has
    // a command. A new action needs a place in both switches, or git would be run without
    // arguments.
    case GitPanelAction::CreateRepository:
    case GitPanelAction::Pull:
    case GitPanelAction::Push:
    case GitPanelAction::Fetch: break;
    }
    auto ran = run_git(GitKind::Change, project, git_action_arguments(action, last));
    if (!ran) return std::unexpected(ran.error());
    return {};
}

std::string publish_repository_name(std::string_view project) {
    const std::string component = last_component(project);
    std::string name;
    // Steps by whole characters, not bytes, so a two-byte letter such as é becomes one dash. The
    // folder "My App (é)" turns into "My-App----", and trimming leaves "My-App".
    for (std::size_t at = 0; at < component.size();) {
        core::DecodedChar c = core::decode_utf8(component, at);
        at += c.length;
        const bool ascii = c.code < 0x80;
        const char ch = static_cast<char>(c.code);
        name += ascii && (is_ascii_letter_or_digit(ch) || ch == '-' || ch == '.' || ch == '_') ? ch : '-';
    }
    std::size_t first = name.find_first_not_of("-.");
    // Covers an empty name as well as one made only of dashes and dots, such as a folder name
    // written wholly in non-Latin letters.
    if (first == std::string::npos) return "project";
    std::size_t last = name.find_last_not_of("-.");
    return name.substr(first, last - first + 1);
}

bool is_secret_env_file(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == ".env") return true;
    // The dot after .env is required, so .env.local counts but .envrc does not. The comparison is
    // case-sensitive.
    if (!name.starts_with(".env.")) return false;
    return name != ".env.example" && name != ".env.sample";
}

// gh_setup_script_text puts the host into PowerShell code without quotes, so this check decides
// what can get there. Letters, digits, dashes, dots and one port colon leave no room for spaces,
// quotes or semicolons.
bool usable_host(std::string_view host) {
    std::string_view name = host;
    if (std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        // The text after the first colon must be one to five digits. A second colon falls into
        // this part and is refused, so ::1 does not pass.
        std::string_view port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (c < '0' || c > '9') return false;
        name = host.substr(0, colon);
    }
    if (name.empty() || name.size() > 253) return false;
    std::size_t label = 0;
    // Runs one step past the end so that the last label is closed by the same code as the others.
    // The label == 0 test comes first and keeps name[i - 1] from being read at i = 0. Names like
    // "a..b", "a." and "a-.b" are refused here.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '.') {
            if (label == 0 || label > 63 || name[i - 1] == '-') return false;
            label = 0;
            continue;
        }
        const char c = name[i];
        if (!is_ascii_letter_or_digit(c) && c != '-') return false;
        if (label == 0 && c == '-') return false;
        ++label;
    }
    return true;
}

// The host goes into the text as given, so callers check it with usable_host first, as
// gh_setup_command does. The script refreshes Path after winget runs, because a process keeps the
// Path it started with and would not find the new gh.exe.
std::string gh_setup_script_text(std::string_view host) {
    const std::string h(host), page(kGhDownloadPage);
    // The array size must match the number of lines: a spare element would add an empty line, and
    // one too few would not compile. Two entries are split over two literals that the compiler
    // joins. The script tests $LASTEXITCODE after gh because a native program's exit code does not
    // trigger the catch block by itself.
    const std::array<std::string, 30> lines = {
        "$ErrorActionPreference = 'Stop'",
        "$ProgressPreference = 'SilentlyContinue'",
        "function Update-SessionPath {",
        "  $machine = [Environment]::GetEnvironmentVariable('Path', 'Machine')",
        "  $user = [Environment]::GetEnvironmentVariable('Path', 'User')",
        "  $env:Path = $machine + ';' + $user",
        "}",
        "try {",
        "  Update-SessionPath",
        "  if (-not (Get-Command gh.exe -ErrorAction SilentlyContinue)) {",
        "    if (-not (Get-Command winget -ErrorAction SilentlyContinue)) {",
        "      throw 'winget is not available. Install the GitHub CLI from " + page + ", then try again.'",
        "    }",
        "    Write-Host 'Installing the GitHub CLI (Windows may ask for permission)...'",
        "    winget install -e --id GitHub.cli --accept-source-agreements --accept-package-agreements",
        "    Update-SessionPath",
        "    if (-not (Get-Command gh.exe -ErrorAction SilentlyContinue)) {",
        "      throw 'The GitHub CLI did not install. Get it from " + page + ", then try again.'",
        "    }",
        "  }",
        "  gh.exe auth status --hostname " + h + " *> $null",
        "  if ($LASTEXITCODE -ne 0) {",
        "    Write-Host ''; Write-Host 'Sign in to GitHub: copy the code below, press Enter, and paste it in the "
        "browser page that opens.'",
        "    gh.exe auth login --hostname " + h + " --git-protocol https --web",
        "    if ($LASTEXITCODE -ne 0) { throw 'The sign-in did not finish. Run it again from the Git panel.' }",
        "  }",
        "  Write-Host ''",
        "  Write-Host 'GitHub is ready. Back in tessaloo, Publish to GitHub is on in the Git panel.' -ForegroundColor "
        "Green",
        "} catch {",
        "  Write-Host $_.Exception.Message -ForegroundColor Red; }",
    };
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

std::string encode_powershell_command(std::string_view text) {
    std::string utf16;
    for (std::size_t at = 0; at < text.size();) {
        core::DecodedChar c = core::decode_utf8(text, at);
        at += c.length;
        // Characters above U+FFFF need a surrogate pair. For U+1F600, v is 0xF600, which gives
        // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c.code >= 0x10000) {
            const std::uint32_t v = c.code - 0x10000;
            append_utf16le(utf16, 0xD800 + (v >> 10));
            append_utf16le(utf16, 0xDC00 + (v & 0x3FF));
        } else {
            append_utf16le(utf16, c.code);
        }
    }
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each three bytes become four digits of six bits, with = where the last group is short. The
    // text "g" is the bytes 67 00, so the block is 0x670000 and the result is "ZwA=". The casts to
    // unsigned char keep high bytes from being sign-extended over the rest of the block.
    for (std::size_t i = 0; i < utf16.size(); i += 3) {
        std::uint32_t block = static_cast<unsigned char>(utf16[i]) << 16;
        if (i + 1 < utf16.size()) block |= static_cast<unsigned char>(utf16[i + 1]) << 8;
        if (i + 2 < utf16.size()) block |= static_cast<unsigned char>(utf16[i + 2]);
        out += kDigits[(block >> 18) & 63];
        out += kDigits[(block >> 12) & 63];
        out += i + 1 < utf16.size() ? kDigits[(block >> 6) & 63] : '=';
        out += i + 2 < utf16.size() ? kDigits[block & 63] : '=';
    }
    return out;
}

std::expected<CommandLine, SetupRefusal> gh_setup_command(std::string_view host, bool windows,
                                                          const std::optional<std::string>& gh) {
    // Checked before the system is looked at, since both commands carry the host. The refusal
    // quotes it through valid_utf8, so stray bytes do not reach the message.
    if (!usable_host(host))
        return std::unexpected(SetupRefusal{"The GitHub set-up did not start",
                                            "\"" + core::valid_utf8(host) + "\" is not a host name."});
    // The Windows branch ignores gh, because the script looks for gh.exe itself and installs it if
    // needed. Base64 has no spaces or quotes, so the script goes through the command line
    // unchanged, and -NoProfile keeps the user's profile scripts out of the run.
    if (windows)
        return CommandLine{"powershell.exe",
                           {"-NoProfile", "-EncodedCommand", encode_powershell_command(gh_setup_script_text(host))}};
    if (!gh)
        return std::unexpected(SetupRefusal{
            "The GitHub CLI (gh) is not installed.",
            "Install it with your system's package manager (Debian: gh), then try again."});
    return CommandLine{*gh, {"auth", "login", "--hostname", std::string(host), "--git-protocol", "https", "--web"}};
}

std::expected<CommandLine, SetupRefusal> write_gh_setup_script(std::string_view host) {
    // Keeps the lookups on this machine apart from the choice of command, so gh_setup_command
    // depends on its arguments and can be tried for either system.
    return gh_setup_command(host, plat::command_rules().windows_lookup, locate_gh());
}

}  // namespace git
