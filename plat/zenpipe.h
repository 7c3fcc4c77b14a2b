#pragma once
// The Zen pipe: where agent hooks tell the GUI that a pane's agent is busy
// or idle. One line per connection, written in one write. Only this user's
// GUI can own the pipe (Linux: a Unix socket in XDG_RUNTIME_DIR, else in a
// 0700 folder of this user under /tmp).

#include <string>
#include <string_view>

namespace plat {

// The pipe's name for the GUI whose process id (lower-case hexadecimal) is
// `suffix`: \\.\pipe\tessaloo-zen-SUFFIX on Windows, a socket path on Linux.
std::string zen_pipe_name(std::string_view suffix);

enum class ZenSend { Sent, Busy, NoPipe };

// One attempt to open the pipe and write `line`. A write error after the
// open still counts as Sent: the caller has nothing more to try.
ZenSend zen_pipe_send(std::string_view suffix, std::string_view line);

}  // namespace plat
