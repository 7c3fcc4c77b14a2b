#pragma once
// A set-up plan as the steps the runner carries out: make the folder,
// install what this computer lacks (by what the computer check found), make
// the app, add the tools, write the files, move them in, save the answers.
// Installs are made with winget, so only on Windows; elsewhere a runtime the
// computer lacks is named for the user to install.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/git/setup.h"
#include "space/git/setupplan.h"

namespace git {

// What the background computer check found.
struct ComputerCheck {
    // The runtimes looked for (node 0, pnpm 7, bun 1, deno 2, python 3, uv 9,
    // rust 5) with the version found, none when it is not installed.
    using Runtimes = std::vector<std::pair<std::uint8_t, std::optional<std::string>>>;
    Runtimes runtimes;
    std::vector<std::string> tools;  // version managers and package tools on the search path
    bool online = false;
    // Why the install command run before this check did not finish; none
    // when none ran or it did.
    std::optional<std::string> install_failure = std::nullopt;
};

inline constexpr std::uint8_t kRuntimeUv = 9;

// How a found version meets a pin's range; the project scan's version
// requirements decide it, handed in by the App.
enum class VersionFit : std::uint8_t { Yes, No, Unreadable };
using VersionJudge = std::function<VersionFit(std::string_view range, std::string_view version)>;

// Whether the set-up installs what is missing (with winget) or only names it.
enum class SetupSystem : std::uint8_t { Windows, Linux };
// The system this program runs on.
SetupSystem this_setup_system();

struct InstallRules {
    SetupSystem system = SetupSystem::Windows;
    VersionJudge version_fits;  // must be set
};

std::vector<SetupStep> build_setup_steps(const SetupPlan& plan, const ComputerCheck& check, bool with_git,
                                         const InstallRules& rules);

// Where nothing is installed for the user: for each runtime or tool the
// plan needs that the computer lacks, in the plan's order, "{tool} is
// missing: install it with {command}, then Check again" naming the command
// that installs it with what this computer has (install_command), "pnpm is
// missing: run corepack enable pnpm, then Check again" where corepack is
// there, or "{tool} is missing: install it, then Check again" where nothing
// installs it. "Install & create" stays off while there is one. Empty on
// Windows, whose steps install them.
std::vector<std::string> missing_tool_messages(const SetupPlan& plan, const ComputerCheck& check,
                                               const InstallRules& rules);

// What installs a runtime or tool on this computer, by what it has: its
// version manager, corepack for pnpm, then the system's package manager
// (apt-get, dnf, pacman, brew). None where nothing there installs it.
std::optional<std::string> install_command(RuntimeKind runtime, const ComputerCheck& check);
// The same for uv, which Python projects are made and run with.
std::optional<std::string> uv_install_command(const ComputerCheck& check);

// The one install command the summary runs for the user, then checks
// again: "corepack enable pnpm" where the plan needs pnpm, the computer
// lacks it and has corepack. None otherwise, and on Windows.
inline constexpr std::string_view kCorepackPnpm = "corepack enable pnpm";
std::optional<std::string> offered_install_command(const SetupPlan& plan, const ComputerCheck& check,
                                                   const InstallRules& rules);

// Whether the computer lacks pnpm and has npm: a plan that would use pnpm
// then uses npm unless the user picked pnpm.
bool npm_stands_in_for_pnpm(const ComputerCheck& check);

// Whether the npm package registry answers within 3 seconds an address;
// nothing is sent. The registry is npm's own setting npm_config_registry
// (a mirror or a private registry the installs will use), else the public
// one on port 443. Blocks: the computer check's thread asks it.
bool is_online();
inline constexpr std::string_view kOnlineProbeHost = "registry.npmjs.org";

// The host and port `is_online` tries for a registry address such as
// "http://127.0.0.1:4873/" or "https://npm.example.com"; the public
// registry when there is none or it does not read as http(s) with a host.
struct ProbeTarget {
    std::string host;
    std::uint16_t port = 443;
    bool operator==(const ProbeTarget&) const = default;
};
ProbeTarget registry_probe_target(std::optional<std::string_view> registry);

// What the steps will install, with the download each costs in MB.
std::vector<std::pair<std::string, std::uint32_t>> tools_to_install(const std::vector<SetupStep>& steps);

}  // namespace git
