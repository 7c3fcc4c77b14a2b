/*
 * Finds out which developer tools a machine has by running their version commands.
 * run_project_probe takes one search path, probes the tools on parallel threads, looks up the
 * installers by name alone and hands a single report to `send`. probe_tool is the path of one
 * tool: find the program, run it with a time limit, pick the version out of its output. A step
 * that fails leaves that tool without a version and does not stop the others.
 */
#include "space/scan/probes.h"

#include <array>
#include <system_error>
#include <thread>

#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/host.h"
#include "plat/search_path.h"

namespace scan {

namespace {

// Indexed by the Tool value, so the rows must keep the order of that enum.
constexpr std::array<ProbeCommand, tool_count> probe_table{{
    {"node", "--version"},
    {"bun", "--version"},
    {"deno", "--version"},
    {"python", "--version"},
    {"go", "version"},
    {"rustc", "--version"},
    {"npm", "--version"},
    {"pnpm", "--version"},
    {"yarn", "--version"},
    {"uv", "--version"},
    {"poetry", "--version"},
    {"pipenv", "--version"},
    {"pip", "--version"},
}};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ProbeCommand probe_command(Tool tool) { return probe_table[static_cast<std::size_t>(tool)]; }

const std::vector<std::string_view>& installer_tools() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all{"fnm", "volta",    "nvm", "pyenv",  "rustup", "uv",     "pipx",
                                          "corepack", "npm", "winget", "apt-get", "dnf", "pacman", "brew"};
        for (std::string_view python : plat::python_names()) all.push_back(python);
        return all;
    }();
    return names;
}

const std::vector<Tool>& setup_probe_tools() {
    static const std::vector<Tool> tools{Tool::Node, Tool::Pnpm, Tool::Bun, Tool::Deno,
                                         Tool::Python, Tool::Uv, Tool::Rust};
    return tools;
}

std::optional<std::string> run_for_output(const std::string& program, const std::vector<std::string>& args,
                                          std::string_view search_path, std::chrono::milliseconds limit) {
    plat::CapturePlan plan;
    plan.program = program;
    plan.args = args;
    plan.env.emplace_back("PATH", std::string(search_path));
    // Programs that honour NO_COLOR leave out colour codes, whose digits could get mixed up with
    // the version.
    plan.env.emplace_back("NO_COLOR", "1");
    // The program's end is the probe's: what it started and left holding
    // the outputs is ended with it.
    plan.output_after_exit = std::chrono::milliseconds(0);
    auto run = plat::run_captured(plan, limit);
    if (!run || run->timed_out) return std::nullopt;
    // Some programs print their version to the error stream, so both are searched, output first.
    // The line break keeps the end of one from running into the start of the other.
    return core::valid_utf8(run->output) + "\n" + core::valid_utf8(run->error);
}

// Returns the first run of digits and dots that still holds a dot once trailing dots are cut. "go
// version go1.22.3" gives "1.22.3", "build 7, 1.4." skips 7 and gives "1.4", and "5." gives
// nothing.
std::optional<std::string> version_in_output(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // A number starts where no digit or dot comes before, so the search cannot begin in the
        // middle of one.
        const bool starts = is_digit(text[at]) && (at == 0 || (!is_digit(text[at - 1]) && text[at - 1] != '.'));
        if (!starts) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
        std::size_t last = end;
        while (last > at && text[last - 1] == '.') --last;
        std::string_view candidate = text.substr(at, last - at);
        if (candidate.find('.') != std::string_view::npos) return std::string(candidate);
        at = end;
    }
    return std::nullopt;
}

ProbeResult probe_tool(std::string_view search_path, Tool tool) {
    ProbeResult result{tool, std::nullopt};
    ProbeCommand command = probe_command(tool);
    // Python's interpreter has a name of its own on each system
    // ("python3" on a stock Debian, "py" on Windows).
    if (tool == Tool::Python) command.program = plat::python_on_path(search_path).value_or(command.program);
    auto program = plat::find_program_on_path(search_path, command.program);
    if (!program) return result;
    auto output = run_for_output(*program, {std::string(command.argument)}, search_path, kProbeTimeLimit);
    if (!output) return result;
    result.version = version_in_output(*output);
    return result;
}

std::vector<ProbeResult> probe_tools(const std::vector<Tool>& tools, std::string_view search_path) {
    std::vector<ProbeResult> results;
    // The list gets its full length before a thread starts. Each probe then writes to its own slot
    // and nothing moves, so no lock is needed, and results keep the order of `tools`.
    for (Tool tool : tools) results.push_back({tool, std::nullopt});
    std::vector<std::thread> probes;
    // Growing the vector later could throw while threads run, and destroying a thread that was not
    // joined ends the program.
    probes.reserve(tools.size());
    auto probe = [&results, search_path](std::size_t i) {
        // A probe that fails in any way leaves its tool without a version.
        try {
            results[i] = probe_tool(search_path, results[i].tool);
        } catch (...) {
            results[i].version.reset();
        }
    };
    for (std::size_t i = 0; i < tools.size(); ++i) {
        try {
            probes.emplace_back(probe, i);
        } catch (const std::system_error&) {
            probe(i);  // no thread to spare: this one probes in turn
        }
    }
    for (std::thread& probe : probes) probe.join();
    return results;
}

std::vector<std::string> installers_on_path(std::string_view search_path) {
    std::vector<std::string> found;
    for (std::string_view name : installer_tools())
        if (plat::find_program_on_path(search_path, name)) found.emplace_back(name);
    return found;
}

// Marking tools in an array drops duplicates: two apps that want Node lead to one probe. The
// result follows the enum's order, not the apps'.
std::vector<Tool> project_probe_tools(const std::vector<std::vector<ToolRequirement>>& wants_of_apps) {
    std::array<bool, tool_count> wanted{};
    for (const auto& wants : wants_of_apps)
        for (const ToolRequirement& want : wants) wanted[static_cast<std::size_t>(want.tool)] = true;
    std::vector<Tool> tools;
    for (std::size_t i = 0; i < tool_count; ++i)
        if (wanted[i]) tools.push_back(static_cast<Tool>(i));
    return tools;
}

// Blocks until the slowest probe is done, then calls `send` on the same thread. `folder` and `tag`
// go into the report unchanged.
void run_project_probe(const std::vector<Tool>& tools, std::string folder, std::uint8_t tag,
                       const std::function<void(ProjectProbeReport)>& send) {
    const std::string path = plat::refreshed_path();
    ProjectProbeReport report{std::move(folder), tag, probe_tools(tools, path), installers_on_path(path)};
    send(std::move(report));
}

}  // namespace scan
