#include "space/agents/mcp.h"

#include <algorithm>

#include "core/json.h"
#include "core/names.h"
#include "space/agents/toolrelay.h"
#include "term/oneshot.h"

namespace agents {

using core::Json;

namespace {

// What the server answers when the client asks for no particular version.
constexpr std::string_view kProtocolVersion = "2024-11-05";

std::string reply(const Json& id, std::string_view key, Json value) {
    Json out = Json::object();
    out.set("jsonrpc", Json::string("2.0"));
    out.set("id", id);
    out.set(std::string(key), std::move(value));
    return core::json_to_compact_text(out);
}

std::string error_reply(const Json& id, int code, std::string message) {
    Json error = Json::object();
    error.set("code", Json::number(static_cast<std::int64_t>(code)));
    error.set("message", Json::string(std::move(message)));
    return reply(id, "error", std::move(error));
}

Json tool_list() {
    const std::array<std::string_view, 2> descriptions = {
        "The project's roles: each one's name, agent, and whether it is approved (or why its file does not read).",
        "The panes of this session: each one's kind, agent, folder, and whether it is working or idle."};
    Json tools = Json::array();
    for (std::size_t i = 0; i < kManagerTools.size(); ++i) {
        Json schema = Json::object();
        schema.set("type", Json::string("object"));
        schema.set("properties", Json::object());
        Json tool = Json::object();
        tool.set("name", Json::string(std::string(kManagerTools[i])));
        tool.set("description", Json::string(std::string(descriptions[i])));
        tool.set("inputSchema", std::move(schema));
        tools.push(std::move(tool));
    }
    Json result = Json::object();
    result.set("tools", std::move(tools));
    return result;
}

Json tool_result(std::string text, bool failed) {
    Json content = Json::object();
    content.set("type", Json::string("text"));
    content.set("text", Json::string(std::move(text)));
    Json result = Json::object();
    Json items = Json::array();
    items.push(std::move(content));
    result.set("content", std::move(items));
    result.set("isError", Json::boolean(failed));
    return result;
}

}  // namespace

std::optional<std::string> mcp_reply(std::string_view line, std::string_view version, const ManagerToolCall& call) {
    if (core::trim_white_space(line).empty()) return std::nullopt;
    std::optional<Json> message = core::json_parse(line);
    if (!message) return error_reply(Json::null(), kParseError, "the message is not JSON");
    const Json* id = message->is_object() ? message->get("id") : nullptr;
    const Json* method = message->is_object() ? message->get("method") : nullptr;
    if (!method || !method->as_string()) {
        // A reply from the client (it has no method) needs no answer.
        if (id && (message->get("result") || message->get("error"))) return std::nullopt;
        return error_reply(id ? *id : Json::null(), kInvalidRequest, "the message is not a request");
    }
    // Notifications (no id) are never answered, whatever they say.
    if (!id) return std::nullopt;
    const std::string& name = *method->as_string();
    const Json* params = message->get("params");

    if (name == "initialize") {
        const Json* asked = params ? params->get("protocolVersion") : nullptr;
        Json result = Json::object();
        result.set("protocolVersion",
                   Json::string(asked && asked->as_string() ? asked->as_string()->view() : kProtocolVersion));
        Json capabilities = Json::object();
        capabilities.set("tools", Json::object());
        result.set("capabilities", std::move(capabilities));
        Json info = Json::object();
        info.set("name", Json::string("tessaloo"));
        info.set("version", Json::string(std::string(version)));
        result.set("serverInfo", std::move(info));
        return reply(*id, "result", std::move(result));
    }
    if (name == "ping") return reply(*id, "result", Json::object());
    if (name == "tools/list") return reply(*id, "result", tool_list());
    if (name == "tools/call") {
        const Json* tool = params ? params->get("name") : nullptr;
        const core::JsonText* tool_name = tool ? tool->as_string() : nullptr;
        if (!tool_name || std::ranges::find(kManagerTools, tool_name->view()) == kManagerTools.end())
            return error_reply(*id, kInvalidParams,
                               "no such tool: " + (tool_name ? std::string(*tool_name) : std::string("(none)")) +
                                   " (list_roles, list_workers)");
        auto answer = call(*tool_name);
        return reply(*id, "result", answer ? tool_result(std::move(*answer), false) : tool_result(answer.error(), true));
    }
    return error_reply(*id, kMethodNotFound, "no such method: " + name);
}

int mcp_command(const McpStreams& io, std::string_view version) {
    const std::optional<std::string> port_text = io.env("TESSALOO_MCP_PORT");
    const std::optional<std::uint64_t> port = port_text ? term::parse_unsigned(*port_text, 65535) : std::nullopt;
    const std::string token = io.env("TESSALOO_TOKEN").value_or("");
    const std::string session = io.env("TESSALOO_SESSION_ID").value_or("");
    const std::string manager = io.env("TESSALOO_MANAGER_ID").value_or("");
    const ManagerToolCall call = [&](std::string_view tool) -> std::expected<std::string, std::string> {
        if (!port || *port == 0 || token.empty()) return std::unexpected("tessaloo did not say where its tools are");
        return ask_tool_relay(static_cast<std::uint16_t>(*port), token, {session, manager, std::string(tool)});
    };

    std::string line;
    bool too_long = false;  // the rest of an over-long line is dropped
    char buffer[16384];
    auto finish_line = [&] {
        if (too_long) {
            io.write(error_reply(Json::null(), kParseError, "the message is too long") + "\n");
        } else if (auto answer = mcp_reply(line, version, call)) {
            io.write(*answer + "\n");
        }
        line.clear();
        too_long = false;
    };
    for (;;) {
        const std::size_t got = io.read(buffer, sizeof buffer);
        if (got == 0) break;
        for (std::string_view chunk(buffer, got); !chunk.empty();) {
            const std::size_t end = chunk.find('\n');
            const std::string_view piece = chunk.substr(0, end);
            if (!too_long) {
                if (line.size() + piece.size() > kMaxMcpLineBytes) {
                    too_long = true;
                    line.clear();
                } else {
                    line.append(piece);
                }
            }
            if (end == std::string_view::npos) break;
            finish_line();
            chunk.remove_prefix(end + 1);
        }
    }
    if (!line.empty() || too_long) finish_line();
    return 0;
}

}  // namespace agents
