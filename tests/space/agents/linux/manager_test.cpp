// The Manager chat of a session with the stand-in Claude Code and Codex
// tools: when a message starts the Manager and with what, what a stop
// leaves behind, and its list_workers call through the mcp mode.
#include "space/agents/managerstate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "plat/paths.h"
#include "space/agents/managerrun.h"
#include "space/agents/mcp.h"
#include "space/agents/promptfiles.h"
#include "term/relay.h"
#include "tests/core/outside_fixture.h"
#include "tests/space/agents/linux/manager_project.h"

namespace fs = std::filesystem;
using agents::AgentKind;

TEST(ManagerChat, the_first_message_writes_manager_md_and_starts_claude_code_with_its_run) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    ManagerProject w("claude", {"claude"});
    const fs::path manager_md = w.project() / ".tessaloo" / "manager.md";
    ASSERT_FALSE(fs::exists(manager_md));

    agents::send_to_manager(w.state, w.host(), "  what does it do  ");
    ASSERT_TRUE(w.chat().set_up) << ::testing::PrintToString(w.toast_titles());
    EXPECT_EQ(core::read_file(core::path_to_utf8(manager_md)).value_or(""), agents::kBuiltInManagerPrompt);
    ASSERT_TRUE(w.pump_until([&] { return w.runs("claude").size() == 1; }));
    const core::Json run = w.runs("claude")[0];
    const std::vector<std::string> args = texts(run.get("args"));
    ASSERT_EQ(args.size(), 21u) << ::testing::PrintToString(args);
    EXPECT_EQ(args[9], "--tools");
    EXPECT_EQ(args[10], "Read,Grep,Glob");
    EXPECT_EQ(args[20], core::path_to_utf8(manager_md));
    const fs::path run_folder = fs::path(args[15]).parent_path();
    EXPECT_EQ(run_folder.parent_path(), w.settings() / "manager");
    struct stat info {};
    ASSERT_EQ(::stat(run_folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(texts(run.get("guard")), (std::vector<std::string>{"guard", "manager"}));
    EXPECT_EQ(w.chat().activity.back(), "Manager ready (Claude Code)");
    // The token the run's bridge got is the run's own, not the panes' relay token.
    const core::Json mcp = *core::json_parse(*core::read_file(args[15]));
    const std::string token = mcp.get("mcpServers")->get("tessaloo")->get("env")->get("TESSALOO_TOKEN")->as_string()[0];
    if (w.relay) {
        EXPECT_NE(token, w.relay->token());
    }
    const std::uint64_t run_number = *w.chat().run;
    EXPECT_TRUE(w.state.runs->live(run_number));

    // The stand-in says nothing to that: the turn goes on, and a second
    // message reaches the same process.
    ASSERT_TRUE(w.chat().turn());
    agents::send_to_manager(w.state, w.host(), "hello");
    ASSERT_TRUE(w.pump_until([&] { return !w.chat().turn(); }));
    EXPECT_EQ(w.runs("claude").size(), 1u) << "a message during a turn starts nothing";
    EXPECT_EQ(w.chat().run, run_number);
    const auto& messages = w.chat().session->conversation.messages;
    ASSERT_FALSE(messages.empty());
    ASSERT_TRUE(std::holds_alternative<agents::UserMessage>(messages.front()));
    EXPECT_EQ(std::get<agents::UserMessage>(messages.front()).text, "what does it do");
    ASSERT_TRUE(std::holds_alternative<agents::AssistantMessage>(messages.back()));
    EXPECT_EQ(std::get<agents::AssistantMessage>(messages.back()).text, "Hi there");

    // Idle now, a third message goes to the running Manager too.
    agents::send_to_manager(w.state, w.host(), "and hello");
    EXPECT_EQ(w.chat().run, run_number);

    agents::stop_manager(w.state, w.host(), 0);
    EXPECT_FALSE(fs::exists(run_folder)) << "the run folder goes with the stop";
    EXPECT_FALSE(w.state.runs->live(run_number)) << "and its token dies";
    EXPECT_EQ(w.chat().activity.back(), "Manager stopped");
    ASSERT_TRUE(std::holds_alternative<agents::ErrorMessage>(w.chat().session->conversation.messages.back()));
    EXPECT_EQ(std::get<agents::ErrorMessage>(w.chat().session->conversation.messages.back()).text, "Stopped.");

    // The next message starts a new run.
    agents::send_to_manager(w.state, w.host(), "hello");
    ASSERT_TRUE(w.chat().run);
    EXPECT_NE(*w.chat().run, run_number);
    ASSERT_TRUE(w.pump_until([&] { return w.runs("claude").size() == 2; }));
}

TEST(ManagerChat, codex_takes_over_when_the_sessions_choice_is_missing_and_keeps_a_broken_prompt_file) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    ManagerProject w("codex", {"codex"});
    w.test.project->sessions[0].manager.agent = "claude";
    // A manager.md that cannot be read as a file: the built-in prompt is used and it is left alone.
    fs::create_directories(w.project() / ".tessaloo" / "manager.md");

    agents::send_to_manager(w.state, w.host(), "where is the login");
    ASSERT_TRUE(w.chat().set_up) << ::testing::PrintToString(w.toast_titles());
    EXPECT_EQ(w.chat().agent, AgentKind::Codex);
    EXPECT_TRUE(fs::is_directory(w.project() / ".tessaloo" / "manager.md"));
    ASSERT_TRUE(w.pump_until([&] { return !w.chat().turn(); }));
    ASSERT_EQ(w.runs("codex").size(), 1u);
    const core::Json run = w.runs("codex")[0];
    const std::vector<std::string> args = texts(run.get("args"));
    ASSERT_EQ(args.size(), 23u) << "exec, the 21 and the prompt on standard input";
    EXPECT_EQ(args[0], "exec");
    EXPECT_EQ(args[3], "--ignore-user-config");
    EXPECT_EQ(args[22], "-");
    // The relay's token and the instructions reach Codex where no other
    // local user reads them: its environment and its standard input.
    const core::Json* env = run.get("env");
    ASSERT_TRUE(env && env->get("TESSALOO_TOKEN") && env->get("TESSALOO_MCP_PORT"));
    const std::string token = *env->get("TESSALOO_TOKEN")->as_string();
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(*env->get("TESSALOO_MANAGER_ID")->as_string(), std::to_string(*w.chat().run));
    for (const std::string& arg : args) {
        EXPECT_EQ(arg.find(token), std::string::npos) << arg;
        EXPECT_EQ(arg.find(agents::kBuiltInManagerPrompt.substr(0, 40)), std::string::npos) << arg;
    }
    EXPECT_EQ(*run.get("prompt")->as_string(), std::string(agents::kBuiltInManagerPrompt) + "\n\nwhere is the login");
    EXPECT_EQ(w.chat().activity.back(), "Manager ready (Codex)");

    // The next message resumes the thread in a new exec of the same run.
    const std::uint64_t run_number = *w.chat().run;
    agents::send_to_manager(w.state, w.host(), "and the logout");
    ASSERT_TRUE(w.pump_until([&] { return w.runs("codex").size() == 2 && !w.chat().turn(); }));
    EXPECT_EQ(w.chat().run, run_number);
    for (const core::Json& exec : w.runs("codex")) {
        const std::vector<std::string> words = texts(exec.get("args"));
        if (words.size() > 1 && words[1] == "resume")
            EXPECT_EQ(*exec.get("prompt")->as_string(), "and the logout") << "the thread holds the instructions";
        else
            EXPECT_EQ(*exec.get("prompt")->as_string(), std::string(agents::kBuiltInManagerPrompt) + "\n\nwhere is the login");
    }
}

// With manager.md unreadable: the Manager starts on its built-in prompt and a
// notice says why the file is not used; the prompt editor shows the
// built-in text in its place, says so, and never saves over it.
void starts_without_the_unreadable_manager_md(ManagerProject& w, const fs::path& manager_md) {
    agents::send_to_manager(w.state, w.host(), "what does it do");
    ASSERT_TRUE(w.chat().set_up) << ::testing::PrintToString(w.toast_titles());
    ASSERT_EQ(w.toasts().size(), 1u);
    EXPECT_EQ(w.toasts()[0].title, ".tessaloo/manager.md is not used");
    EXPECT_TRUE(w.toasts()[0].detail.starts_with(core::path_to_utf8(manager_md) + " cannot be read ("))
        << w.toasts()[0].detail;
    EXPECT_TRUE(w.toasts()[0].detail.ends_with("), so it is left as it is.")) << w.toasts()[0].detail;
    ASSERT_TRUE(w.pump_until([&] { return w.runs("claude").size() == 1; })) << "the manager starts all the same";

    agents::open_prompt_editor(w.state, w.host());
    ASSERT_TRUE(w.state.prompt_editor);
    EXPECT_EQ(w.state.prompt_editor->tabs[0].content, agents::kBuiltInManagerPrompt);
    ASSERT_EQ(w.toasts().size(), 2u);
    EXPECT_EQ(w.toasts()[1].title, ".tessaloo/manager.md was not read");
    agents::save_prompt_file(w.host(), ".tessaloo/manager.md", agents::kBuiltInManagerPrompt);
    ASSERT_EQ(w.toasts().size(), 3u);
    EXPECT_EQ(w.toasts()[2].title, ".tessaloo/manager.md was not saved");
    agents::stop_manager(w.state, w.host(), 0);
}

TEST(ManagerChat, a_folder_in_manager_mds_place_is_left_as_it_is_and_a_notice_says_why) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    ManagerProject w("unreadable-folder", {"claude"});
    const fs::path manager_md = w.project() / ".tessaloo" / "manager.md";
    fs::create_directories(manager_md);  // unreadable as a file, whoever runs the test
    starts_without_the_unreadable_manager_md(w, manager_md);
    EXPECT_TRUE(fs::is_directory(manager_md));
}

TEST(ManagerChat, a_manager_md_without_read_permission_is_left_as_it_is_and_a_notice_says_why) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    ManagerProject w("unreadable-mode", {"claude"});
    const fs::path manager_md = w.project() / ".tessaloo" / "manager.md";
    fs::create_directories(manager_md.parent_path());
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(manager_md), "# Mine\n"));
    fs::permissions(manager_md, fs::perms::none);
    if (core::read_file(core::path_to_utf8(manager_md))) {
        fs::permissions(manager_md, fs::perms::owner_read | fs::perms::owner_write);
        GTEST_SKIP() << "a mode 000 file stays readable here (run as root); the folder in its place covers the rule";
    }
    starts_without_the_unreadable_manager_md(w, manager_md);
    fs::permissions(manager_md, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(core::read_file(core::path_to_utf8(manager_md)).value_or(""), "# Mine\n");
}

TEST(ManagerChat, a_manager_md_that_leads_out_of_the_project_is_never_handed_to_the_agent) {
    for (const char* tool : {"claude", "codex"}) {
        ManagerProject w(std::string("outside-") + tool, {tool});
        OutsideFile outside("the user's private notes\n");
        const fs::path manager_md = w.project() / ".tessaloo" / "manager.md";
        ASSERT_TRUE(plant_link(outside.path(), manager_md));

        agents::send_to_manager(w.state, w.host(), "what does it do");
        ASSERT_EQ(w.toasts().size(), 1u) << tool;
        EXPECT_EQ(w.toasts()[0].title, "The manager can't start");
        EXPECT_EQ(w.toasts()[0].detail,
                  core::path_to_utf8(manager_md) + ": " + std::string(core::kLeadsOutsideProject) + ".");
        EXPECT_EQ(w.toasts()[0].level, 4);
        EXPECT_FALSE(w.chat().set_up);
        EXPECT_TRUE(w.runs(tool).empty()) << "no agent was started";
        EXPECT_TRUE(fs::is_symlink(manager_md)) << "the link is left as it is";
        EXPECT_EQ(outside.text(), "the user's private notes\n");

        // The prompt editor shows the built-in text in its place and says why.
        agents::open_prompt_editor(w.state, w.host());
        ASSERT_TRUE(w.state.prompt_editor);
        EXPECT_EQ(w.state.prompt_editor->tabs[0].content, agents::kBuiltInManagerPrompt);
        EXPECT_FALSE(w.state.prompt_editor->tabs[0].from_file);
        ASSERT_EQ(w.toasts().size(), 2u);
        EXPECT_EQ(w.toasts()[1].title, ".tessaloo/manager.md was not read");
        EXPECT_EQ(w.toasts()[1].detail, w.toasts()[0].detail);
    }
}

TEST(ManagerChat, problems_before_a_start_end_as_toasts_and_keep_the_chat_empty) {
    struct Case {
        std::string session_agent;
        bool relay;
        std::initializer_list<const char*> tools;
        std::string title;
        std::string detail;
    };
    const Case cases[] = {
        {"", true, {}, "Choose a coding agent", "Pick the manager's agent in the prompt box first."},
        {"codex", true, {}, "No coding agent", "Install Codex first: pick it in the prompt box."},
        {"", false, {"claude"}, "The manager can't start", "tessaloo's tool relay is not running."},
    };
    for (const Case& c : cases) {
        ManagerProject w("problem", c.tools);
        if (!c.relay) w.state.tool_server.reset();
        w.test.project->sessions[0].manager.agent = c.session_agent;
        EXPECT_EQ(agents::manager_chosen_agent(w.test.context()).has_value(), !c.session_agent.empty() || c.tools.size() > 0);
        agents::send_to_manager(w.state, w.host(), "hi");
        ASSERT_EQ(w.toasts().size(), 1u) << c.title;
        EXPECT_EQ(w.toasts()[0].title, c.title);
        EXPECT_EQ(w.toasts()[0].detail, c.detail);
        EXPECT_FALSE(w.chat().set_up);
        EXPECT_TRUE(w.chat().session->conversation.messages.empty()) << c.title;
        EXPECT_FALSE(fs::exists(w.settings() / "manager")) << "no run folder is left: " << c.title;
    }
    ManagerProject w("blank", {"claude"});
    agents::send_to_manager(w.state, w.host(), " \n ");
    EXPECT_FALSE(w.chat().set_up) << "a blank message does nothing";
}

TEST(ManagerChat, its_list_workers_call_through_the_mcp_mode_returns_the_sessions_panes) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    ManagerProject w("mcp", {"claude"});
    // The one terminal of the shown session, as the window lists it.
    w.test.workers = {{"shell", AgentKind::None, core::path_to_utf8(w.project()), false}};
    agents::send_to_manager(w.state, w.host(), "which terminals are open");
    ASSERT_TRUE(w.pump_until([&] { return w.runs("claude").size() == 1; }));
    const std::vector<std::string> args = texts(w.runs("claude")[0].get("args"));
    ASSERT_EQ(args.size(), 21u);
    const core::Json mcp = *core::json_parse(*core::read_file(args[15]));
    const core::Json& server = *mcp.get("mcpServers")->get("tessaloo");
    EXPECT_EQ(texts(server.get("args")), (std::vector<std::string>{"mcp"}));

    // The bridge the tool would start, with the environment it was given
    // (the token swapped for another when `token` is set).
    auto bridge = [&](std::string input, std::optional<std::string> token) {
        std::string output;
        std::atomic<bool> finished{false};
        agents::McpStreams io;
        io.env = [&](std::string_view name) -> std::optional<std::string> {
            if (token && name == "TESSALOO_TOKEN") return token;
            if (const core::Json* value = server.get("env")->get(name); value && value->as_string()) return *value->as_string();
            return std::nullopt;
        };
        io.read = [&](char* buffer, std::size_t size) {
            const std::size_t n = std::min(size, input.size());
            input.copy(buffer, n);
            input.erase(0, n);
            return n;
        };
        io.write = [&](std::string_view bytes) { output += bytes; };
        std::thread thread([&] {
            agents::mcp_command(io, "test");
            finished = true;
        });
        const bool answered = w.pump_until([&] { return finished.load(); });
        thread.join();
        EXPECT_TRUE(answered);
        return output;
    };
    const std::string list = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/list\"}\n";
    const std::string call =
        "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"list_workers\",\"arguments\":{}}}\n";
    std::string output = bridge(list + call, std::nullopt);
    EXPECT_NE(output.find("\"name\":\"list_roles\""), std::string::npos) << output;
    EXPECT_NE(output.find("\\\"kind\\\":\\\"shell\\\""), std::string::npos) << output;
    EXPECT_NE(output.find(core::path_to_utf8(w.project())), std::string::npos) << output;
    EXPECT_EQ(output.find("\"isError\":true"), std::string::npos) << output;

    // Another token, or the run's own once the run has stopped, gets nothing.
    output = bridge(call, term::make_relay_token());
    EXPECT_NE(output.find("\"isError\":true"), std::string::npos) << output;
    EXPECT_EQ(output.find(core::path_to_utf8(w.project())), std::string::npos) << output;
    agents::stop_manager(w.state, w.host(), 0);
    output = bridge(call, std::nullopt);
    EXPECT_NE(output.find("\"isError\":true"), std::string::npos) << output;
    EXPECT_EQ(output.find(core::path_to_utf8(w.project())), std::string::npos) << output;
}

TEST(ManagerChat, the_prompt_editor_saves_only_its_four_files) {
    ManagerProject w("prompts", {"codex"});
    agents::open_prompt_editor(w.state, w.host());
    ASSERT_TRUE(w.state.prompt_editor);
    const auto& tabs = w.state.prompt_editor->tabs;
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].title, "Manager prompt");
    EXPECT_EQ(tabs[0].content, agents::kBuiltInManagerPrompt);
    EXPECT_FALSE(tabs[0].from_file);
    EXPECT_EQ(tabs[1].file, "AGENTS.md") << "the Manager would run Codex";
    EXPECT_EQ(tabs[2].file, "index.md");

    agents::save_prompt_file(w.host(), "README.md", "x");
    agents::save_prompt_file(w.host(), "../index.md", "x");
    EXPECT_TRUE(w.toasts().empty());
    EXPECT_FALSE(fs::exists(w.project() / "README.md"));

    agents::save_prompt_file(w.host(), ".tessaloo/manager.md", "# Mine\n");
    ASSERT_EQ(w.toasts().size(), 1u);
    EXPECT_EQ(w.toasts()[0].title, ".tessaloo/manager.md saved");
    EXPECT_EQ(w.toasts()[0].detail, "The manager reads it from its next start.");
    EXPECT_EQ(core::read_file(core::path_to_utf8(w.project() / ".tessaloo" / "manager.md")).value_or(""), "# Mine\n");

    fs::create_directories(w.project() / "CLAUDE.md");  // in the way of the file
    agents::save_prompt_file(w.host(), "CLAUDE.md", "rules");
    ASSERT_EQ(w.toasts().size(), 2u);
    EXPECT_EQ(w.toasts()[1].title, "CLAUDE.md was not saved");
    EXPECT_EQ(w.toasts()[1].level, 4);
    EXPECT_TRUE(fs::is_directory(w.project() / "CLAUDE.md"));

    // A file that cannot be read (here a link to itself) is not written
    // over with what the editor showed in its place.
    const fs::path index = w.project() / "index.md";
    fs::create_symlink("index.md", index);
    agents::save_prompt_file(w.host(), "index.md", "");
    ASSERT_EQ(w.toasts().size(), 3u);
    EXPECT_EQ(w.toasts()[2].title, "index.md was not saved");
    EXPECT_TRUE(fs::is_symlink(index));
}

TEST(ManagerChat, another_agent_answers_the_next_message_in_a_new_conversation) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    ManagerProject w("switch", {"claude", "codex"});
    agents::send_to_manager(w.state, w.host(), "hello");
    ASSERT_TRUE(w.pump_until([&] { return w.chat().set_up && !w.chat().turn(); }));
    ASSERT_EQ(w.chat().session->conversation.session_id, "sess-1");
    const fs::path first_run = agents::manager_run_folder(core::path_to_utf8(w.settings()), plat::own_process_id(), *w.chat().run);
    ASSERT_TRUE(fs::exists(first_run));

    agents::choose_manager_agent(w.state, w.host(), AgentKind::Codex);
    EXPECT_EQ(w.test.project->sessions[0].manager.agent, "codex");
    EXPECT_EQ(w.test.saves, 1u) << "the workspace is to be saved";
    ASSERT_EQ(w.toasts().size(), 1u);
    EXPECT_EQ(w.toasts()[0].title, "Manager agent changed");
    EXPECT_EQ(w.toasts()[0].detail, "Codex answers your next message, in a new conversation.");
    EXPECT_EQ(agents::manager_agent(w.test.context()), AgentKind::Codex);
    EXPECT_EQ(agents::manager_chosen_agent(w.test.context()), AgentKind::Codex);

    agents::send_to_manager(w.state, w.host(), "and now");
    EXPECT_EQ(w.chat().agent, AgentKind::Codex);
    EXPECT_FALSE(fs::exists(first_run)) << "a restart ends the run before it";
    ASSERT_TRUE(w.pump_until([&] { return w.runs("codex").size() == 1 && !w.chat().turn(); }));
    const std::vector<std::string> args = texts(w.runs("codex")[0].get("args"));
    ASSERT_GE(args.size(), 2u);
    EXPECT_NE(args[1], "resume") << "Claude Code's session is not Codex's to resume";

    agents::new_manager_chat(w.state, w.host());
    EXPECT_TRUE(w.chat().session->conversation.messages.empty());
    EXPECT_FALSE(w.chat().set_up);
    EXPECT_EQ(w.chat().activity.back(), "New manager chat");
    EXPECT_FALSE(fs::exists(w.settings() / "manager" / fs::path(first_run).filename()));
}

// The model each run of the stand-in was started with, "" for none, sorted
// (the runs' files come in no order).
std::vector<std::string> run_models(ManagerProject& w) {
    std::vector<std::string> models;
    for (const core::Json& run : w.runs("claude")) {
        const std::vector<std::string> args = texts(run.get("args"));
        const auto at = std::find(args.begin(), args.end(), "--model");
        models.push_back(at != args.end() && at + 1 != args.end() ? *(at + 1) : "");
    }
    std::sort(models.begin(), models.end());
    return models;
}

TEST(ManagerChat, a_model_picked_from_the_list_starts_the_next_message_with_it) {
    if (!has_python()) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
    ManagerProject w("model", {"claude"});
    w.state.models.claude = {{"", "Default", "Claude's own pick", 0}, {"opus", "Opus", "The latest of this model", 0},
                             {"--verbose", "Odd", "", 0}};
    w.state.models.listed = true;
    agents::send_to_manager(w.state, w.host(), "hello");
    ASSERT_TRUE(w.pump_until([&] { return w.runs("claude").size() == 1 && !w.chat().turn(); }));
    EXPECT_EQ(run_models(w), (std::vector<std::string>{""})) << "the default passes no model";

    agents::choose_manager_model(w.state, w.host(), 1);
    EXPECT_EQ(agents::chosen_model_index(w.state, AgentKind::ClaudeCode), 1u);
    agents::send_to_manager(w.state, w.host(), "again hello");
    ASSERT_TRUE(w.pump_until([&] { return w.runs("claude").size() == 2 && !w.chat().turn(); }))
        << "another model restarts the Manager";
    EXPECT_EQ(run_models(w), (std::vector<std::string>{"", "opus"}));

    // A listed name that reads as an option is never passed.
    agents::choose_manager_model(w.state, w.host(), 2);
    agents::send_to_manager(w.state, w.host(), "once more hello");
    ASSERT_TRUE(w.pump_until([&] { return w.runs("claude").size() == 3 && !w.chat().turn(); }));
    EXPECT_EQ(run_models(w), (std::vector<std::string>{"", "", "opus"}));
}
