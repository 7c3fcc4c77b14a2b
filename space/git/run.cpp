#include "space/git/run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/host.h"
#include "plat/paths.h"
#include "plat/search_path.h"

namespace git {

namespace {

// An address that names no mailbox, for commits in a repository without one.
constexpr std::string_view kStandInEmail = "tessaloo@localhost.invalid";

// A git or gh command here is a local read or change, or one fetch or push
// of a project: far past any of them, this only ends one that hangs.
constexpr std::chrono::minutes kCommandLimit{30};

// git's variables that point it elsewhere, besides GIT_CONFIG_KEY_<n> and
// GIT_CONFIG_VALUE_<n>.
constexpr std::string_view kRedirectingVariables[] = {
    "GIT_DIR",         "GIT_WORK_TREE",     "GIT_INDEX_FILE",    "GIT_OBJECT_DIRECTORY",
    "GIT_ALTERNATE_OBJECT_DIRECTORIES",     "GIT_COMMON_DIR",    "GIT_NAMESPACE",
    "GIT_CEILING_DIRECTORIES",              "GIT_CONFIG",        "GIT_CONFIG_GLOBAL",
    "GIT_CONFIG_SYSTEM", "GIT_CONFIG_COUNT", "GIT_CONFIG_PARAMETERS"};

// Reads that never open a working-tree file, so no filter can run in them.
constexpr std::string_view kContentFreeReads[] = {"config", "log", "remote", "rev-parse", "symbolic-ref"};

std::string first_nonblank_line(std::string_view text) {
    for (const std::string& line : nonblank_lines(text)) return trim_ascii(line);
    return {};
}

}  // namespace

std::string trim_ascii(std::string_view text) { return std::string(core::trim(text)); }

bool usable_ref(std::string_view name) {
    if (name.empty() || name.front() == '-' || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

std::string unusable_ref(std::string_view name) {
    return "\"" + std::string(name) + "\" is not a usable branch or commit name";
}

std::vector<std::string> nonblank_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t at = text.find('\n', from);
        if (at == std::string_view::npos) at = text.size();
        std::string_view line = text.substr(from, at - from);
        line = core::trim_end(line);
        if (!core::is_blank(line)) lines.emplace_back(line);
        from = at + 1;
    }
    return lines;
}

namespace {

std::expected<Captured, StartFailure> capture(std::string_view program, const std::vector<std::string>& args,
                                              const plat::EnvChanges& env, std::string_view folder, bool keep_bytes) {
    std::string path(program);
    const bool bare = program.find('/') == std::string_view::npos && program.find('\\') == std::string_view::npos;
    if (bare) {
        auto found = plat::find_program_on_path(program);
        if (!found) return std::unexpected(StartFailure{true, std::string(program) + " was not found on PATH"});
        path = *found;
    }
    plat::CapturePlan plan;
    plan.program = path;
    plan.args = args;
    plan.env = env;
    plan.folder = std::string(folder);
    auto run = plat::run_captured(plan, kCommandLimit);
    if (!run) return std::unexpected(StartFailure{run.error().missing, run.error().message});
    Captured captured;
    captured.exit_code = run->timed_out ? -1 : run->exit_code;
    captured.output = keep_bytes ? std::move(run->output) : core::valid_utf8(run->output);
    captured.error = core::valid_utf8(run->error);
    if (run->timed_out)
        captured.error = std::string(program) + " was stopped after " + std::to_string(kCommandLimit.count()) +
                         " minutes without ending.";
    return captured;
}

}  // namespace

std::expected<Captured, StartFailure> run_captured(std::string_view program, const std::vector<std::string>& args,
                                                   const plat::EnvChanges& env, std::string_view folder) {
    return capture(program, args, env, folder, false);
}

bool redirects_git(std::string_view name) {
    for (std::string_view exact : kRedirectingVariables)
        if (name == exact) return true;
    for (std::string_view prefix : {std::string_view("GIT_CONFIG_KEY_"), std::string_view("GIT_CONFIG_VALUE_")})
        if (name.starts_with(prefix) && name.size() > prefix.size()) return true;
    return false;
}

plat::EnvChanges git_environment(const EnvPairs& env) {
    // Windows reads its variables whatever their case.
    const bool fold_case = plat::command_rules().windows_lookup;
    plat::EnvChanges changes;
    for (const auto& [name, value] : plat::environment()) {
        std::string compared = name;
        if (fold_case)
            for (char& c : compared)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (redirects_git(compared)) changes.emplace_back(name, std::nullopt);
    }
    for (const auto& [name, value] : env) changes.emplace_back(name, value);
    return changes;
}

std::string git_message(std::string_view error_output, std::string_view output) {
    const std::string text = core::valid_utf8(trim_ascii(error_output).empty() ? output : error_output);
    for (const std::string& raw : nonblank_lines(text)) {
        std::string line = trim_ascii(raw);
        if (line.starts_with("hint:")) continue;
        std::string_view rest = line;
        while (rest.starts_with("fatal: ")) rest.remove_prefix(7);
        while (rest.starts_with("error: ")) rest.remove_prefix(7);
        return std::string(rest);
    }
    return "git failed";
}

namespace {

// git never asks for a user name or password: it fails instead.
std::expected<Captured, std::string> run_git_child(const std::vector<std::string>& all, const EnvPairs& env,
                                                   bool keep_bytes = false) {
    EnvPairs environment = env;
    environment.emplace_back("GIT_TERMINAL_PROMPT", "0");
    auto run = capture("git", all, git_environment(environment), {}, keep_bytes);
    if (!run) return std::unexpected("git could not run: " + run.error().message + ". Install git, or put it on PATH.");
    return *run;
}

// The names of the filter drivers git's settings define for `folder` ("x"
// of filter.x.clean). A name holding "=" cannot be given to "-c", so a read
// that would have to switch it off is refused.
std::expected<std::vector<std::string>, std::string> configured_filters(std::string_view folder, const EnvPairs& env) {
    auto all = git_arguments(GitKind::Read, folder, {"config", "-z", "--name-only", "--get-regexp", "^filter\\."}, env);
    if (!all) return std::unexpected(all.error());
    auto run = run_git_child(*all, env);
    if (!run) return std::unexpected(run.error());
    std::vector<std::string> names;
    if (run->exit_code == 1) return names;  // none is set
    if (run->exit_code != 0) return std::unexpected(git_message(run->error, run->output));
    std::string_view listed = run->output;
    while (!listed.empty()) {
        std::size_t end = listed.find('\0');
        std::string_view key = listed.substr(0, end);
        listed.remove_prefix(end == std::string_view::npos ? listed.size() : end + 1);
        std::size_t last_dot = key.rfind('.');
        if (!key.starts_with("filter.") || last_dot == std::string_view::npos || last_dot < 7) continue;
        std::string name(key.substr(7, last_dot - 7));
        if (name.find('=') != std::string::npos)
            return std::unexpected("This repository's settings name a filter (\"" + name +
                                   "\") that git cannot be told to skip, so it was not read.");
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

// Options that go right after a read's command name.
std::vector<std::string> read_command_options(std::string_view command) {
    if (command == "diff") return {"--no-ext-diff", "--no-textconv", "--ignore-submodules=dirty"};
    if (command == "log") return {"--no-ext-diff", "--no-textconv"};
    // git finds a dirty submodule by a git status inside it, under its own
    // settings: the status reader looks at its index and files instead.
    if (command == "status") return {"--ignore-submodules=dirty"};
    return {};
}

}  // namespace

std::expected<std::vector<std::string>, std::string> git_arguments(GitKind kind, std::string_view folder,
                                                                   const std::vector<std::string>& args,
                                                                   const EnvPairs& env) {
    std::vector<std::string> all = {"--no-optional-locks"};
    if (!folder.empty()) all.insert(all.end(), {"-C", std::string(folder)});
    all.insert(all.end(), {"-c", "core.quotepath=false", "-c", "core.fsmonitor=false"});
    if (kind == GitKind::Change || args.empty()) {
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    // Hooks need no switch: git starts them only around writes (commits,
    // checkouts, refs, the index), and "--no-optional-locks" keeps a read
    // from refreshing the index.
    all.insert(all.end(), {"--no-pager", "-c", "core.pager=cat", "-c", "log.showSignature=false"});
    const std::string& command = args.front();
    if (std::find(std::begin(kContentFreeReads), std::end(kContentFreeReads), command) == std::end(kContentFreeReads)) {
        auto filters = configured_filters(folder, env);
        if (!filters) return std::unexpected(filters.error());
        // An unset command makes the filter pass content through unchanged;
        // a required one would fail the read instead.
        for (const std::string& name : *filters)
            for (const char* setting : {".clean=", ".smudge=", ".process=", ".required=false"})
                all.insert(all.end(), {"-c", "filter." + name + setting});
    }
    all.push_back(command);
    for (std::string& option : read_command_options(command)) all.push_back(std::move(option));
    all.insert(all.end(), args.begin() + 1, args.end());
    return all;
}

namespace {

GitResult git_output(GitKind kind, std::string_view folder, const std::vector<std::string>& args, const EnvPairs& env,
                     bool keep_bytes) {
    auto all = git_arguments(kind, folder, args, env);
    if (!all) return std::unexpected(all.error());
    auto run = run_git_child(*all, env, keep_bytes);
    if (!run) return std::unexpected(run.error());
    if (run->exit_code == 0) return run->output;
    return std::unexpected(git_message(run->error, run->output));
}

}  // namespace

GitResult run_git(GitKind kind, std::string_view folder, const std::vector<std::string>& args, const EnvPairs& env) {
    return git_output(kind, folder, args, env, false);
}

GitResult run_git_bytes(GitKind kind, std::string_view folder, const std::vector<std::string>& args,
                        const EnvPairs& env) {
    return git_output(kind, folder, args, env, true);
}

std::vector<std::string> git_identity_args(std::string_view folder) {
    auto email = run_git(GitKind::Read, folder, {"config", "user.email"});
    if (email && !trim_ascii(*email).empty()) return {};
    return {"-c", "user.name=tessaloo", "-c", "user.email=" + std::string(kStandInEmail)};
}

bool has_git_remote(std::string_view folder) {
    auto remotes = run_git(GitKind::Read, folder, {"remote"});
    return remotes && !trim_ascii(*remotes).empty();
}

EnvPairs git_fsmonitor_off_env() {
    return {{"GIT_CONFIG_COUNT", "1"}, {"GIT_CONFIG_KEY_0", "core.fsmonitor"}, {"GIT_CONFIG_VALUE_0", "false"}};
}

std::optional<std::string> locate_gh() {
    // The refreshed search path holds what was installed since the start
    // (on Windows the machine's and the user's Path as they are now).
    if (auto found = plat::find_program_on_path(plat::refreshed_path(), "gh")) return found;
    // Installed for the machine or the user but not on this program's PATH yet.
    for (const char* variable : {"ProgramFiles", "LOCALAPPDATA"}) {
        auto root = plat::env(variable);
        if (!root || root->empty()) continue;
        std::filesystem::path candidate = core::path_from_utf8(*root) / "GitHub CLI" / "gh.exe";
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return core::path_to_utf8(candidate);
    }
    return std::nullopt;
}

GhCommand gh_command() {
    GhCommand command;
    command.program = locate_gh().value_or("gh");
    EnvPairs set = {{"GH_PROMPT_DISABLED", "1"}, {"NO_COLOR", "1"}};
    for (auto& pair : git_fsmonitor_off_env()) set.push_back(std::move(pair));
    command.env = git_environment(set);
    return command;
}

std::expected<Captured, StartFailure> GhCommand::run() const { return run_captured(program, args, env, folder); }

GitResult run_gh(std::string_view folder, const std::vector<std::string>& args) {
    GhCommand command = gh_command();
    command.args = args;
    command.folder = std::string(folder);
    auto run = command.run();
    if (!run) {
        if (run.error().missing) return std::unexpected(std::string("The GitHub CLI (gh) is not installed."));
        return std::unexpected("gh could not run: " + run.error().message);
    }
    if (run->exit_code == 0) return trim_ascii(run->output);
    std::string line = first_nonblank_line(run->error);
    return std::unexpected(line.empty() ? std::string("gh failed") : line);
}

}  // namespace git
