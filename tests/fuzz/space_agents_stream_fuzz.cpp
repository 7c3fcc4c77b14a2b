// Random output lines of a coding-agent tool into the stream readers. The
// first byte picks the tool; the rest is split into lines. Whatever the tool
// prints, the conversation stays within its bounds: at most 160 messages,
// every stream map entry names a message, cut texts stay cut, and every text
// the views draw is valid UTF-8.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "space/agents/stream.h"

namespace {

void check_text(const std::string& text) {
    if (core::valid_utf8(text) != text) std::abort();
}

// A cut text keeps at most 4000 bytes before its marker.
void check_cut(const std::string& text) {
    constexpr std::size_t kMarkerRoom = 40;
    if (text.size() > agents::kCutBytes + kMarkerRoom) std::abort();
}

void check(const agents::Conversation& conversation) {
    const std::size_t count = conversation.messages.size();
    if (count > agents::kMaxMessages) std::abort();
    for (const auto& [block, index] : conversation.block_map)
        if (index >= count) std::abort();
    for (const auto& [item, index] : conversation.item_map)
        if (index >= count && count > 0) std::abort();
    if (conversation.error_tail.size() > agents::kErrorTailLines) std::abort();
    for (const agents::ChatMessage& message : conversation.messages) {
        if (auto* call = std::get_if<agents::ToolCallMessage>(&message)) {
            check_text(call->name);
            check_text(call->summary);
            if (call->output) {
                check_cut(*call->output);
                check_text(*call->output);
            }
        } else if (auto* answer = std::get_if<agents::AssistantMessage>(&message)) {
            check_text(answer->text);
        } else if (auto* error = std::get_if<agents::ErrorMessage>(&message)) {
            if (error->text.empty()) std::abort();
        }
    }
    for (const agents::PermissionRequest& request : conversation.pending)
        if (request.request_id.empty() || request.tool_label.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const agents::AgentKind kind = data[0] & 1 ? agents::AgentKind::Codex : agents::AgentKind::ClaudeCode;
    // The readers hand over valid UTF-8 lines: broken bytes are replaced first.
    const std::string input = core::valid_utf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    agents::Conversation conversation;
    conversation.busy = true;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        auto reply = agents::parse_agent_stream(conversation, kind, std::string_view(input).substr(start, end - start));
        if (reply && kind == agents::AgentKind::Codex) std::abort();  // Codex is never answered
        check(conversation);
        start = end + 1;
    }
    agents::agent_ended(conversation, kind);
    if (conversation.busy || !conversation.pending.empty()) std::abort();
    check(conversation);
    return 0;
}
