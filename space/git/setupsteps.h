#pragma once
// A set-up plan as the steps the runner carries out: make the folder,
// install what this computer lacks (by what the computer check found), make
// the app, add the tools, write the files, move them in, save the answers.

#include <cstdint>
#include <optional>
#include <string>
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

std::vector<SetupStep> build_setup_steps(const SetupPlan& plan, const ComputerCheck& check, bool with_git);

// What the steps will install, with the download each costs in MB.
std::vector<std::pair<std::string, std::uint32_t>> tools_to_install(const std::vector<SetupStep>& steps);

}  // namespace git
