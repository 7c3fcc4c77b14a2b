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

// What the `mcp` mode talks through: the environment, standard input (the
// bytes read into the buffer; 0 at its end or on an error) and output.
struct McpStreams {
    std::function<std::optional<std::string>(std::string_view name)> env;
    std::function<std::size_t(char* buffer, std::size_t size)> read;
    std::function<void(std::string_view bytes)> write;
};
// A message line longer than this is answered as not JSON and skipped.
inline constexpr std::size_t kMaxMcpLineBytes = 1024 * 1024;

// `mcp`: answers each message line until standard input ends, asking the
// GUI's tool relay named by TESSALOO_MCP_PORT and TESSALOO_TOKEN for each
// tool call, as the session TESSALOO_SESSION_ID and Manager
// TESSALOO_MANAGER_ID. Returns the exit status, 0.
int mcp_command(const McpStreams& io, std::string_view version);

}  // namespace agents
