#include "space/git/run.h"

#include <filesystem>
#include <thread>

#include "core/path.h"
#include "core/utf8.h"
#include "plat/paths.h"
#include "plat/piped.h"
#include "plat/search_path.h"

namespace git {

namespace {

// An address that names no mailbox, for commits in a repository without one.
constexpr std::string_view kStandInEmail = "tessaloo@localhost.invalid";

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string first_nonblank_line(std::string_view text) {
    for (const std::string& line : nonblank_lines(text)) return trim(line);
    return {};
}

}  // namespace

std::string trim_ascii(std::string_view text) { return trim(text); }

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
        while (!line.empty() && is_ascii_space(line.back())) line.remove_suffix(1);
        if (!trim(line).empty()) lines.emplace_back(line);
        from = at + 1;
    }
    return lines;
}

std::expected<Captured, StartFailure> run_captured(std::string_view program, const std::vector<std::string>& args,
                                                   const EnvPairs& env, std::string_view folder) {
    std::string path(program);
    const bool bare = program.find('/') == std::string_view::npos && program.find('\\') == std::string_view::npos;
    if (bare) {
        auto found = plat::find_program_on_path(program);
        if (!found) return std::unexpected(StartFailure{true, std::string(program) + " was not found on PATH"});
        path = *found;
    }
    plat::PipedLaunch launch;
    launch.program = path;
    launch.args = args;
    for (const auto& [name, value] : env) launch.env.emplace_back(name, value);
    launch.folder = std::string(folder);
    auto child = plat::start_piped(launch);
    if (!child) return std::unexpected(StartFailure{child.error().missing, child.error().message});
    child->input.close();  // empty input: the child never waits for it

    Captured captured;
    std::thread error_reader([&] { captured.error = plat::read_to_end(child->error); });
    captured.output = plat::read_to_end(child->output);
    error_reader.join();
    auto code = child->process.wait();
    captured.exit_code = code ? *code : -1;
    captured.output = core::valid_utf8(captured.output);
    captured.error = core::valid_utf8(captured.error);
    return captured;
}

std::string git_message(std::string_view error_output, std::string_view output) {
    std::string_view text = trim(error_output).empty() ? output : error_output;
    for (const std::string& raw : nonblank_lines(text)) {
        std::string line = trim(raw);
        if (line.starts_with("hint:")) continue;
        std::string_view rest = line;
        while (rest.starts_with("fatal: ")) rest.remove_prefix(7);
        while (rest.starts_with("error: ")) rest.remove_prefix(7);
        return std::string(rest);
    }
    return "git failed";
}

GitResult run_git(std::string_view folder, const std::vector<std::string>& args, const EnvPairs& env) {
    std::vector<std::string> all = {"--no-optional-locks", "-C", std::string(folder), "-c", "core.quotepath=false"};
    all.insert(all.end(), args.begin(), args.end());
    EnvPairs environment = env;
    environment.emplace_back("GIT_TERMINAL_PROMPT", "0");
    auto run = run_captured("git", all, environment, {});
    if (!run) return std::unexpected("git could not run: " + run.error().message + ". Install git, or put it on PATH.");
    if (run->exit_code == 0) return run->output;
    return std::unexpected(git_message(run->error, run->output));
}

std::vector<std::string> git_identity_args(std::string_view folder) {
    auto email = run_git(folder, {"config", "user.email"});
    if (email && !trim(*email).empty()) return {};
    return {"-c", "user.name=tessaloo", "-c", "user.email=" + std::string(kStandInEmail)};
}

bool has_git_remote(std::string_view folder) {
    auto remotes = run_git(folder, {"remote"});
    return remotes && !trim(*remotes).empty();
}

std::optional<std::string> locate_gh() {
    if (auto found = plat::find_program_on_path("gh")) return found;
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
    command.env = {{"GH_PROMPT_DISABLED", "1"}, {"NO_COLOR", "1"}};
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
    if (run->exit_code == 0) return trim(run->output);
    std::string line = first_nonblank_line(run->error);
    return std::unexpected(line.empty() ? std::string("gh failed") : line);
}

}  // namespace git
