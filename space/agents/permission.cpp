#include "space/agents/permission.h"

#include <algorithm>

#include "core/text.h"
#include "space/agents/routines.h"
#include "space/agents/stream.h"

namespace agents {

namespace {

const core::JsonText* string_at(const core::Json& object, std::string_view key) {
    const core::Json* value = object.get(key);
    return value ? value->as_string() : nullptr;
}

std::string request_detail(const core::Json& input) {
    for (std::string_view member : {"command", "file_path", "notebook_path", "path", "url", "pattern"}) {
        const core::JsonText* text = string_at(input, member);
        if (!text) continue;
        std::string_view trimmed = core::trim_white_space(*text);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    // The whole input: the approval card shows what the tool will run.
    return input.is_null() ? std::string() : core::json_to_text(input);
}

}  // namespace

PermissionRequest permission_request_from(std::string request_id, const core::Json& request) {
    PermissionRequest record;
    record.request_id = std::move(request_id);
    const core::JsonText* label = string_at(request, "display_name");
    if (!label) label = string_at(request, "tool_name");
    // A missing or empty name (or our own prefix alone) still reads as a tool.
    const std::string_view name = label ? without_own_tool_prefix(*label) : std::string_view();
    record.tool_label = name.empty() ? std::string("a tool") : std::string(name);
    if (const core::Json* input = request.get("input")) record.input = *input;
    record.detail = request_detail(record.input);
    const core::JsonText* reason = string_at(request, "description");
    if (!reason) reason = string_at(request, "decision_reason");
    if (reason) record.reason = std::string(core::trim_white_space(*reason));
    if (const core::Json* suggestions = request.get("permission_suggestions"); suggestions && suggestions->as_array()) {
        const core::JsonArray* arrays[] = {suggestions->as_array()};
        record.suggestions = suggestion_items(arrays);
        for (core::Json& suggestion : record.suggestions)
            if (suggestion.get("destination")) suggestion.set("destination", core::Json::string("session"));
    }
    return record;
}

std::optional<std::string> take_control_request(Conversation& conversation, const core::Json& line) {
    const core::Json* request = line.get("request");
    const core::JsonText* id = string_at(line, "request_id");
    const core::JsonText* subtype = request ? string_at(*request, "subtype") : nullptr;
    if (subtype && *subtype == "can_use_tool") {
        if (!id || id->empty()) return std::nullopt;
        const bool known = std::any_of(conversation.pending.begin(), conversation.pending.end(),
                                       [&](const PermissionRequest& pending) { return pending.request_id == *id; });
        if (known) return std::nullopt;
        conversation.pending.push_back(permission_request_from(*id, *request));
        ++conversation.revision;
        return std::nullopt;
    }
    // Left unanswered, the tool would wait for this answer for ever.
    if (!id || id->empty()) return std::nullopt;
    std::string reply = R"({"type":"control_response","response":{"subtype":"error","request_id":)";
    core::json_write_string(*id, reply);
    reply += R"(,"error":)";
    core::json_write_string("This program does not answer \"" + (subtype ? subtype->str() : std::string("unnamed")) +
                                "\" requests.",
                            reply);
    reply += "}}";
    return reply;
}

void cancel_permission_request(Conversation& conversation, std::string_view request_id) {
    auto found = std::find_if(conversation.pending.begin(), conversation.pending.end(),
                              [&](const PermissionRequest& pending) { return pending.request_id == request_id; });
    if (found == conversation.pending.end()) return;
    conversation.pending.erase(found);
    ++conversation.revision;
}

std::string permission_response_line(const PermissionRequest& request, const PermissionAnswer& answer) {
    core::Json behaviour = core::Json::object();
    if (answer.kind == PermissionAnswer::Kind::Refuse) {
        behaviour.set("behavior", core::Json::string("deny"));
        std::string note(core::trim_white_space(answer.note));
        behaviour.set("message", core::Json::string(note.empty() ? std::string(kDefaultRefusal) : note));
    } else {
        behaviour.set("behavior", core::Json::string("allow"));
        behaviour.set("updatedInput", request.input);
        if (answer.kind == PermissionAnswer::Kind::AllowFromNowOn)
            behaviour.set("updatedPermissions", core::Json::array(request.suggestions));
    }
    core::Json response = core::Json::object();
    response.set("subtype", core::Json::string("success"));
    response.set("request_id", core::Json::string(request.request_id));
    response.set("response", std::move(behaviour));
    core::Json line = core::Json::object();
    line.set("type", core::Json::string("control_response"));
    line.set("response", std::move(response));
    return core::json_to_compact_text(line);
}

std::optional<std::string> answer_permission(AgentSession& session, std::string_view request_id,
                                             const PermissionAnswer& answer) {
    Conversation& conversation = session.conversation;
    auto found = std::find_if(conversation.pending.begin(), conversation.pending.end(),
                              [&](const PermissionRequest& pending) { return pending.request_id == request_id; });
    if (found == conversation.pending.end()) return std::nullopt;
    PermissionRequest request = std::move(*found);
    conversation.pending.erase(found);
    ++conversation.revision;
    if (auto written = write_agent_line(session, permission_response_line(request, answer)); !written)
        fail_turn(conversation, "The answer could not reach the agent: " + written.error());
    const char* word = answer.kind == PermissionAnswer::Kind::AllowOnce        ? "allowed"
                       : answer.kind == PermissionAnswer::Kind::AllowFromNowOn ? "allowed from now on"
                                                                               : "refused";
    return cut_text(std::string(word) + ": " + request.tool_label + " " + std::string(first_line(request.detail)));
}

}  // namespace agents
