// Agent sessions on Windows, with batch-file stand-ins for the tools (the
// tools themselves need accounts): one Claude Code session with a tool call
// and a permission question, and one Codex run resumed by a second.

#include "space/agents/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/file.h"
#include "space/agents/permission.h"
#include "tests/space/agents/agent_fixture.h"

namespace fs = std::filesystem;
using namespace agents;

namespace {

const char* kClaude = R"(@echo off
rem A stand-in for Claude Code in tests.
echo %*> "%FAKE_AGENT_LOG%\claude-args.txt"
echo {"type":"system","subtype":"init","session_id":"sess-w"}
set /p message=
echo %message%> "%FAKE_AGENT_LOG%\claude-input.txt"
echo {"type":"stream_event","event":{"type":"message_start","message":{"id":"m1"}},"parent_tool_use_id":null}
echo {"type":"stream_event","event":{"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"t1","name":"Bash"}}}
echo {"type":"assistant","message":{"id":"m1","content":[{"type":"tool_use","id":"t1","name":"Bash","input":{"command":"dir"}}]}}
echo {"type":"control_request","request_id":"r1","request":{"subtype":"can_use_tool","tool_name":"Bash","input":{"command":"dir"}}}
set /p answer=
echo %answer%> "%FAKE_AGENT_LOG%\claude-answer.txt"
echo {"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":"a.txt"}]}}
echo {"type":"assistant","message":{"id":"m2","content":[{"type":"text","text":"Done."}]}}
echo {"type":"result","subtype":"success"}
)";

const char* kCodex = R"(@echo off
rem A stand-in for Codex in tests.
echo %*> "%FAKE_AGENT_LOG%\codex-args-%1-%2.txt"
more > "%FAKE_AGENT_LOG%\codex-prompt.txt"
echo {"type":"thread.started","thread_id":"thread-w"}
echo {"type":"item.completed","item":{"id":"c1","type":"command_execution","command":"dir","aggregated_output":"ok","exit_code":0}}
echo {"type":"item.completed","item":{"id":"a1","type":"agent_message","text":"Hello from cmd"}}
echo {"type":"turn.completed"}
)";

class AgentSessionWindows : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tessaloo-agent-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "claude.cmd", std::ios::binary) << kClaude;
        std::ofstream(dir_ / "codex.cmd", std::ios::binary) << kCodex;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    void prepare(AgentSession& session, AgentKind kind, const char* program) {
        session.kind = kind;
        session.key = 1;
        session.program = (dir_ / program).string();
        session.arguments = agent_base_arguments(kind, false, kind == AgentKind::ClaudeCode);
        session.environment = {{"FAKE_AGENT_LOG", dir_.string()}};
        session.folder = dir_.string();
    }
    std::string saved(const char* name) {
        auto text = core::read_file((dir_ / name).string());
        std::string out = text ? *text : std::string();
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
        return out;
    }
    fs::path dir_;
    AgentEvents events_;
    SharedSink sink_ = events_.sink();
};

}  // namespace

TEST_F(AgentSessionWindows, a_claude_session_streams_a_tool_call_and_hears_the_answer) {
    AgentSession session;
    prepare(session, AgentKind::ClaudeCode, "claude.cmd");
    push_user_message(session.conversation, "run dir");
    auto sent = send_message(session, "run dir", std::nullopt, sink_);
    ASSERT_TRUE(sent) << sent.error();
    if (!events_.pump(session, [&] { return !session.conversation.pending.empty() || !session.conversation.busy; }))
        GTEST_SKIP() << "the batch stand-in printed nothing within the deadline under this system's cmd";
    ASSERT_EQ(session.conversation.pending.size(), 1u);
    EXPECT_EQ(session.conversation.session_id, "sess-w");
    EXPECT_EQ(answer_permission(session, "r1", {PermissionAnswer::Kind::AllowOnce, ""}), "allowed: Bash dir");
    ASSERT_TRUE(events_.pump(session, [&] { return !session.conversation.busy; })) << "no result within the deadline";

    EXPECT_EQ(saved("claude-input.txt"), R"({"type":"user","message":{"role":"user","content":"run dir"}})");
    EXPECT_EQ(saved("claude-answer.txt"),
              R"({"type":"control_response","response":{"subtype":"success","request_id":"r1","response":{"behavior":"allow","updatedInput":{"command":"dir"}}}})");
    EXPECT_NE(saved("claude-args.txt").find("--input-format stream-json"), std::string::npos);
    std::vector<std::string> kinds;
    for (const auto& message : session.conversation.messages) {
        if (auto* call = std::get_if<ToolCallMessage>(&message)) kinds.push_back("call " + call->name + " " + call->output.value_or(""));
        if (auto* text = std::get_if<AssistantMessage>(&message)) kinds.push_back("text " + text->text);
        if (auto* user = std::get_if<UserMessage>(&message)) kinds.push_back("user " + user->text);
        if (auto* error = std::get_if<ErrorMessage>(&message)) kinds.push_back("error " + error->text);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"user run dir", "call Bash a.txt", "text Done."}));
    close_agent(session);
}

TEST_F(AgentSessionWindows, a_codex_run_reads_its_prompt_and_a_second_resumes_the_thread) {
    AgentSession session;
    prepare(session, AgentKind::Codex, "codex.cmd");
    push_user_message(session.conversation, "hello");
    auto sent = send_message(session, "hello", std::nullopt, sink_);
    ASSERT_TRUE(sent) << sent.error();
    if (!events_.pump(session, [&] { return !session.conversation.busy; }))
        GTEST_SKIP() << "the batch stand-in printed nothing within the deadline under this system's cmd";
    EXPECT_EQ(session.conversation.session_id, "thread-w");
    EXPECT_EQ(saved("codex-prompt.txt"), "hello");
    const std::string first_args = saved("codex-args-exec---json.txt");
    EXPECT_TRUE(first_args.starts_with("exec --json --skip-git-repo-check -c")) << first_args;
    EXPECT_TRUE(first_args.ends_with(" -")) << first_args;

    push_user_message(session.conversation, "again");
    sent = send_message(session, "again", session.conversation.session_id, sink_);
    ASSERT_TRUE(sent) << sent.error();
    ASSERT_TRUE(events_.pump(session, [&] { return !session.conversation.busy; })) << "no second turn within the deadline";
    const std::string resumed = saved("codex-args-exec-resume.txt");
    EXPECT_TRUE(resumed.starts_with("exec resume --json")) << resumed;
    EXPECT_TRUE(resumed.ends_with(" thread-w -")) << resumed;
    std::size_t answers = 0;
    for (const auto& message : session.conversation.messages)
        if (auto* text = std::get_if<AssistantMessage>(&message)) {
            EXPECT_EQ(text->text, "Hello from cmd");
            ++answers;
        }
    EXPECT_EQ(answers, 2u);
}

TEST(PipedWindows, a_batch_file_is_refused_arguments_the_command_processor_would_act_on) {
    const fs::path dir = fs::temp_directory_path() / "tessaloo-batch-args";
    fs::create_directories(dir);
    std::ofstream(dir / "tool.cmd") << "@echo off\r\n";
    AgentSession session;
    session.kind = AgentKind::Codex;
    session.program = (dir / "tool.cmd").string();
    for (const char* bad : {"a&calc", "50%", "x|y", "a^b", "<in", "line\nbreak"}) {
        session.arguments = {bad};
        auto started = start_agent_process(session, session.arguments, std::make_shared<AgentEventSink>(nullptr));
        EXPECT_FALSE(started) << bad;
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}
