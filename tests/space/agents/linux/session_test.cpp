#include "space/agents/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/file.h"
#include "core/json.h"
#include "space/agents/commandline.h"
#include "space/agents/permission.h"
#include "space/agents/jobagent.h"
#include "space/agents/tools.h"
#include "plat/search_path.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/agents/agent_fixture.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;
using namespace agents;

namespace {

const std::string kFakes = std::string(TESSALOO_SOURCE_DIR) + "/tests/space/agents/linux/fakes";

class AgentSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "the stand-in tools need /usr/bin/python3";
        log_ = make_unique_temp_folder(std::string("tessaloo-agent-") +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        env_.set("PATH", kFakes + ":" + plat::env("PATH").value_or("/usr/bin:/bin"));
    }
    void TearDown() override { fs::remove_all(log_); }

    void prepare(AgentSession& session, AgentKind kind) {
        session.kind = kind;
        session.key = 7;
        session.program = kFakes + (kind == AgentKind::Codex ? "/codex" : "/claude");
        session.arguments = agent_base_arguments(kind, false, kind == AgentKind::ClaudeCode);
        session.environment = {{"FAKE_AGENT_LOG", log_.string()}};
        session.folder = log_.string();
    }

    // The saved runs of a fake ("claude" or "codex"), oldest first.
    std::vector<core::Json> runs(const std::string& tool) {
        std::vector<std::pair<fs::file_time_type, core::Json>> found;
        for (const auto& entry : fs::directory_iterator(log_)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(tool + "-") || !name.ends_with(".args")) continue;
            auto text = core::read_file(entry.path().string());
            auto json = text ? core::json_parse(*text) : std::nullopt;
            if (json) found.emplace_back(entry.last_write_time(), *json);
        }
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<core::Json> out;
        for (auto& [time, json] : found) out.push_back(std::move(json));
        return out;
    }

    std::vector<std::string> heard_lines() {
        std::vector<std::string> lines;
        for (const auto& entry : fs::directory_iterator(log_))
            if (entry.path().extension() == ".input") {
                std::ifstream in(entry.path());
                for (std::string line; std::getline(in, line);) lines.push_back(line);
            }
        return lines;
    }

    static std::vector<std::string> strings(const core::Json* array) {
        std::vector<std::string> out;
        if (array && array->as_array())
            for (const auto& item : *array->as_array())
                if (item.as_string()) out.push_back(*item.as_string());
        return out;
    }

    std::string send(AgentSession& session, const std::string& text, std::optional<std::string> resume = {}) {
        push_user_message(session.conversation, text);
        auto sent = send_message(session, text, resume, events_sink_);
        return sent ? std::string() : sent.error();
    }

    bool turn_ends(AgentSession& session) {
        return events_.pump(session, [&] { return !session.conversation.busy; });
    }

    fs::path log_;
    ScopedEnv env_;
    AgentEvents events_;
    SharedSink events_sink_ = events_.sink();
};

template <class T>
std::vector<const T*> all_of_kind(const Conversation& conversation) {
    std::vector<const T*> out;
    for (const auto& message : conversation.messages)
        if (auto* typed = std::get_if<T>(&message)) out.push_back(typed);
    return out;
}

}  // namespace

TEST_F(AgentSessionTest, a_second_claude_message_reuses_the_process_and_ignores_the_resume_id) {
    AgentSession session;
    prepare(session, AgentKind::ClaudeCode);
    session.preamble = "House rules.";
    ASSERT_EQ(send(session, "hello"), "");
    ASSERT_TRUE(turn_ends(session)) << "no result within the deadline";
    EXPECT_EQ(session.conversation.session_id, "sess-1");
    ASSERT_EQ(send(session, "hello", std::string("sess-1")), "");
    ASSERT_TRUE(turn_ends(session));

    const std::vector<core::Json> started = runs("claude");
    ASSERT_EQ(started.size(), 1u) << "one process for both messages";
    EXPECT_EQ(strings(started[0].get("args")), session.arguments) << "no --resume while the process runs";
    const std::vector<std::string> heard = heard_lines();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], R"({"type":"user","message":{"role":"user","content":"House rules.\n\nhello"}})");
    EXPECT_EQ(heard[1], R"({"type":"user","message":{"role":"user","content":"hello"}})");
    // Streamed text and the whole message that repeats it give one answer each.
    const auto answers = all_of_kind<AssistantMessage>(session.conversation);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]->text, "Hi there");
    EXPECT_FALSE(answers[0]->blocks.empty());
}

TEST_F(AgentSessionTest, each_permission_answer_reaches_the_tool) {
    const struct {
        PermissionAnswer answer;
        const char* log;
        const char* behaviour;  // the "response" object the tool must read
        const char* result;
        bool error;
    } cases[] = {
        {{PermissionAnswer::Kind::AllowOnce, ""},
         "allowed: Bash ls -la",
         R"({"behavior":"allow","updatedInput":{"command":"ls -la"}})",
         "a.txt\nb.txt",
         false},
        {{PermissionAnswer::Kind::AllowFromNowOn, ""},
         "allowed from now on: Bash ls -la",
         R"({"behavior":"allow","updatedInput":{"command":"ls -la"},"updatedPermissions":[{"type":"addRules","destination":"session"}]})",
         "a.txt\nb.txt",
         false},
        {{PermissionAnswer::Kind::Refuse, "  not now  "},
         "refused: Bash ls -la",
         R"({"behavior":"deny","message":"not now"})",
         "not now",
         true},
    };
    std::uint64_t key = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        fs::remove_all(log_);
        fs::create_directories(log_);
        AgentSession session;
        prepare(session, AgentKind::ClaudeCode);
        session.key = ++key;  // unique among the sessions whose readers may still deliver
        ASSERT_EQ(send(session, "tool"), "");
        ASSERT_TRUE(events_.pump(session, [&] { return !session.conversation.pending.empty(); }))
            << "no permission question within the deadline";
        const PermissionRequest& request = session.conversation.pending[0];
        EXPECT_EQ(request.tool_label, "Bash");
        EXPECT_EQ(request.detail, "ls -la");
        ASSERT_EQ(request.suggestions.size(), 1u) << "the setMode suggestion is left out";

        auto logged = answer_permission(session, "r1", c.answer);
        EXPECT_EQ(logged, c.log);
        EXPECT_TRUE(session.conversation.pending.empty());
        EXPECT_FALSE(answer_permission(session, "r1", c.answer)) << "a second answer is ignored";
        ASSERT_TRUE(turn_ends(session));

        std::string answer_line;
        for (const std::string& line : heard_lines())
            if (line.find("control_response") != std::string::npos) answer_line = line;
        EXPECT_EQ(answer_line, std::string(R"({"type":"control_response","response":{"subtype":"success","request_id":"r1","response":)") +
                                   c.behaviour + "}}");
        const auto calls = all_of_kind<ToolCallMessage>(session.conversation);
        ASSERT_EQ(calls.size(), 1u) << "the streamed call and its whole message are one call";
        EXPECT_EQ(calls[0]->name, "Bash");
        EXPECT_EQ(calls[0]->summary, "ls -la") << "the whole message completes the streamed input";
        EXPECT_EQ(calls[0]->output, c.result);
        EXPECT_EQ(calls[0]->error, c.error);
        const auto answers = all_of_kind<AssistantMessage>(session.conversation);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]->text, "Two files.");
        EXPECT_TRUE(calls[0]->done);
    }
}

TEST_F(AgentSessionTest, an_answer_to_a_tool_that_has_gone_ends_the_turn) {
    const struct {
        bool kill;  // the tool's process ends, or only its input is gone
        const char* error;
    } cases[] = {
        {true, "The answer could not reach the agent: Broken pipe (os error 32)"},
        {false, "The answer could not reach the agent: the agent's input is closed"},
    };
    std::uint64_t key = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        fs::remove_all(log_);
        fs::create_directories(log_);
        AgentSession session;
        prepare(session, AgentKind::ClaudeCode);
        session.key = ++key;
        ASSERT_EQ(send(session, "tool"), "");
        ASSERT_TRUE(events_.pump(session, [&] { return !session.conversation.pending.empty(); }));
        if (c.kill) {
            std::string pid;
            for (const auto& entry : fs::directory_iterator(log_))
                if (entry.path().extension() == ".args") pid = entry.path().stem().string().substr(7);
            ASSERT_FALSE(pid.empty());
            session.job.end_job();
            // The pipe's reader is gone once the process is dead (a zombie holds no files).
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            auto dead = [&] {
                auto stat = core::read_file("/proc/" + pid + "/stat");
                return !stat || stat->find(") Z ") != std::string::npos;
            };
            while (!dead() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(dead()) << "the tool did not end within 10 s";
        } else {
            session.input.close();
        }
        auto logged = answer_permission(session, "r1", {PermissionAnswer::Kind::AllowOnce, ""});
        EXPECT_EQ(logged, "allowed: Bash ls -la") << "the log line is written all the same";
        EXPECT_FALSE(session.conversation.busy);
        const auto errors = all_of_kind<ErrorMessage>(session.conversation);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->text, c.error);
        close_agent(session);
    }
}

TEST_F(AgentSessionTest, a_control_request_of_another_kind_gets_an_error_answer) {
    AgentSession session;
    prepare(session, AgentKind::ClaudeCode);
    ASSERT_EQ(send(session, "other request"), "");
    ASSERT_TRUE(turn_ends(session)) << "the tool waited for an answer that never came";
    const std::vector<std::string> heard = heard_lines();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1],
              R"({"type":"control_response","response":{"subtype":"error","request_id":"h1","error":"This program does not answer \"hook_callback\" requests."}})");
}

TEST_F(AgentSessionTest, a_line_that_is_not_utf8_does_not_end_the_run) {
    AgentSession session;
    prepare(session, AgentKind::ClaudeCode);
    ASSERT_EQ(send(session, "bad bytes"), "");
    ASSERT_TRUE(turn_ends(session));
    const auto answers = all_of_kind<AssistantMessage>(session.conversation);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->text, "still here");
    EXPECT_TRUE(all_of_kind<ErrorMessage>(session.conversation).empty());
    EXPECT_TRUE(session.process.has_value()) << "the output did not end";
}

TEST_F(AgentSessionTest, a_last_line_without_a_line_feed_comes_before_the_end) {
    AgentSession session;
    prepare(session, AgentKind::ClaudeCode);
    ASSERT_EQ(send(session, "last words"), "");
    ASSERT_TRUE(events_.pump(session, [&] { return !events_.applied.empty() && events_.applied.back() == AgentEvent::Kind::Ended; }))
        << "no end of output within the deadline";
    const auto errors = all_of_kind<ErrorMessage>(session.conversation);
    ASSERT_EQ(errors.size(), 1u) << "the result came first, so the end adds no stop message";
    EXPECT_EQ(errors[0]->text, "out of turns; gave up");
    EXPECT_FALSE(session.process) << "the ended process was cleaned up";
    EXPECT_FALSE(session.input.valid());
}

TEST_F(AgentSessionTest, a_tool_that_dies_mid_turn_reports_its_last_error_line) {
    AgentSession session;
    prepare(session, AgentKind::ClaudeCode);
    ASSERT_EQ(send(session, "die"), "");
    ASSERT_TRUE(turn_ends(session));
    const auto errors = all_of_kind<ErrorMessage>(session.conversation);
    ASSERT_EQ(errors.size(), 1u);
    // The error reader may deliver its line after the end of output; the
    // stop message then has no line to name.
    EXPECT_TRUE(errors[0]->text == "The agent stopped: fatal: the fake fell over" ||
                errors[0]->text == "The agent stopped.")
        << errors[0]->text;
}

TEST_F(AgentSessionTest, close_agent_ends_the_tools_children_too) {
    AgentSession session;
    prepare(session, AgentKind::ClaudeCode);
    ASSERT_EQ(send(session, "grandchild"), "");
    ASSERT_TRUE(turn_ends(session));
    auto pid = core::read_file((log_ / "grandchild.pid").string());
    ASSERT_TRUE(pid) << "the fake did not start its child";
    const fs::path proc = "/proc/" + *pid;
    ASSERT_TRUE(fs::exists(proc));
    const std::uint64_t generation = session.generation;
    close_agent(session);
    EXPECT_EQ(session.generation, generation + 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fs::exists(proc) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(fs::exists(proc)) << "the grandchild outlived close_agent by 10 s";
}

TEST_F(AgentSessionTest, a_missing_tool_gives_a_plain_error_and_no_state) {
    for (AgentKind kind : {AgentKind::ClaudeCode, AgentKind::Codex}) {
        AgentSession session;
        prepare(session, kind);
        session.program = (log_ / "no-such-tool").string();
        const std::string error = send(session, "hello");
        EXPECT_EQ(error, std::string(tool_name(kind)) + " could not start: No such file or directory (os error 2)");
        EXPECT_FALSE(session.process);
        EXPECT_FALSE(session.input.valid());
        EXPECT_EQ(session.job.native(), 0);
    }
}

TEST_F(AgentSessionTest, a_resume_id_that_could_pass_as_an_option_is_refused) {
    AgentSession session;
    prepare(session, AgentKind::Codex);
    EXPECT_EQ(send(session, "x", std::string("--dangerously-bypass")), "Codex could not resume: the thread id is not one it gave.");
    EXPECT_TRUE(runs("codex").empty());
}

TEST_F(AgentSessionTest, codex_runs_once_per_message_and_resumes_its_thread) {
    AgentSession session;
    prepare(session, AgentKind::Codex);
    session.preamble = "House rules.";
    ASSERT_EQ(send(session, "first"), "");
    ASSERT_TRUE(turn_ends(session));
    ASSERT_EQ(session.conversation.session_id, "thread-1");
    ASSERT_EQ(send(session, "second", session.conversation.session_id), "");
    ASSERT_TRUE(turn_ends(session));

    const std::vector<core::Json> started = runs("codex");
    ASSERT_EQ(started.size(), 2u);
    std::vector<std::string> first_args{"exec"};
    first_args.insert(first_args.end(), session.arguments.begin(), session.arguments.end());
    first_args.push_back("-");
    EXPECT_EQ(strings(started[0].get("args")), first_args);
    EXPECT_EQ(*started[0].get("prompt")->as_string(), "House rules.\n\nfirst");
    std::vector<std::string> resumed{"exec", "resume"};
    resumed.insert(resumed.end(), session.arguments.begin(), session.arguments.end());
    resumed.push_back("thread-1");
    resumed.push_back("-");
    EXPECT_EQ(strings(started[1].get("args")), resumed);
    EXPECT_EQ(*started[1].get("prompt")->as_string(), "second") << "no preamble when resuming";

    const auto calls = all_of_kind<ToolCallMessage>(session.conversation);
    ASSERT_EQ(calls.size(), 2u) << "one Shell call per command item";
    EXPECT_EQ(calls[0]->name, "Shell");
    EXPECT_EQ(calls[0]->summary, "make test");
    EXPECT_EQ(calls[0]->output, "1 failed");
    EXPECT_TRUE(calls[0]->error) << "exit code 1";
    EXPECT_TRUE(calls[1]->error);
    const auto answers = all_of_kind<AssistantMessage>(session.conversation);
    ASSERT_EQ(answers.size(), 2u) << "the resumed run's items, with the same ids, are new messages";
    EXPECT_EQ(answers[0]->text, "Answer to: House rules.\n\nfirst");
    EXPECT_EQ(answers[1]->text, "Answer to: second");
}

TEST_F(AgentSessionTest, a_codex_message_mid_run_ends_the_old_run_and_drops_its_lines) {
    AgentSession session;
    prepare(session, AgentKind::Codex);
    ASSERT_EQ(send(session, "slow"), "");
    ASSERT_TRUE(events_.pump(session, [&] { return !all_of_kind<AssistantMessage>(session.conversation).empty(); }));
    const std::uint64_t old_generation = session.generation;
    ASSERT_EQ(send(session, "quick"), "");
    EXPECT_GE(session.generation, old_generation + 2) << "one rise for the close, one for the start";
    ASSERT_TRUE(turn_ends(session));
    for (const auto* answer : all_of_kind<AssistantMessage>(session.conversation)) EXPECT_NE(answer->text, "too late");
    EXPECT_TRUE(all_of_kind<ErrorMessage>(session.conversation).empty()) << "the old run's end was dropped";
    EXPECT_EQ(all_of_kind<AssistantMessage>(session.conversation).back()->text, "Answer to: quick");
}

TEST_F(AgentSessionTest, the_saved_key_reaches_the_tool_trimmed_and_nowhere_else) {
    env_.set("TESSALOO_DIR", (log_ / "settings").string());
    ASSERT_TRUE(save_agent_key(AgentKind::ClaudeCode, "sk-ant-secret-42\n").saved);
    AgentSession session;
    prepare(session, AgentKind::ClaudeCode);
    const EnvPairs added = job_agent_environment(nullptr, plat::refreshed_path(), load_agent_key(AgentKind::ClaudeCode),
                                                 AgentKind::ClaudeCode);
    session.environment.insert(session.environment.end(), added.begin(), added.end());
    ASSERT_EQ(send(session, "die"), "");
    ASSERT_TRUE(turn_ends(session));
    const std::vector<core::Json> started = runs("claude");
    ASSERT_EQ(started.size(), 1u);
    const core::Json* env = started[0].get("env");
    ASSERT_TRUE(env && env->get("ANTHROPIC_API_KEY"));
    EXPECT_EQ(*env->get("ANTHROPIC_API_KEY")->as_string(), "sk-ant-secret-42");
    EXPECT_EQ(core::json_to_compact_text(*started[0].get("args")).find("sk-ant"), std::string::npos);
    for (const auto& line : session.conversation.error_tail) EXPECT_EQ(line.find("sk-ant"), std::string::npos);
    for (const auto* error : all_of_kind<ErrorMessage>(session.conversation))
        EXPECT_EQ(error->text.find("sk-ant"), std::string::npos);
    EXPECT_EQ(*started[0].get("cwd")->as_string(), fs::canonical(log_).string()) << "the tool runs in its folder";
    const std::string path = *env->get("PATH")->as_string();
    EXPECT_TRUE(path.starts_with(kFakes)) << "the child gets the refreshed PATH: " << path;
}

TEST_F(AgentSessionTest, a_job_agent_that_may_edit_runs_with_its_guard_until_its_run_ends) {
    env_.set("TESSALOO_DIR", (log_ / "settings").string());
    const struct {
        bool read_only;
        bool guarded;
    } cases[] = {{false, true}, {true, false}};
    std::uint64_t key = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read_only ? "read only" : "may edit");
        AgentSession session;
        session.key = ++key;
        JobAgent job{AgentKind::ClaudeCode, c.read_only, false, "/work/shop", log_.string(), {"web"},
                     {"task/login-3", "SH-3", 1}, nullptr};
        ASSERT_TRUE(prepare_job_agent(session, job, kFakes + "/claude"));
        session.environment.emplace_back("FAKE_AGENT_LOG", log_.string());
        const std::string settings = (log_ / "settings" / "jobs" / "task-login-3-2.json").string();
        ASSERT_EQ(send(session, "last words"), "");
        ASSERT_TRUE(events_.pump(session, [&] { return !session.process && !session.conversation.busy; }));
        const std::vector<core::Json> started = runs("claude");
        ASSERT_FALSE(started.empty());
        const std::vector<std::string> args = strings(started.back().get("args"));
        const bool has_settings = args.size() >= 2 && args[args.size() - 2] == "--settings" && args.back() == settings;
        EXPECT_EQ(has_settings, c.guarded);
        if (c.guarded) {
            EXPECT_EQ(strings(started.back().get("guard")),
                      (std::vector<std::string>{"guard", "role", "/work/shop", "shell", "web"}))
                << "the tool read its guard from the file at its start";
        }
        EXPECT_EQ(std::find(args.begin(), args.end(), "--permission-mode") != args.end(), !c.read_only);
        EXPECT_FALSE(fs::exists(settings)) << "the settings file goes when the run ends";
    }
}
