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
    std::vector<std::pair<std::uint8_t, std::optional<std::string>>> runtimes;
    std::vector<std::string> tools;  // version managers and package tools on the search path
    bool online = false;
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

// Where nothing is installed for the user: "{tool} is missing: install it,
// then Check again" for each runtime or tool the plan needs that the
// computer lacks, in the plan's order. "Install & create" stays off while
// there is one. Empty on Windows, whose steps install them.
std::vector<std::string> missing_tool_messages(const SetupPlan& plan, const ComputerCheck& check,
                                               const InstallRules& rules);

// Whether the npm package registry answers on port 443 within 3 seconds an
// address; nothing is sent. Blocks: the computer check's thread asks it.
bool is_online();
inline constexpr std::string_view kOnlineProbeHost = "registry.npmjs.org";

// What the steps will install, with the download each costs in MB.
std::vector<std::pair<std::string, std::uint32_t>> tools_to_install(const std::vector<SetupStep>& steps);

}  // namespace git
