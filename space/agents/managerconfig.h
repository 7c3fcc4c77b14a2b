#pragma once
// What a Manager agent's process is started with: its command line and, for
// Claude Code, the two configuration files that give it the program's two
// read-only tools (through the `mcp` mode of our own executable) and the
// `guard manager` hook that refuses every editing or shell tool. Codex gets
// the same settings as "-c" options. What other local users must not read
// (the relay's port and token, the instructions) never goes on a command
// line, which every one of them can: Claude Code reads it from the run's
// private files, Codex from its own environment and its standard input.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/agents/commandline.h"

namespace agents {

struct ManagerLaunchInput {
    AgentKind agent = AgentKind::ClaudeCode;  // ClaudeCode or Codex
    std::string executable;                   // the running program's own file
    std::uint16_t port = 0;                   // the tool relay's
    // The run's own token: good only for the two tools while this run lives,
    // never the panes' relay token.
    std::string token;
    std::size_t session = 0;     // position in the App state's session list
    std::uint64_t manager = 0;   // Manager starts before this one in this run of the program
    std::string project;         // the project folder
    std::string manager_md;      // .tessaloo/manager.md in the project folder
    std::string instructions;    // the text of that file, or the built-in one
    std::string run_folder;      // where the Claude Code files go
    std::string model;           // passed as the tool's model; empty: the tool picks
};

struct ManagerLaunchConfig {
    std::vector<std::string> args;                            // after the program name
    std::vector<std::pair<std::string, std::string>> files;   // (path, text), written before the start
    // Added to the agent's environment, which only its own user can read;
    // the tool hands the entries on to its bridge by their names.
    std::vector<std::pair<std::string, std::string>> environment;
    // Sent on standard input before the first message of a new conversation.
    std::optional<std::string> preamble;
};

// The bridge's four environment entries, in their order.
std::vector<std::pair<std::string, std::string>> manager_bridge_env(const ManagerLaunchInput& input);

ManagerLaunchConfig manager_launch_config(const ManagerLaunchInput& input);

// `text` as a TOML basic string, quotes included.
std::string toml_quote(std::string_view text);

}  // namespace agents
