#include "space/agents/stream.h"

#include "core/json.h"
#include "core/text.h"
#include "core/utf8.h"
#include "space/agents/permission.h"

namespace agents {

namespace {

const core::JsonText* string_at(const core::Json* object, std::string_view key) {
    if (!object) return nullptr;
    const core::Json* value = object->get(key);
    return value ? value->as_string() : nullptr;
}

std::string string_or(const core::Json* object, std::string_view key, std::string_view fallback) {
    const core::JsonText* text = string_at(object, key);
    return text ? std::string(*text) : std::string(fallback);
}

std::optional<std::size_t> mapped_block(const Conversation& conversation, std::uint64_t index) {
    for (const auto& [block, message] : conversation.block_map)
        if (block == index) return message;
    return std::nullopt;
}

std::optional<std::size_t> mapped_item(const Conversation& conversation, std::string_view id) {
    for (const auto& [item, message] : conversation.item_map)
        if (item == id) return message;
    return std::nullopt;
}

std::optional<std::size_t> newest_tool_call(Conversation& conversation, std::string_view id) {
    for (std::size_t i = conversation.messages.size(); i-- > 0;)
        if (auto* call = std::get_if<ToolCallMessage>(&conversation.messages[i]); call && call->id == id) return i;
    return std::nullopt;
}

float seconds_since(Clock::time_point started) {
    return std::chrono::duration<float>(Clock::now() - started).count();
}

void end_turn(Conversation& conversation) {
    finish_turn(conversation);
    conversation.busy = false;
    ++conversation.revision;
}

// ---- Claude Code ----

void claude_stream_event(Conversation& conversation, const core::Json& event) {
    const core::JsonText* type = string_at(&event, "type");
    if (!type) return;
    std::uint64_t index = 0;
    if (const core::Json* value = event.get("index"))
        if (auto number = value->as_int(); number && *number >= 0) index = static_cast<std::uint64_t>(*number);

    if (*type == "message_start") {
        const core::JsonText* id = string_at(event.get("message"), "id");
        conversation.streamed_message_id = id ? std::optional<std::string>(*id) : std::nullopt;
        conversation.block_map.clear();
    } else if (*type == "content_block_start") {
        const core::Json* block = event.get("content_block");
        const core::JsonText* kind = string_at(block, "type");
        if (!kind) return;
        std::size_t added = 0;
        if (*kind == "text") {
            added = push_message(conversation, AssistantMessage{});
        } else if (*kind == "thinking") {
            ThinkingMessage thinking;
            thinking.started = Clock::now();
            added = push_message(conversation, std::move(thinking));
        } else if (*kind == "tool_use") {
            added = add_tool_call(conversation, string_or(block, "id", ""), string_or(block, "name", "tool"),
                                  core::Json::null());
        } else {
            return;
        }
        conversation.block_map.emplace_back(index, added);
    } else if (*type == "content_block_delta") {
        const core::Json* delta = event.get("delta");
        const core::JsonText* piece = string_at(delta, "text");
        if (!piece) piece = string_at(delta, "thinking");
        if (!piece) piece = string_at(delta, "partial_json");
        auto message = mapped_block(conversation, index);
        if (message && piece) append_to_message(conversation, *message, *piece);
    } else if (*type == "content_block_stop") {
        auto message = mapped_block(conversation, index);
        if (!message) return;
        if (auto* thinking = message_as<ThinkingMessage>(conversation, *message)) {
            thinking->done = true;
            thinking->elapsed = seconds_since(thinking->started);
            ++conversation.revision;
        }
    }
}

void claude_assistant(Conversation& conversation, const core::Json& line) {
    const core::Json* message = line.get("message");
    if (!message) return;
    const core::JsonText* id = string_at(message, "id");
    const bool streamed = conversation.streamed_message_id && id && *id == *conversation.streamed_message_id;
    const core::Json* content = message->get("content");
    if (!content || !content->as_array()) return;
    for (const core::Json& element : *content->as_array()) {
        const core::JsonText* type = string_at(&element, "type");
        if (!element.is_object() || !type) continue;
        if (*type == "text") {
            if (streamed) continue;
            std::string text = string_or(&element, "text", "");
            auto blocks = quorl::parse_markdown(text);
            push_message(conversation, AssistantMessage{std::move(text), std::move(blocks)});
        } else if (*type == "thinking") {
            if (streamed) continue;
            ThinkingMessage thinking;
            thinking.text = string_or(&element, "thinking", "");
            thinking.done = true;
            thinking.started = Clock::now();
            push_message(conversation, std::move(thinking));
        } else if (*type == "tool_use") {
            const std::string call_id = string_or(&element, "id", "");
            const core::Json* input = element.get("input");
            const core::Json no_input;
            const core::Json& given = input ? *input : no_input;
            if (auto found = newest_tool_call(conversation, call_id)) {
                note_changed_files(conversation, string_or(&element, "name", "tool"), given);
                auto& call = std::get<ToolCallMessage>(conversation.messages[*found]);
                call.summary = tool_summary(given);
                call.input_text = tool_input_text(given);
                ++conversation.revision;
            } else {
                add_tool_call(conversation, call_id, string_or(&element, "name", "tool"), given);
            }
        }
    }
}

void claude_user(Conversation& conversation, const core::Json& line) {
    const core::Json* message = line.get("message");
    const core::Json* content = message ? message->get("content") : nullptr;
    if (!content || !content->as_array()) return;
    for (const core::Json& element : *content->as_array()) {
        const core::JsonText* type = string_at(&element, "type");
        if (!type || *type != "tool_result") continue;
        auto found = newest_tool_call(conversation, string_or(&element, "tool_use_id", ""));
        if (!found) continue;
        const core::Json* is_error = element.get("is_error");
        set_tool_result(conversation, *found, tool_result_text(element.get("content")),
                        is_error && is_error->as_bool() == true);
    }
}

void claude_result(Conversation& conversation, const core::Json& line) {
    const core::Json* is_error = line.get("is_error");
    const core::JsonText* subtype = string_at(&line, "subtype");
    const bool failed = (is_error && is_error->as_bool() == true) || (subtype && *subtype != "success");
    if (!failed) {
        end_turn(conversation);
        return;
    }
    std::string text = string_or(&line, "result", "");
    if (!string_at(&line, "result"))
        if (const core::Json* errors = line.get("errors"); errors && errors->as_array()) {
            bool first = true;
            for (const core::Json& error : *errors->as_array()) {
                if (!error.is_string()) continue;
                if (!first) text += "; ";
                text += *error.as_string();
                first = false;
            }
        }
    fail_turn(conversation, text.empty() ? "The agent could not finish." : std::move(text));
}

std::optional<std::string> parse_claude(Conversation& conversation, const core::Json& line) {
    const core::JsonText* type = string_at(&line, "type");
    if (type && *type == "control_cancel_request") {
        cancel_permission_request(conversation, string_or(&line, "request_id", ""));
        return std::nullopt;
    }
    if (type && *type == "control_request") return take_control_request(conversation, line);
    if (const core::Json* parent = line.get("parent_tool_use_id"); parent && !parent->is_null()) return std::nullopt;
    if (!type) return std::nullopt;
    if (*type == "system") {
        const core::JsonText* subtype = string_at(&line, "subtype");
        if (subtype && *subtype == "init") {
            const core::JsonText* id = string_at(&line, "session_id");
            conversation.session_id = id ? std::optional<std::string>(*id) : std::nullopt;
        }
    } else if (*type == "stream_event") {
        if (const core::Json* event = line.get("event")) claude_stream_event(conversation, *event);
    } else if (*type == "assistant") {
        claude_assistant(conversation, line);
    } else if (*type == "user") {
        claude_user(conversation, line);
    } else if (*type == "result") {
        claude_result(conversation, line);
    }
    return std::nullopt;
}

// ---- Codex ----

void codex_item(Conversation& conversation, const core::Json& item, bool completed) {
    const std::string id = string_or(&item, "id", "");
    const std::string text = string_or(&item, "text", "");
    const core::JsonText* type = string_at(&item, "type");
    std::optional<std::size_t> found = mapped_item(conversation, id);

    if (type && *type == "error") {
        const std::size_t added =
            push_message(conversation, ErrorMessage{string_or(&item, "message", "Codex reported an error.")});
        conversation.item_map.emplace_back(id, added);
        return;
    }
    if (type && *type == "reasoning") {
        if (!found) found = start_reasoning(conversation, id);
        if (auto* thinking = message_as<ThinkingMessage>(conversation, *found)) {
            thinking->text = text;
            if (completed && !thinking->done) {
                thinking->done = true;
                thinking->elapsed = seconds_since(thinking->started);
            }
        }
        ++conversation.revision;
        return;
    }
    if (type && *type == "agent_message") {
        if (!found) {
            auto blocks = quorl::parse_markdown(text);
            const std::size_t added = push_message(conversation, AssistantMessage{text, std::move(blocks)});
            conversation.item_map.emplace_back(id, added);
        } else if (auto* answer = message_as<AssistantMessage>(conversation, *found)) {
            answer->text = text;
            answer->blocks = quorl::parse_markdown(text);
            ++conversation.revision;
        }
        return;
    }

    std::string name;
    core::Json input;
    if (type && *type == "mcp_tool_call") {
        name = string_or(&item, "tool", "tool");
        if (const core::Json* arguments = item.get("arguments")) input = *arguments;
    } else if (type && *type == "command_execution") {
        name = "Shell";
        input = core::Json::object();
        const core::Json* command = item.get("command");
        input.set("command", command ? *command : core::Json::null());
    } else {
        name = type ? std::string(*type) : std::string();
        for (char& c : name)
            if (c == '_') c = ' ';
        input = item;
    }
    if (!found) {
        found = add_tool_call(conversation, id, name, input);
        conversation.item_map.emplace_back(id, *found);
    } else {
        note_changed_files(conversation, type ? std::string(*type) : std::string(), input);
    }
    if (!completed) return;

    std::string output;
    if (const core::JsonText* aggregated = string_at(&item, "aggregated_output")) {
        output = *aggregated;
    } else if (const core::Json* result = item.get("result"); result && !result->is_null()) {
        output = std::string(core::trim_white_space(tool_result_text(result->get("content"))));
        if (output.empty()) output = core::json_to_compact_text(*result);
    } else if (const core::JsonText* message = string_at(item.get("error"), "message")) {
        output = *message;
    }
    bool error = false;
    if (const core::JsonText* status = string_at(&item, "status"); status && *status == "failed") {
        error = true;
    } else if (const core::Json* code = item.get("exit_code"); code && code->as_number_text()) {
        error = *code->as_number_text() != "0";
    }
    set_tool_result(conversation, *found, std::move(output), error);
}

void parse_codex(Conversation& conversation, const core::Json& line) {
    const core::JsonText* type = string_at(&line, "type");
    if (!type) return;
    if (*type == "thread.started") {
        // Item ids count from the start in every run: a resumed run's first
        // item must not land on the first run's message.
        conversation.item_map.clear();
        const core::JsonText* id = string_at(&line, "thread_id");
        conversation.session_id = id ? std::optional<std::string>(*id) : std::nullopt;
    } else if (*type == "turn.completed") {
        end_turn(conversation);
    } else if (*type == "turn.failed") {
        const core::JsonText* message = string_at(line.get("error"), "message");
        fail_turn(conversation, message ? *message : "Codex could not finish.");
    } else if (*type == "error") {
        fail_turn(conversation, string_or(&line, "message", "Codex reported an error."));
    } else if (*type == "item.started" || *type == "item.updated" || *type == "item.completed") {
        if (const core::Json* item = line.get("item"); item && item->is_object())
            codex_item(conversation, *item, *type == "item.completed");
    }
}

}  // namespace

std::optional<std::string> parse_agent_stream(Conversation& conversation, AgentKind kind, std::string_view line) {
    std::optional<core::Json> value = core::json_parse(core::trim_white_space(line));
    if (!value || !value->is_object()) return std::nullopt;
    if (kind == AgentKind::Codex) {
        parse_codex(conversation, *value);
        return std::nullopt;
    }
    return parse_claude(conversation, *value);
}

void apply_agent_event(AgentSession& session, std::uint64_t generation, const AgentEvent& event) {
    if (generation != session.generation) return;
    switch (event.kind) {
        case AgentEvent::Kind::Line:
            if (auto reply = parse_agent_stream(session.conversation, session.kind, event.text))
                (void)write_agent_line(session, *reply);  // a tool that has gone needs no answer
            break;
        case AgentEvent::Kind::ErrorLine: push_error_line(session.conversation, event.text); break;
        case AgentEvent::Kind::Ended:
            agent_exited(session, generation);
            agent_ended(session.conversation, session.kind);
            break;
    }
}

}  // namespace agents
