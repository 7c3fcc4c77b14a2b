#pragma once
// One question put to a coding agent's program with the Manager's read-only
// arguments (no edits, no commands), in a session of its own that ends with
// the answer. It blocks the calling thread until the turn ends: run it off
// the UI thread. Nothing here makes or removes the working folder.

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "space/agents/commandline.h"

namespace agents {

struct OneQuestion {
    AgentKind kind = AgentKind::ClaudeCode;
    std::string program;             // the located program
    std::optional<std::string> key;  // the saved API key, passed in the kind's variable
    std::string folder;              // the working folder
    std::string prompt;
};

// The assistant's words after the prompt, or why the turn gave none; none
// when `stopped` said true before the turn ended (the program is closed then).
std::optional<std::expected<std::string, std::string>> ask_once(const OneQuestion& question,
                                                                const std::function<bool()>& stopped);

}  // namespace agents
