#include "space/agents/managerconfig.h"

#include <array>
#include <cstdio>

#include "core/json.h"
#include "core/path.h"
#include "space/agents/modellist.h"

namespace agents {

namespace {

using core::Json;

constexpr std::string_view kGuardedTools = "Edit|Write|MultiEdit|NotebookEdit|Bash|PowerShell";

std::string in_folder(std::string_view folder, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(folder) / core::path_from_utf8(name));
}

Json strings(std::initializer_list<std::string_view> items) {
    Json array = Json::array();
    for (auto item : items) array.push(Json::string(std::string(item)));
    return array;
}

std::string mcp_json(const ManagerLaunchInput& input) {
    Json env = Json::object();
    for (auto& [name, value] : manager_bridge_env(input)) env.set(name, Json::string(value));
    Json server = Json::object();
    server.set("command", Json::string(input.executable));
    server.set("args", strings({"mcp"}));
    server.set("env", std::move(env));
    server.set("type", Json::string("stdio"));
    Json servers = Json::object();
    servers.set("tessaloo", std::move(server));
    Json root = Json::object();
    root.set("mcpServers", std::move(servers));
    return core::json_to_text(root);
}

std::string settings_json(const ManagerLaunchInput& input) {
    Json hook = Json::object();
    hook.set("type", Json::string("command"));
    hook.set("command", Json::string(input.executable));
    hook.set("args", strings({"guard", "manager"}));
    Json entry = Json::object();
    entry.set("matcher", Json::string(std::string(kGuardedTools)));
    entry.set("hooks", Json::array({std::move(hook)}));
    Json hooks = Json::object();
    hooks.set("PreToolUse", Json::array({std::move(entry)}));
    Json root = Json::object();
    root.set("hooks", std::move(hooks));
    return core::json_to_text(root);
}

ManagerLaunchConfig claude_config(const ManagerLaunchInput& input) {
    const std::string mcp_path = in_folder(input.run_folder, "manager-mcp.json");
    const std::string settings_path = in_folder(input.run_folder, "manager-settings.json");
    ManagerLaunchConfig config;
    config.args = {"-p",
                   "--input-format",
                   "stream-json",
                   "--output-format",
                   "stream-json",
                   "--verbose",
                   "--include-partial-messages",
                   "--permission-prompts",
                   "none",
                   "--tools",
                   "Read,Grep,Glob",
                   "--allowedTools",
                   "Read,Grep,Glob,mcp__tessaloo__list_roles,mcp__tessaloo__list_workers",
                   "--strict-mcp-config",
                   "--mcp-config",
                   mcp_path,
                   "--disable-slash-commands",
                   "--settings",
                   settings_path,
                   "--append-system-prompt-file",
                   input.manager_md};
    config.files = {{mcp_path, mcp_json(input)}, {settings_path, settings_json(input)}};
    return config;
}

ManagerLaunchConfig codex_config(const ManagerLaunchInput& input) {
    ManagerLaunchConfig config;
    config.environment = manager_bridge_env(input);
    // The bridge's entries are passed on by name from Codex's own environment.
    std::string env_vars = "mcp_servers.tessaloo.env_vars=[";
    for (std::size_t i = 0; i < config.environment.size(); ++i)
        env_vars += (i ? "," : "") + toml_quote(config.environment[i].first);
    env_vars += "]";
    const std::array<std::string, 9> options = {
        "sandbox_mode=\"read-only\"",
        "approval_policy=\"never\"",
        "projects." + toml_quote(input.project) + ".trust_level=\"untrusted\"",
        "mcp_servers.tessaloo.command=" + toml_quote(input.executable),
        "mcp_servers.tessaloo.args=[\"mcp\"]",
        env_vars,
        "mcp_servers.tessaloo.enabled_tools=[" + toml_quote("list_roles") + "," + toml_quote("list_workers") + "]",
        "mcp_servers.tessaloo.default_tools_approval_mode=\"approve\"",
        "plugins._default.enabled=false",
    };
    config.args = {"--json", "--skip-git-repo-check", "--ignore-user-config"};
    for (const auto& option : options) {
        config.args.push_back("-c");
        config.args.push_back(option);
    }
    config.preamble = input.instructions;
    return config;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> manager_bridge_env(const ManagerLaunchInput& input) {
    return {{"TESSALOO_MCP_PORT", std::to_string(input.port)},
            {"TESSALOO_TOKEN", input.token},
            {"TESSALOO_SESSION_ID", std::to_string(input.session + 1)},
            {"TESSALOO_MANAGER_ID", std::to_string(input.manager)}};
}

ManagerLaunchConfig manager_launch_config(const ManagerLaunchInput& input) {
    ManagerLaunchConfig config = input.agent == AgentKind::Codex ? codex_config(input) : claude_config(input);
    // A name that could read as an option, or carry anything but a model's
    // letters, is never passed: the tool then picks its own.
    if (model_name_usable(input.model)) {
        config.args.push_back("--model");
        config.args.push_back(input.model);
    }
    return config;
}

std::string toml_quote(std::string_view text) {
    auto escape = [](std::string& out, unsigned code) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04X", code);
        out += buffer;
    };
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // Characters 128 to 159 are C2 80 to C2 9F in UTF-8.
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                escape(out, next);
                ++i;
                continue;
            }
        }
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (byte < 32 || byte == 127)
                escape(out, byte);
            else
                out += c;
        }
    }
    return out + "\"";
}

}  // namespace agents
