#pragma once
// A Manager run's call of one of its two tools through the GUI's tool
// relay on 127.0.0.1. The request carries the run's own token on its first
// line (never the panes' relay token), then the session, the Manager's id
// and the tool, one a line; the reply is "ok" or "err" on a line, then the
// answer's text or the reason.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace agents {

struct ToolRequest {
    std::string session;
    std::string manager;
    std::string tool;  // list_roles or list_workers

    bool operator==(const ToolRequest&) const = default;
};

// The whole answer is waited for this long at most.
inline constexpr std::chrono::milliseconds kToolRelayWait{5000};

std::string tool_request_text(std::string_view token, const ToolRequest& request);
// Nothing unless the first line is `token` (compared in constant time), the
// other lines are there and the tool is one of the two.
std::optional<ToolRequest> parse_tool_request(std::string_view bytes, std::string_view token);
std::string tool_reply_text(const std::expected<std::string, std::string>& answer);

// Asks the relay at `port`. No whole answer within `wait`: "tessaloo is not
// answering"; a closed connection without one: "tessaloo refused the call".
std::expected<std::string, std::string> ask_tool_relay(std::uint16_t port, std::string_view token,
                                                       const ToolRequest& request,
                                                       std::chrono::milliseconds wait = kToolRelayWait);

}  // namespace agents
