// Coding agents started in real panes with the stand-in tools: what an
// install or open request does, where the agent starts, and the worker
// panes of a session.
#include "app/agentpanes.h"

#include <gtest/gtest.h>

#include "app/spawn.h"
#include "app/dispatch.h"

#include "space/agents/projectroles.h"
#include "space/agents/toolsearch.h"
#include "term/prompt.h"
#include "tests/app/linux/agent_window.h"

using agents::AgentKind;

namespace {

std::string config_text(const AgentWindow& w) {
    return core::read_file(core::path_to_utf8(w.settings() / "config.toml")).value_or("");
}

// Until the pane's shell waits at its prompt.
bool at_prompt(AgentWindow& w, std::size_t index) {
    return w.pump_until([&] { return term::at_prompt_line(w.app().terminals.panes[index].grid); });
}

}  // namespace

TEST(AgentStart, a_request_that_does_not_fit_the_tools_does_nothing) {
    AgentWindow w("fit", {"claude"});
    app::start_agent(w.app(), 0, 0, AgentKind::ClaudeCode);  // install, but it is there
    app::start_agent(w.app(), 2, 0, AgentKind::Codex);  // open, but it is missing
    EXPECT_TRUE(w.app().terminals.panes.empty());
    EXPECT_EQ(config_text(w).find("agent ="), std::string::npos) << config_text(w);
    EXPECT_FALSE(w.app().manager.tool_wait_since);
}

TEST(AgentStart, choosing_codex_makes_it_the_default_before_its_pane_starts) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    AgentWindow w("codex", {"claude", "codex"});
    app::start_agent(w.app(), 2, 0, AgentKind::Codex);
    EXPECT_NE(config_text(w).find("agent = \"codex\""), std::string::npos) << config_text(w);
    EXPECT_EQ(w.app().settings.derived.agent, app::CodingAgent::Codex);
    ASSERT_EQ(w.app().terminals.panes.size(), 1u);
    EXPECT_EQ(w.app().terminals.focused, 0u);
    EXPECT_FALSE(w.app().terminals.panes[0].group.space);
    // The tool's folder is on the PATH: its bare name was typed.
    EXPECT_TRUE(w.pump_until([&] { return w.screen(0).find("codex") != std::string::npos; })) << w.screen(0);
}

TEST(AgentStart, a_full_space_takes_the_agent_at_the_focused_prompt_only) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    AgentWindow w("space", {"claude"});
    // The program's own shell marks where a command starts to run.
    w.app().settings.derived.shell = std::nullopt;
    fs::create_directories(w.root / "side");
    w.app().views.open.spaces.push_back({std::nullopt, "side", core::path_to_utf8(w.root / "side"), 3, false});
    w.app().views.open.space_view = true;
    w.app().views.open.active_space = 3;
    for (int i = 0; i < 4; ++i) {
        app::PaneSpec launch;
        launch.folder = core::path_to_utf8(w.root / "side");
        ASSERT_EQ(app::spawn_terminal_pane(w.app(), launch, app::PaneGroup{3}, false), std::nullopt);
    }
    ASSERT_EQ(w.app().terminals.focused, 3u);
    ASSERT_TRUE(at_prompt(w, 3));

    // A program runs there: nothing is typed (it would run once the program ends).
    w.app().terminals.panes[3].program.input.write("sleep 1\r");
    ASSERT_TRUE(w.pump_until([&] { return !term::at_prompt_line(w.app().terminals.panes[3].grid); })) << w.screen(3);
    app::start_agent(w.app(), 2, 0, AgentKind::ClaudeCode);
    ASSERT_TRUE(at_prompt(w, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    w.pump_until([] { return false; }, std::chrono::seconds(1));
    EXPECT_TRUE(w.runs("claude").empty());

    app::start_agent(w.app(), 2, 0, AgentKind::ClaudeCode);
    EXPECT_EQ(w.app().terminals.panes.size(), 4u) << "the full space gets no fifth pane";
    ASSERT_TRUE(w.pump_until([&] { return w.runs("claude").size() == 1; }));
    EXPECT_EQ(*w.runs("claude")[0].get("cwd")->as_string(), core::path_to_utf8(w.root / "side"));
}

TEST(WorkerPanes, a_session_holds_twenty_four_and_refuses_the_next) {
    AgentWindow w("full", {});
    for (std::size_t i = 0; i < app::max_session_panes; ++i) ASSERT_EQ(app::open_worker_pane(w.app(), "shell"), std::nullopt);
    // Panes of a space are not the session's.
    ASSERT_EQ(app::spawn_terminal_pane(w.app(), {}, app::PaneGroup{7}, true), std::nullopt);
    const std::string refusal = "the canvas holds 24 terminals; close one first";
    EXPECT_EQ(app::open_worker_pane(w.app(), "shell"), refusal);
    ASSERT_EQ(w.app().project.toasts.size(), 1u);
    EXPECT_EQ(w.app().project.toasts[0].detail, refusal);
    EXPECT_EQ(w.app().project.toasts[0].level, 3);
    EXPECT_EQ(w.app().terminals.panes.size(), app::max_session_panes + 1);

    w.app().terminals.panes[0].closing = true;  // fading out counts as closed
    EXPECT_EQ(app::open_worker_pane(w.app(), "shell"), std::nullopt);
    EXPECT_EQ(w.app().terminals.panes.back().kind_label, "shell");
    EXPECT_EQ(w.app().terminals.panes.back().agent, AgentKind::None);
    EXPECT_TRUE(w.app().project.save_deadline);
}

TEST(WorkerPanes, an_agent_worker_takes_the_tool_that_is_there) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    {
        AgentWindow w("none", {});
        EXPECT_EQ(app::open_worker_pane(w.app(), "agent"), "no coding agent is installed");
        EXPECT_TRUE(w.app().terminals.panes.empty());
    }
    AgentWindow w("only-codex", {"codex"});
    agents::relocate_agent_tools(w.app().manager, app::manager_host(w.app()));
    ASSERT_EQ(w.app().settings.derived.agent, app::CodingAgent::ClaudeCode);
    ASSERT_EQ(app::open_worker_pane(w.app(), "agent"), std::nullopt);
    ASSERT_EQ(w.app().terminals.panes.size(), 1u);
    EXPECT_EQ(w.app().terminals.panes[0].agent, AgentKind::Codex);
    EXPECT_EQ(w.app().terminals.panes[0].kind_label, "agent");
    EXPECT_EQ(w.app().terminals.panes[0].start_folder, core::path_to_utf8(w.project()));
}

TEST(WorkerPanes, an_approved_role_starts_claude_code_with_its_files_and_limits) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    AgentWindow w("role", {"claude"});
    agents::relocate_agent_tools(w.app().manager, app::manager_host(w.app()));
    const fs::path roles = w.project() / ".tessaloo" / "roles";
    fs::create_directories(roles);
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(roles / "review.md"),
                                        "---\nagent: claude\nallow: [web]\nshell: false\n---\nReview the web code.\n"));
    app::reload_project_roles(w.app().project, w.app().screen);
    EXPECT_EQ(app::open_worker_pane(w.app(), "review"), "role review: Needs approval (see list_roles)");
    EXPECT_EQ(app::open_worker_pane(w.app(), "ghost"), "role ghost: No such role (see list_roles)");
    EXPECT_TRUE(w.app().terminals.panes.empty());

    ASSERT_TRUE(agents::approve_role(w.app().project.roles, "review"));
    ASSERT_EQ(app::open_worker_pane(w.app(), "review"), std::nullopt) << ::testing::PrintToString(w.toast_titles());
    ASSERT_EQ(w.app().terminals.panes.size(), 1u);
    EXPECT_EQ(w.app().terminals.panes[0].kind_label, "review");
    EXPECT_EQ(w.app().terminals.panes[0].agent, AgentKind::ClaudeCode);
    const fs::path prompt = w.settings() / "roles" / "role-review.md";
    EXPECT_EQ(core::read_file(core::path_to_utf8(prompt)).value_or(""), "Review the web code.");
    ASSERT_TRUE(w.pump_until([&] { return w.runs("claude").size() == 1; }));
    const core::Json run = w.runs("claude")[0];
    const std::vector<std::string> args = texts(run.get("args"));
    const std::vector<std::string> expected = {
        "--append-system-prompt-file", core::path_to_utf8(prompt),
        "--settings", core::path_to_utf8(w.settings() / "roles" / "role-review-settings.json"),
        "--disallowedTools", "Bash", "PowerShell", "--disable-slash-commands"};
    EXPECT_EQ(args, expected);
    EXPECT_EQ(texts(run.get("guard")),
              (std::vector<std::string>{"guard", "role", core::path_to_utf8(w.project()), "noshell", "web"}));

    // Edited after its approval, the role needs it again.
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(roles / "review.md"),
                                        "---\nagent: claude\nshell: true\n---\nReview everything.\n"));
    app::reload_project_roles(w.app().project, w.app().screen);
    EXPECT_EQ(app::open_worker_pane(w.app(), "review"), "role review: Needs approval (see list_roles)");
}

TEST(AgentStart, a_missing_tool_is_installed_in_a_pane_and_found_once_it_is_there) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    AgentWindow w("install", {});
    // Stand-ins for Node.js and npm: the install puts the Codex stand-in beside them.
    auto script = [&](const char* name, const std::string& text) {
        const fs::path path = w.root / "bin" / name;
        ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(path), text));
        fs::permissions(path, fs::perms::owner_all);
    };
    script("node", "#!/bin/sh\necho v20.1.0\n");
    script("npm", "#!/bin/sh\necho \"$@\" > \"$FAKE_AGENT_LOG/npm.args\"\ncp '" + (kFakes / "codex").string() + "' '" +
                      (w.root / "bin" / "codex").string() + "'\n");
    app::start_agent(w.app(), 0, 0, AgentKind::Codex);
    ASSERT_EQ(w.app().terminals.panes.size(), 1u);
    ASSERT_TRUE(w.app().manager.tool_wait_since);
    EXPECT_NE(config_text(w).find("agent = \"codex\""), std::string::npos);
    ASSERT_TRUE(w.pump_until([&] { return w.screen(0).find("Codex is installed.") != std::string::npos; })) << w.screen(0);
    EXPECT_EQ(core::read_file(core::path_to_utf8(w.root / "log" / "npm.args")).value_or(""), "install -g @openai/codex\n");

    // The search goes on every few seconds while the install is awaited.
    const auto now = std::chrono::steady_clock::now();
    ASSERT_TRUE(agents::next_tool_search(w.app().manager, now));
    agents::relocate_while_installing(w.app().manager, app::manager_host(w.app()), now + std::chrono::seconds(4));
    EXPECT_TRUE(w.app().tasks.work.tools.located[1]);
    EXPECT_FALSE(w.app().manager.tool_wait_since) << "found: the wait is over";
    EXPECT_FALSE(agents::next_tool_search(w.app().manager, now));
}

TEST(RoleCommands, save_approve_and_delete_change_only_the_roles_and_the_settings_folders_approvals) {
    AgentWindow w("roles", {});
    auto run = [&](const app::Action& action) { app::dispatch(w.app(), action); };
    views::act::SaveRole form;  // a new role's form, as the roles dialog sends it
    form.name = "tester";
    form.agent = 1;
    form.prompt = "Write the tests.";
    form.shell = true;
    form.is_new = true;
    run(form);
    const fs::path file = w.project() / ".tessaloo" / "roles" / "tester.md";
    ASSERT_TRUE(fs::exists(file)) << ::testing::PrintToString(w.toast_titles());
    const agents::RoleEntry* entry = agents::find_role(w.app().project.roles, "tester");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(agents::role_status(w.app().project.roles, *entry), "Approved");
    EXPECT_TRUE(fs::exists(w.settings() / "approvals.json"));

    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(file), "---\nagent: codex\n---\nWrite more tests.\n"));
    run(app::ReloadRoles{});
    entry = agents::find_role(w.app().project.roles, "tester");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(agents::role_status(w.app().project.roles, *entry), "Needs approval");
    run(views::act::ApproveRole{"tester"});
    EXPECT_EQ(agents::role_status(w.app().project.roles, *agents::find_role(w.app().project.roles, "tester")), "Approved");

    run(views::act::DeleteRole{"../roles/tester"});
    EXPECT_TRUE(fs::exists(file)) << "a name that is no role's reaches no file";
    run(views::act::DeleteRole{"tester"});
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(agents::find_role(w.app().project.roles, "tester"), nullptr);
    EXPECT_FALSE(fs::exists(w.project() / ".tessaloo" / "workspace.json")) << "nothing of it is in the project's workspace";
}
