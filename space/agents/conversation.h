#pragma once
// What one agent session has said and done, in the form the views draw: the
// messages, the streaming maps the two stream protocols grow messages with,
// the tool's error-output tail, the pending permission questions, the files
// the agent changed, the id to resume with, a busy flag and a revision that
// rises with every change the views must redraw. UI thread only.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.h"
#include "space/agents/commandline.h"
#include "ui/widgets/markdown.h"

namespace agents {

inline constexpr std::size_t kMaxMessages = 160;
inline constexpr std::size_t kCutBytes = 4000;        // tool output, input text, permission details
inline constexpr std::size_t kErrorTailLines = 20;
inline constexpr std::size_t kSummaryChars = 60;      // one-line summaries

using Clock = std::chrono::steady_clock;

struct UserMessage {
    std::string text;
};
struct AssistantMessage {
    std::string text;
    std::vector<quorl::MarkdownBlock> blocks;  // parsed from the whole text
};
struct ThinkingMessage {
    std::string text;
    bool done = false;
    float elapsed = 0;  // seconds from `started` to when it was marked done
    Clock::time_point started{};
};
struct ToolCallMessage {
    std::string id;
    std::string name;
    std::string summary;
    std::string input_text;
    std::optional<std::string> output;
    bool done = false;
    float elapsed = 0;
    Clock::time_point started{};
    bool error = false;
};
struct ErrorMessage {
    std::string text;
};
using ChatMessage = std::variant<UserMessage, AssistantMessage, ThinkingMessage, ToolCallMessage, ErrorMessage>;

// One question of the tool, waiting for the user's answer.
struct PermissionRequest {
    std::string request_id;
    std::string tool_label;
    std::string detail;
    std::string reason;
    std::vector<core::Json> suggestions;
    core::Json input;  // as received: the answer echoes it whole
};

struct Conversation {
    std::vector<ChatMessage> messages;  // oldest first
    std::vector<std::pair<std::uint64_t, std::size_t>> block_map;  // streamed block index -> message
    std::vector<std::pair<std::string, std::size_t>> item_map;     // item id -> message
    std::vector<std::string> error_tail;
    std::vector<PermissionRequest> pending;
    std::vector<std::string> changed_files;  // first-seen order, each once
    std::optional<std::string> session_id;
    std::optional<std::string> streamed_message_id;
    std::uint64_t revision = 0;
    bool busy = false;
};

// Keeps at most 4000 bytes, ending on a character boundary, then a line feed
// and "… (N more bytes)".
std::string cut_text(std::string text);
// The first line of the first of the usual members that is a string or a
// number, at most 60 characters (59 and "…").
std::string tool_summary(const core::Json& input);
std::string tool_input_text(const core::Json& input);
std::string tool_result_text(const core::Json* content);
// The name without the program's own tool prefix "mcp__tessaloo__".
std::string_view without_own_tool_prefix(std::string_view name);
// The first line of `text` (a carriage return before the line feed removed).
std::string_view first_line(std::string_view text);

std::size_t push_message(Conversation& conversation, ChatMessage message);
void push_user_message(Conversation& conversation, std::string text);
void append_to_message(Conversation& conversation, std::size_t index, std::string_view piece);
std::size_t add_tool_call(Conversation& conversation, std::string id, std::string_view name, const core::Json& input);
void set_tool_result(Conversation& conversation, std::size_t index, std::string output, bool error);
void note_changed_files(Conversation& conversation, std::string_view tool, const core::Json& input);
void finish_turn(Conversation& conversation);
void fail_turn(Conversation& conversation, std::string text);
void agent_ended(Conversation& conversation, AgentKind kind);
void clear_conversation(Conversation& conversation);
std::size_t start_reasoning(Conversation& conversation, std::string item_id);
// Appends one line of the tool's standard error, keeping the newest 20.
void push_error_line(Conversation& conversation, std::string line);

// The message at `index` when it is of kind T.
template <class T>
T* message_as(Conversation& conversation, std::size_t index) {
    if (index >= conversation.messages.size()) return nullptr;
    return std::get_if<T>(&conversation.messages[index]);
}

}  // namespace agents
