#pragma once
// Runtime probes: whether a tool is installed and which version it is, found
// by locating its program on a PATH text and running it with a version
// argument, and which version managers and installers that PATH holds.
// Probes block; callers run them off the UI thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/tool.h"

namespace scan {

// A probe gives up on a program that has not ended by then.
inline constexpr std::chrono::milliseconds kProbeTimeLimit{8000};

struct ProbeResult {
    Tool tool = Tool::Node;
    // None when the program was not found, did not end in time or printed no version.
    std::optional<std::string> version;
    friend bool operator==(const ProbeResult&, const ProbeResult&) = default;
};

// The program and the one argument that make a tool say its version
// ("rustc" "--version", "go" "version", ...).
struct ProbeCommand {
    std::string_view program;
    std::string_view argument;
};
ProbeCommand probe_command(Tool tool);

// "fnm", "volta", "nvm", "pyenv", "rustup", "uv", "pipx", "corepack", "npm",
// "winget", the system package managers "apt-get", "dnf", "pacman", "brew",
// then Python's names here (pip is installed by Python), in this order.
const std::vector<std::string_view>& installer_tools();

// The tools the coding agents' set-up asks about, in order.
const std::vector<Tool>& setup_probe_tools();

// Runs `program` (a full path) with `args`, PATH set to `search_path` and
// NO_COLOR to 1, no input and no window, and gives its output, a line feed and
// its error output, decoded as UTF-8 (bad bytes replaced). Both streams are
// read while it runs, so a program that writes much is not stalled. Nothing
// when it cannot start or has not ended within `limit`; then the program and
// everything it started are killed.
std::optional<std::string> run_for_output(const std::string& program, const std::vector<std::string>& args,
                                          std::string_view search_path, std::chrono::milliseconds limit);

// The first dotted version in the text: digits and dots starting at a digit
// that begins the text or follows neither a digit nor a dot, trailing dots
// dropped, holding at least one dot ("v20.11.1" gives 20.11.1; a bare "1" and
// the date 2023-12-21 are passed over).
std::optional<std::string> version_in_output(std::string_view text);

ProbeResult probe_tool(std::string_view search_path, Tool tool);

// One result per tool in the list's order; the probes run at the same time,
// each on its own thread, so the whole takes as long as the slowest.
std::vector<ProbeResult> probe_tools(const std::vector<Tool>& tools, std::string_view search_path);

// The installer tools of `installer_tools` that the PATH holds, in that
// order. Nothing is started.
std::vector<std::string> installers_on_path(std::string_view search_path);

// What a project probe tells the UI thread.
struct ProjectProbeReport {
    std::string folder;  // the project it was run for
    std::uint8_t tag = 0;  // the caller's, handed back
    std::vector<ProbeResult> results;
    std::vector<std::string> installers;
    friend bool operator==(const ProjectProbeReport&, const ProjectProbeReport&) = default;
};

// The tools of all the apps' requirements, each once, in Tool order.
std::vector<Tool> project_probe_tools(const std::vector<std::vector<ToolRequirement>>& wants_of_apps);

// The project probe's thread body: probes the tools on the PATH rebuilt now
// (so that a tool installed since the start is found), lists the
// installers on it, and hands the report to `send`.
void run_project_probe(const std::vector<Tool>& tools, std::string folder, std::uint8_t tag,
                       const std::function<void(ProjectProbeReport)>& send);

}  // namespace scan
