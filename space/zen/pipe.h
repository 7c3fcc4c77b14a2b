#pragma once
// The GUI's end of the Zen pipe: the one-line protocol in which a pane's
// agent hooks say "idle" or "busy", and the thread that serves the pipe.
// A line reads "<pid hex>-<terminal number> idle|busy|needs": "needs" says
// the agent waits for the user's answer (a permission or a question) rather
// than for a new prompt; a program that knows only idle and busy reads the
// first two words as before.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zen {

// What one line says: terminal `terminal`'s agent now works (busy) or
// waits; `needs_you` when it waits for an answer.
struct AgentActivity {
    std::uint64_t terminal = 0;
    bool busy = false;
    bool needs_you = false;
    friend bool operator==(const AgentActivity&, const AgentActivity&) = default;
};

// The line's report when it names this process (`own_pid`) and is well
// formed; nothing otherwise, so a foreign or malformed line changes nothing.
std::optional<AgentActivity> parse_zen_line(std::string_view line, std::uint32_t own_pid);

// One writer's bytes as lines: broken UTF-8 replaced, split at line feeds,
// each line's final carriage return dropped, an unterminated last line kept
// when it is not empty.
std::vector<std::string> zen_message_lines(std::string_view message);

// The pipe server's body for process `pid`: serves its pipe on the calling
// thread until `send` returns false. The problem when the pipe could not be
// made; empty after a stop.
std::string serve_zen_pipe_lines(std::uint32_t pid, const std::function<bool(AgentActivity)>& send);

// Starts the detached thread that serves this process's pipe for the life of
// the program and hands every report of ours to `send` (which returns false
// once nobody listens, ending the thread). A second call starts nothing.
void start_zen_pipe_server(std::function<bool(AgentActivity)> send);

}  // namespace zen
