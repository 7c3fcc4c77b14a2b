#include "space/agents/conversation.h"

#include <algorithm>

#include "core/text.h"
#include "core/utf8.h"

namespace agents {

namespace {

float seconds_since(Clock::time_point started) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started);
    const auto whole = elapsed.count() / 1'000'000'000;
    const auto nanos = elapsed.count() % 1'000'000'000;
    return static_cast<float>(whole) + static_cast<float>(nanos) / 1e9f;
}

void mark_running_done(Conversation& conversation) {
    for (ChatMessage& message : conversation.messages) {
        if (auto* thinking = std::get_if<ThinkingMessage>(&message); thinking && !thinking->done) {
            thinking->done = true;
            thinking->elapsed = seconds_since(thinking->started);
        } else if (auto* call = std::get_if<ToolCallMessage>(&message); call && !call->done) {
            call->done = true;
            call->elapsed = seconds_since(call->started);
        }
    }
}

// Cuts a one-line text to 60 characters: 59 and "…".
std::string cut_line(std::string_view line) {
    std::size_t chars = 0;
    std::size_t at = 0;
    std::size_t cut_at = std::string_view::npos;
    while (at < line.size()) {
        if (chars == kSummaryChars - 1) cut_at = at;
        at += core::decode_utf8(line, at).length;
        ++chars;
    }
    if (chars <= kSummaryChars) return std::string(line);
    return std::string(line.substr(0, cut_at)) + "\xE2\x80\xA6";
}

}  // namespace

std::string cut_text(std::string text) {
    if (text.size() <= kCutBytes) return text;
    std::size_t keep = kCutBytes;
    while (keep > 0 && !core::is_char_boundary(text, keep)) --keep;
    const std::size_t removed = text.size() - keep;
    text.resize(keep);
    text += "\n\xE2\x80\xA6 (" + std::to_string(removed) + " more bytes)";
    return text;
}

std::string_view first_line(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.size() < text.size() && line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

std::string tool_summary(const core::Json& input) {
    if (!input.is_object()) return {};
    for (std::string_view member : {"file_path", "path", "pattern", "command", "name", "role", "query", "url", "n"}) {
        const core::Json* value = input.get(member);
        if (!value || value->is_null()) continue;
        std::optional<std::string_view> text =
            value->is_string() ? std::optional<std::string_view>(*value->as_string()) : value->as_number_text();
        if (!text) return {};
        return cut_line(first_line(*text));
    }
    return {};
}

std::string tool_input_text(const core::Json& input) {
    if (input.is_null()) return {};
    return cut_text(core::json_to_text(input));
}

std::string tool_result_text(const core::Json* content) {
    if (!content || content->is_null()) return {};
    if (const core::JsonText* text = content->as_string()) return *text;
    if (const core::JsonArray* parts = content->as_array()) {
        std::string out;
        bool first = true;
        for (const core::Json& part : *parts) {
            if (!part.is_object()) continue;
            const core::Json* text = part.get("text");
            if (!text || !text->is_string()) continue;
            if (!first) out += '\n';
            out += *text->as_string();
            first = false;
        }
        return out;
    }
    return core::json_to_compact_text(*content);
}

std::string_view without_own_tool_prefix(std::string_view name) {
    constexpr std::string_view own = "mcp__tessaloo__";
    if (name.starts_with(own)) name.remove_prefix(own.size());
    return name;
}

std::size_t push_message(Conversation& conversation, ChatMessage message) {
    if (conversation.messages.size() >= kMaxMessages) {
        const std::size_t removed = conversation.messages.size() - (kMaxMessages - 1);
        conversation.messages.erase(conversation.messages.begin(),
                                    conversation.messages.begin() + static_cast<std::ptrdiff_t>(removed));
        for (auto& entry : conversation.block_map) entry.second = entry.second > removed ? entry.second - removed : 0;
        for (auto& entry : conversation.item_map) entry.second = entry.second > removed ? entry.second - removed : 0;
    }
    conversation.messages.push_back(std::move(message));
    ++conversation.revision;
    return conversation.messages.size() - 1;
}

void push_user_message(Conversation& conversation, std::string text) {
    push_message(conversation, UserMessage{std::move(text)});
    conversation.busy = true;
    conversation.error_tail.clear();
}

void append_to_message(Conversation& conversation, std::size_t index, std::string_view piece) {
    if (index >= conversation.messages.size()) return;
    ChatMessage& message = conversation.messages[index];
    if (auto* call = std::get_if<ToolCallMessage>(&message)) {
        call->input_text += piece;
    } else if (auto* answer = std::get_if<AssistantMessage>(&message)) {
        answer->text += piece;
        answer->blocks = quorl::parse_markdown(answer->text);
    } else if (auto* thinking = std::get_if<ThinkingMessage>(&message)) {
        thinking->text += piece;
    } else {
        return;
    }
    ++conversation.revision;
}

std::size_t add_tool_call(Conversation& conversation, std::string id, std::string_view name, const core::Json& input) {
    note_changed_files(conversation, name, input);
    ToolCallMessage call;
    call.id = std::move(id);
    call.name = std::string(without_own_tool_prefix(name));
    call.summary = tool_summary(input);
    call.input_text = tool_input_text(input);
    call.started = Clock::now();
    return push_message(conversation, std::move(call));
}

void set_tool_result(Conversation& conversation, std::size_t index, std::string output, bool error) {
    auto* call = message_as<ToolCallMessage>(conversation, index);
    if (!call) return;
    call->output = cut_text(std::move(output));
    call->error = error;
    call->done = true;
    call->elapsed = seconds_since(call->started);
    ++conversation.revision;
}

void note_changed_files(Conversation& conversation, std::string_view tool, const core::Json& input) {
    std::vector<const core::Json*> paths;
    if (tool == "Edit" || tool == "Write" || tool == "MultiEdit") {
        paths.push_back(input.get("file_path"));
    } else if (tool == "NotebookEdit") {
        paths.push_back(input.get("notebook_path"));
    } else if (tool == "file_change" || tool == "file change") {
        if (const core::Json* changes = input.get("changes"); changes && changes->as_array())
            for (const core::Json& change : *changes->as_array()) paths.push_back(change.get("path"));
    }
    for (const core::Json* path : paths) {
        if (!path || !path->is_string()) continue;
        const std::string& text = *path->as_string();
        if (std::find(conversation.changed_files.begin(), conversation.changed_files.end(), text) ==
            conversation.changed_files.end())
            conversation.changed_files.push_back(text);
    }
}

void finish_turn(Conversation& conversation) {
    mark_running_done(conversation);
    conversation.block_map.clear();
    conversation.streamed_message_id.reset();
}

void fail_turn(Conversation& conversation, std::string text) {
    finish_turn(conversation);
    push_message(conversation, ErrorMessage{std::move(text)});
    conversation.busy = false;
    conversation.pending.clear();
}

void agent_ended(Conversation& conversation, AgentKind kind) {
    const bool was_busy = conversation.busy;
    finish_turn(conversation);
    conversation.busy = false;
    conversation.pending.clear();
    if (was_busy) {
        std::string text;
        for (auto line = conversation.error_tail.rbegin(); line != conversation.error_tail.rend(); ++line)
            if (!core::is_blank(*line)) {
                text = "The agent stopped: " + std::string(core::trim(*line));
                break;
            }
        if (text.empty())
            text = kind == AgentKind::Codex ? "The agent stopped without an answer." : "The agent stopped.";
        push_message(conversation, ErrorMessage{std::move(text)});
    }
    ++conversation.revision;
}

void clear_conversation(Conversation& conversation) {
    const std::uint64_t revision = conversation.revision;
    conversation = Conversation{};
    conversation.revision = revision + 1;
}

std::size_t start_reasoning(Conversation& conversation, std::string item_id) {
    ThinkingMessage thinking;
    thinking.started = Clock::now();
    const std::size_t index = push_message(conversation, std::move(thinking));
    conversation.item_map.emplace_back(std::move(item_id), index);
    return index;
}

void push_error_line(Conversation& conversation, std::string line) {
    conversation.error_tail.push_back(std::move(line));
    if (conversation.error_tail.size() > kErrorTailLines)
        conversation.error_tail.erase(conversation.error_tail.begin(),
                                      conversation.error_tail.end() - static_cast<std::ptrdiff_t>(kErrorTailLines));
}

}  // namespace agents
