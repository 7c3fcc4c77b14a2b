#pragma once
// Claude Code's permission questions: a control request becomes a pending
// request of the Conversation, a cancel request withdraws it, and the user's
// answer goes back as one control response line on the tool's input.

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "space/agents/conversation.h"
#include "space/agents/session.h"

namespace agents {

inline constexpr std::string_view kDefaultRefusal =
    "The user said no. Do not try it another way; carry on without it, or stop and say what you needed.";

struct PermissionAnswer {
    enum class Kind : std::uint8_t { AllowOnce, AllowFromNowOn, Refuse };
    Kind kind = Kind::AllowOnce;
    std::string note;  // Refuse only
};

// The record for a "request" object of a can_use_tool question.
PermissionRequest permission_request_from(std::string request_id, const core::Json& request);

// A control request line: a new can_use_tool question joins the pending list
// (a repeated or missing id is ignored). A request of any other kind is
// answered at once with an error response, which is returned for writing.
std::optional<std::string> take_control_request(Conversation& conversation, const core::Json& line);
void cancel_permission_request(Conversation& conversation, std::string_view request_id);

std::string permission_response_line(const PermissionRequest& request, const PermissionAnswer& answer);

// Answers a pending question of the session's conversation. Nothing when no
// such question waits; otherwise the line for the task's log ("allowed: Bash
// npm test"). A failed write ends the turn with the reason.
std::optional<std::string> answer_permission(AgentSession& session, std::string_view request_id,
                                             const PermissionAnswer& answer);

}  // namespace agents
