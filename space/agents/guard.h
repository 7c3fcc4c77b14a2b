#pragma once
// The program's "guard" mode, which Claude Code runs before a tool call
// through the hook settings: it reads the hook's JSON (tool_name,
// tool_input) on standard input and allows (exit 0) or refuses (exit 2, one
// plain line on standard error).
//
//   guard role <project> shell|noshell <folder>...   edits only inside the
//       listed folders (relative ones inside the project), or inside the
//       project when none is listed; noshell refuses Bash and PowerShell
//   guard manager                                      refuses every call
//
// A file is where the system's walk of its path lands: every link on the
// way followed (a dangling last one to the file a write would make), and
// allowed only when it lands inside with ".." taken either way (after the
// links, or off the text first). Unreadable input or missing limits refuse.
// A guard rail, not a sandbox: a worker with a shell can still write
// anywhere through it.

#include <string>
#include <string_view>
#include <vector>

#include "term/oneshot.h"

namespace agents {

inline constexpr std::size_t kMaxHookInput = 4 * 1024 * 1024;

struct GuardVerdict {
    bool allow = false;
    std::string reason;  // why it was refused
};

// `args` are the words after "guard"; `input` the hook's standard input.
GuardVerdict guard_decision(const std::vector<std::string>& args, std::string_view input);

// Runs the mode: the exit status.
int guard_command(const std::vector<std::string>& args, const term::ModeIo& io);

}  // namespace agents
