#include "space/agents/managerconfig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/json.h"
#include "core/path.h"
#include "space/agents/modellist.h"

using agents::AgentKind;
using agents::ManagerLaunchInput;
using agents::toml_quote;

namespace {

ManagerLaunchInput input(AgentKind agent) {
    ManagerLaunchInput in;
    in.agent = agent;
    in.executable = "/opt/tessaloo/tessaloo";
    in.port = 7000;
    in.token = "0123456789abcdef0123456789abcdef";
    in.session = 0;
    in.manager = 1;
    in.project = "C:\\work\\my \"app\"";
    in.manager_md = "/work/app/.tessaloo/manager.md";
    in.instructions = "Answer\tbriefly.\nRead only.";
    in.run_folder = "/cfg/manager/4812-1";
    return in;
}

std::string in_run(std::string_view name) {
    return core::path_to_utf8(std::filesystem::path("/cfg/manager/4812-1") / std::string(name));
}

std::vector<std::string> keys(const core::Json& object) {
    std::vector<std::string> names;
    for (const auto& member : *object.as_object()) names.push_back(member.key);
    return names;
}

}  // namespace

TEST(TomlQuote, escapes_what_a_basic_string_cannot_hold) {
    struct Case {
        std::string_view text, quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"C:\\a\\b", "\"C:\\\\a\\\\b\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\tb\nc\rd", "\"a\\tb\\nc\\rd\""},
        {std::string_view("\x01\x1f\x7f", 3), "\"\\u0001\\u001F\\u007F\""},
        {std::string_view("\0", 1), "\"\\u0000\""},
        {"\xC2\x80x\xC2\x9F", "\"\\u0080x\\u009F\""},         // 128 and 159
        {"\xC2\xA0 \xC3\xA9 \xE2\x82\xAC", "\"\xC2\xA0 \xC3\xA9 \xE2\x82\xAC\""},  // 160 and above unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(toml_quote(c.text), c.quoted) << c.text;
}

// What other local users must not read never reaches the command line:
// the relay's port and token go to Codex's own environment, which hands
// them on to the bridge by name, and the instructions go to its standard
// input before the first message.
TEST(ManagerLaunchConfig, codex_gets_its_settings_with_no_secret_on_its_command_line) {
    const auto config = agents::manager_launch_config(input(AgentKind::Codex));
    EXPECT_TRUE(config.files.empty());
    const std::vector<std::string> expected = {
        "--json",
        "--skip-git-repo-check",
        "--ignore-user-config",
        "-c", "sandbox_mode=\"read-only\"",
        "-c", "approval_policy=\"never\"",
        "-c", "projects.\"C:\\\\work\\\\my \\\"app\\\"\".trust_level=\"untrusted\"",
        "-c", "mcp_servers.tessaloo.command=\"/opt/tessaloo/tessaloo\"",
        "-c", "mcp_servers.tessaloo.args=[\"mcp\"]",
        "-c", "mcp_servers.tessaloo.env_vars=[\"TESSALOO_MCP_PORT\",\"TESSALOO_TOKEN\",\"TESSALOO_SESSION_ID\","
              "\"TESSALOO_MANAGER_ID\"]",
        "-c", "mcp_servers.tessaloo.enabled_tools=[\"list_roles\",\"list_workers\"]",
        "-c", "mcp_servers.tessaloo.default_tools_approval_mode=\"approve\"",
        "-c", "plugins._default.enabled=false",
    };
    EXPECT_EQ(config.args, expected);
    for (const std::string& arg : config.args) {
        EXPECT_EQ(arg.find("0123456789abcdef0123456789abcdef"), std::string::npos) << arg;
        EXPECT_EQ(arg.find("7000"), std::string::npos) << arg;
        EXPECT_EQ(arg.find("briefly"), std::string::npos) << arg;
    }
    EXPECT_EQ(config.environment, agents::manager_bridge_env(input(AgentKind::Codex)));
    EXPECT_EQ(config.preamble, "Answer\tbriefly.\nRead only.");
}

TEST(ManagerLaunchConfig, claude_code_gets_its_twenty_one_arguments_and_two_files) {
    const auto config = agents::manager_launch_config(input(AgentKind::ClaudeCode));
    const std::vector<std::string> expected = {
        "-p", "--input-format", "stream-json", "--output-format", "stream-json", "--verbose",
        "--include-partial-messages", "--permission-prompts", "none", "--tools", "Read,Grep,Glob", "--allowedTools",
        "Read,Grep,Glob,mcp__tessaloo__list_roles,mcp__tessaloo__list_workers", "--strict-mcp-config",
        "--mcp-config", in_run("manager-mcp.json"), "--disable-slash-commands", "--settings",
        in_run("manager-settings.json"), "--append-system-prompt-file", "/work/app/.tessaloo/manager.md",
    };
    EXPECT_EQ(config.args, expected);
    ASSERT_EQ(config.files.size(), 2u);
    EXPECT_EQ(config.files[0].first, in_run("manager-mcp.json"));
    EXPECT_EQ(config.files[1].first, in_run("manager-settings.json"));
    for (const auto& [path, text] : config.files) EXPECT_NE(text.back(), '\n') << path;

    const auto mcp = core::json_parse(config.files[0].second);
    ASSERT_TRUE(mcp);
    EXPECT_EQ(keys(*mcp), std::vector<std::string>{"mcpServers"});
    const core::Json* server = mcp->get("mcpServers")->get("tessaloo");
    ASSERT_TRUE(server);
    EXPECT_EQ(keys(*server), (std::vector<std::string>{"command", "args", "env", "type"}));
    EXPECT_EQ(*server->get("command")->as_string(), "/opt/tessaloo/tessaloo");
    EXPECT_EQ(core::json_to_compact_text(*server->get("args")), "[\"mcp\"]");
    EXPECT_EQ(core::json_to_compact_text(*server->get("env")),
              "{\"TESSALOO_MCP_PORT\":\"7000\",\"TESSALOO_TOKEN\":\"0123456789abcdef0123456789abcdef\","
              "\"TESSALOO_SESSION_ID\":\"1\",\"TESSALOO_MANAGER_ID\":\"1\"}");
    EXPECT_EQ(*server->get("type")->as_string(), "stdio");

    const auto settings = core::json_parse(config.files[1].second);
    ASSERT_TRUE(settings);
    EXPECT_EQ(core::json_to_compact_text(*settings),
              "{\"hooks\":{\"PreToolUse\":[{\"matcher\":\"Edit|Write|MultiEdit|NotebookEdit|Bash|PowerShell\","
              "\"hooks\":[{\"type\":\"command\",\"command\":\"/opt/tessaloo/tessaloo\",\"args\":[\"guard\",\"manager\"]}]}]}}");
}

TEST(ManagerLaunchConfig, the_first_manager_of_the_first_session_counts_from_zero_and_one) {
    auto in = input(AgentKind::ClaudeCode);
    in.manager = 0;
    in.session = 0;
    const auto env = agents::manager_bridge_env(in);
    ASSERT_EQ(env.size(), 4u);
    EXPECT_EQ(env[2], (std::pair<std::string, std::string>{"TESSALOO_SESSION_ID", "1"}));
    EXPECT_EQ(env[3], (std::pair<std::string, std::string>{"TESSALOO_MANAGER_ID", "0"}));
    in.session = 4;
    EXPECT_EQ(agents::manager_bridge_env(in)[2].second, "5");
}

TEST(ManagerLaunchConfig, a_chosen_model_is_passed_only_when_it_is_a_plain_name) {
    struct Case {
        std::string model;
        bool passed;
    } cases[] = {
        {"opus", true},
        {"claude-sonnet-4-5-20250929", true},
        {"gpt-5.1-codex", true},
        {"org/model:latest_2", true},
        {"", false},
        {"-p", false},
        {"--dangerously-skip-permissions", false},
        {"opus x", false},
        {"opus;rm", false},
        {"op\nus", false},
        {"\xC3\xA9", false},
        {std::string(agents::kLongestModelName, 'a'), true},
        {std::string(agents::kLongestModelName + 1, 'a'), false},
    };
    for (AgentKind agent : {AgentKind::ClaudeCode, AgentKind::Codex}) {
        const std::size_t plain = agents::manager_launch_config(input(agent)).args.size();
        for (const Case& c : cases) {
            ManagerLaunchInput in = input(agent);
            in.model = c.model;
            const std::vector<std::string> args = agents::manager_launch_config(in).args;
            EXPECT_EQ(agents::model_name_usable(c.model), c.passed) << c.model;
            if (c.passed) {
                ASSERT_EQ(args.size(), plain + 2) << c.model;
                EXPECT_EQ(args[plain], "--model");
                EXPECT_EQ(args[plain + 1], c.model);
            } else {
                EXPECT_EQ(args.size(), plain) << c.model;
            }
        }
    }
}
