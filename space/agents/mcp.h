#pragma once
// The Manager's tool server, spoken on standard input and output: JSON-RPC
// 2.0, one message a line. It offers two read-only tools, whose answers
// come from the running GUI; this part only speaks the protocol.

#include <array>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace agents {

// The roles with their agent and approval, and the session's panes.
inline constexpr std::array<std::string_view, 2> kManagerTools = {"list_roles", "list_workers"};

// JSON-RPC error codes the server answers with.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;

// A tool's answer as text, or the text of its failure ("tessaloo is not
// answering" when the GUI does not reply in time).
using ManagerToolCall = std::function<std::expected<std::string, std::string>(std::string_view tool)>;

// The reply line (no line end) to one message line; nothing for a
// notification, which is never answered, or a blank line. `version` is the
// program's, for the server's description of itself.
std::optional<std::string> mcp_reply(std::string_view line, std::string_view version, const ManagerToolCall& call);

}  // namespace agents
