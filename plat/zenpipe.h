#pragma once
// The Zen pipe: where agent hooks tell the GUI that a pane's agent is busy
// or idle. One line per connection, written in one write. Only this user's
// GUI can own the pipe (Linux: a Unix socket in XDG_RUNTIME_DIR, else in a
// 0700 folder of this user under /tmp).

#include <cstddef>
#include <functional>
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

// What the server reads of one writer: pieces of at most kZenPipePiece bytes
// while fewer than kZenPipeLimit have come, so at most 4096 + 512 bytes.
inline constexpr std::size_t kZenPipeLimit = 4096;
inline constexpr std::size_t kZenPipePiece = 512;

// Serves the pipe named for `suffix` on the calling thread, one writer at a
// time: what each writer sent (cut as above) goes to `on_message`. Only this
// user may write: on Linux the socket is 0600 and a peer whose SO_PEERCRED
// names another user is dropped unread; on Windows the pipe admits only the
// current user and rejects remote clients. Returns when `on_message`
// returns false, or at once when the pipe cannot be made, with the reason.
std::string serve_zen_pipe(std::string_view suffix, const std::function<bool(std::string_view)>& on_message);

}  // namespace plat
