#include "space/agents/stream.h"

#include <gtest/gtest.h>

#include "space/agents/permission.h"

using namespace agents;

namespace {

Conversation feed(AgentKind kind, const std::vector<std::string>& lines, bool busy = true) {
    Conversation conversation;
    conversation.busy = busy;
    for (const std::string& line : lines) parse_agent_stream(conversation, kind, line);
    return conversation;
}

// One line per message: its kind and the fields the views draw.
std::vector<std::string> describe(const Conversation& conversation) {
    std::vector<std::string> out;
    for (const ChatMessage& message : conversation.messages) {
        if (auto* m = std::get_if<UserMessage>(&message)) out.push_back("user " + m->text);
        if (auto* m = std::get_if<AssistantMessage>(&message)) out.push_back("text " + m->text);
        if (auto* m = std::get_if<ThinkingMessage>(&message))
            out.push_back("think " + m->text + (m->done ? " (done)" : " (running)"));
        if (auto* m = std::get_if<ToolCallMessage>(&message))
            out.push_back("call " + m->name + " [" + m->summary + "] " + m->input_text + " -> " +
                          (m->output ? *m->output : "none") + (m->error ? " !" : "") + (m->done ? "" : " (running)"));
        if (auto* m = std::get_if<ErrorMessage>(&message)) out.push_back("error " + m->text);
    }
    return out;
}

std::string stream_event(const std::string& event, const std::string& parent = "null") {
    return R"({"type":"stream_event","parent_tool_use_id":)" + parent + R"(,"event":)" + event + "}";
}

}  // namespace

TEST(ClaudeStream, lines_build_the_conversation) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> messages;
        bool busy;
    } cases[] = {
        {"streamed thinking, text and tool use, then the whole message repeats them",
         {
             stream_event(R"({"type":"message_start","message":{"id":"m1"}})"),
             stream_event(R"({"type":"content_block_start","index":0,"content_block":{"type":"thinking"}})"),
             stream_event(R"({"type":"content_block_delta","index":0,"delta":{"thinking":"Let me "}})"),
             stream_event(R"({"type":"content_block_delta","index":0,"delta":{"thinking":"look."}})"),
             stream_event(R"({"type":"content_block_stop","index":0})"),
             stream_event(R"({"type":"content_block_start","index":1,"content_block":{"type":"text"}})"),
             stream_event(R"({"type":"content_block_delta","index":1,"delta":{"text":"Reading ","partial_json":"x"}})"),
             stream_event(R"({"type":"content_block_delta","index":1,"delta":{"text":"it."}})"),
             stream_event(R"({"type":"content_block_start","index":2,"content_block":{"type":"tool_use","id":"t1","name":"Read"}})"),
             stream_event(R"({"type":"content_block_delta","index":2,"delta":{"partial_json":"{\"file_path\":"}})"),
             stream_event(R"({"type":"content_block_delta","index":2,"delta":{"partial_json":"\"a.c\"}"}})"),
             stream_event(R"({"type":"content_block_delta","index":9,"delta":{"text":"never started"}})"),
             R"({"type":"assistant","message":{"id":"m1","content":[{"type":"thinking","thinking":"Let me look."},{"type":"text","text":"Reading it."},{"type":"tool_use","id":"t1","name":"Read","input":{"file_path":"src/a.c"}}]}})",
             R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":[{"type":"text","text":"int x;"}]},{"type":"tool_result","tool_use_id":"zz","content":"lost"}]}})",
             R"({"type":"result","subtype":"success","is_error":false})",
         },
         {"think Let me look. (done)", "text Reading it.", "call Read [src/a.c] {\n  \"file_path\": \"src/a.c\"\n} -> int x;"},
         false},
        {"a whole message without partial messages adds its elements in order",
         {R"({"type":"assistant","message":{"id":"m9","content":[{"type":"text","text":"A"},7,{"type":"thinking","thinking":"B"},{"type":"tool_use","id":"t2","input":{"command":"ls"}}]}})"},
         {"text A", "think B (done)", "call tool [ls] {\n  \"command\": \"ls\"\n} -> none (running)"},
         true},
        {"a sub-agent's lines are left out; a null parent is not a sub-agent",
         {stream_event(R"({"type":"message_start","message":{"id":"m1"}})"),
          stream_event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text"}})", R"("t0")"),
          R"({"type":"assistant","parent_tool_use_id":"t0","message":{"id":"s1","content":[{"type":"text","text":"inner"}]}})",
          stream_event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text"}})"),
          stream_event(R"({"type":"content_block_delta","index":0,"delta":{"text":"outer"}})")},
         {"text outer"},
         true},
        {"a new message start forgets the old blocks",
         {stream_event(R"({"type":"message_start","message":{"id":"m1"}})"),
          stream_event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text"}})"),
          stream_event(R"({"type":"message_start","message":{"id":"m2"}})"),
          stream_event(R"({"type":"content_block_delta","index":0,"delta":{"text":"dropped"}})")},
         {"text "},
         true},
        {"a failed result without text",
         {R"({"type":"result","subtype":"error_max_turns","is_error":false})"},
         {"error The agent could not finish."},
         false},
        {"a failed result joins its errors",
         {R"({"type":"result","subtype":"error_during_execution","errors":["a",3,"b"]})"},
         {"error a; b"},
         false},
        {"is_error with its own text",
         {R"({"type":"result","subtype":"success","is_error":true,"result":"Credit balance is too low"})"},
         {"error Credit balance is too low"},
         false},
        {"a missing subtype is a success",
         {R"({"type":"result"})"},
         {},
         false},
        {"lines that are not JSON objects and unknown types change nothing",
         {"Loading...", "[1,2]", "{}", R"({"type":"rate_limit_event"})", "   "},
         {},
         true},
    };
    for (const auto& c : cases) {
        const Conversation conversation = feed(AgentKind::ClaudeCode, c.lines);
        EXPECT_EQ(describe(conversation), c.messages) << c.name;
        EXPECT_EQ(conversation.busy, c.busy) << c.name;
    }
}

TEST(ClaudeStream, init_sets_or_clears_the_session_id) {
    Conversation conversation;
    parse_agent_stream(conversation, AgentKind::ClaudeCode,
                       "  {\"type\":\"system\",\"subtype\":\"init\",\"session_id\":\"abc\"}\xC2\xA0");
    EXPECT_EQ(conversation.session_id, "abc") << "Unicode white space around the line is trimmed";
    parse_agent_stream(conversation, AgentKind::ClaudeCode, R"({"type":"system","subtype":"init"})");
    EXPECT_FALSE(conversation.session_id);
}

TEST(ClaudeStream, permission_questions_join_leave_and_are_never_doubled) {
    Conversation conversation;
    const auto ask = [&](const std::string& id, const std::string& request) {
        return parse_agent_stream(conversation, AgentKind::ClaudeCode,
                                  R"({"type":"control_request","request_id":)" + id + R"(,"request":)" + request + "}");
    };
    EXPECT_FALSE(ask(R"("r1")", R"({"subtype":"can_use_tool","tool_name":"Bash","input":{"command":"ls"}})"));
    EXPECT_FALSE(ask(R"("r1")", R"({"subtype":"can_use_tool","tool_name":"Write","input":{}})"));
    EXPECT_FALSE(ask(R"("")", R"({"subtype":"can_use_tool","tool_name":"Bash"})"));
    EXPECT_FALSE(ask(R"("r2")", R"({"subtype":"can_use_tool","display_name":"mcp__tessaloo__board","input":{"command":"  "}})"));
    ASSERT_EQ(conversation.pending.size(), 2u);
    EXPECT_EQ(conversation.pending[0].tool_label, "Bash");
    EXPECT_EQ(conversation.pending[1].tool_label, "board");
    EXPECT_EQ(conversation.pending[1].detail, "{\n  \"command\": \"  \"\n}");
    // Another kind of request gets an error answer at once.
    EXPECT_EQ(ask(R"("x9")", R"({"subtype":"mcp_message"})"),
              R"({"type":"control_response","response":{"subtype":"error","request_id":"x9","error":"This program does not answer \"mcp_message\" requests."}})");
    parse_agent_stream(conversation, AgentKind::ClaudeCode, R"({"type":"control_cancel_request","request_id":"r1"})");
    ASSERT_EQ(conversation.pending.size(), 1u);
    EXPECT_EQ(conversation.pending[0].request_id, "r2");
    fail_turn(conversation, "stopped");
    EXPECT_TRUE(conversation.pending.empty());
}

TEST(PermissionRequest, label_detail_reason_and_suggestions) {
    const struct {
        const char* request;
        const char* label;
        std::string detail;
        const char* reason;
        const char* suggestions;
    } cases[] = {
        {R"({"input":{"url":"https://x"}})", "a tool", "https://x", "", "[]"},
        {R"({"tool_name":"","input":{"url":"https://x"}})", "a tool", "https://x", "", "[]"},
        {R"({"tool_name":"mcp__tessaloo__","input":null})", "a tool", "", "", "[]"},
        {R"({"tool_name":"tessaloo__run","input":{"command":" npm test \n"}})", "tessaloo__run", "npm test", "", "[]"},
        {R"({"tool_name":"Edit","display_name":"Edit file","description":"  why  ","input":{"file_path":"a.c","command":7}})",
         "Edit file", "a.c", "why", "[]"},
        {R"({"tool_name":"X","decision_reason":"rule","input":null,"permission_suggestions":[{"type":"setMode"},{"type":"addRules","destination":"userSettings","rules":[1]},{"type":"addDirectories"},5]})",
         "X", "", "rule",
         R"([{"type":"addRules","destination":"session","rules":[1]},{"type":"addDirectories"},5])"},
    };
    for (const auto& c : cases) {
        auto request = core::json_parse(c.request);
        ASSERT_TRUE(request) << c.request;
        const PermissionRequest record = permission_request_from("id", *request);
        EXPECT_EQ(record.tool_label, c.label) << c.request;
        EXPECT_EQ(record.detail, c.detail) << c.request;
        EXPECT_EQ(record.reason, c.reason) << c.request;
        EXPECT_EQ(core::json_to_compact_text(core::Json::array(record.suggestions)), c.suggestions) << c.request;
    }
}

TEST(PermissionRequest, a_long_command_stays_whole_in_the_request) {
    const std::string command = std::string(3999, 'a') + "\xC3\xA9" + std::string(100, 'b');
    core::Json request = core::Json::object();
    request.set("tool_name", core::Json::string("Bash"));
    core::Json input = core::Json::object();
    input.set("command", core::Json::string(command));
    request.set("input", input);
    const PermissionRequest record = permission_request_from("r", request);
    EXPECT_EQ(record.detail, command) << "the approval card shows the whole command";
    EXPECT_EQ(core::json_to_compact_text(record.input), core::json_to_compact_text(input));
}

TEST(PermissionAnswer, refusals_send_the_trimmed_note_or_the_default) {
    PermissionRequest request;
    request.request_id = "r7";
    request.input = core::Json::object();
    const struct {
        const char* note;
        std::string message;
    } cases[] = {{"  use git instead \n", "use git instead"}, {"", std::string(kDefaultRefusal)}, {"   ", std::string(kDefaultRefusal)}};
    for (const auto& c : cases) {
        const std::string line = permission_response_line(request, {PermissionAnswer::Kind::Refuse, c.note});
        std::string expected = R"({"type":"control_response","response":{"subtype":"success","request_id":"r7","response":{"behavior":"deny","message":)";
        core::json_write_string(c.message, expected);
        expected += "}}}";
        EXPECT_EQ(line, expected);
    }
}

TEST(CodexStream, events_build_the_conversation) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> messages;
        bool busy;
    } cases[] = {
        {"one Shell call per command item, exit 1 flagged, exit 0 not",
         {R"({"type":"item.started","item":{"id":"c1","type":"command_execution","command":"make\nmore","status":"in_progress"}})",
          R"({"type":"item.updated","item":{"id":"c1","type":"command_execution","command":"make\nmore"}})",
          R"({"type":"item.completed","item":{"id":"c1","type":"command_execution","command":"make\nmore","aggregated_output":"bad","exit_code":1}})",
          R"({"type":"item.completed","item":{"id":"c2","type":"command_execution","command":"ls","aggregated_output":"ok","exit_code":0}})",
          R"({"type":"turn.completed"})"},
         {"call Shell [make] {\n  \"command\": \"make\\nmore\"\n} -> bad !", "call Shell [ls] {\n  \"command\": \"ls\"\n} -> ok"},
         false},
        {"a tool call's result from its content parts, else its JSON",
         {R"({"type":"item.completed","item":{"id":"m1","type":"mcp_tool_call","tool":"search","arguments":{"query":"q"},"result":{"content":[{"type":"text","text":" a"},{"type":"text","text":"b "}]}}})",
          R"({"type":"item.completed","item":{"id":"m2","type":"mcp_tool_call","arguments":null,"result":{"content":[]}}})",
          R"({"type":"item.completed","item":{"id":"m3","type":"mcp_tool_call","tool":"x","error":{"message":"nope"},"status":"failed"}})"},
         {"call search [q] {\n  \"query\": \"q\"\n} -> a\nb", "call tool []  -> {\"content\":[]}", "call x []  -> nope !"},
         true},
        {"reasoning first seen at its completion is done at once; a message seen again is replaced",
         {R"({"type":"item.completed","item":{"id":"r1","type":"reasoning","text":"plan"}})",
          R"({"type":"item.started","item":{"id":"a1","type":"agent_message","text":"Hel"}})",
          R"({"type":"item.updated","item":{"id":"a1","type":"agent_message","text":"Hello"}})",
          R"({"type":"item.started","item":{"id":"r2","type":"reasoning"}})"},
         {"think plan (done)", "text Hello", "think  (running)"},
         true},
        {"an error item only adds a message; a failed turn ends it",
         {R"({"type":"item.completed","item":{"id":"e1","type":"error","message":"retrying"}})",
          R"({"type":"item.completed","item":{"id":"e2","type":"error"}})", R"({"type":"turn.failed"})"},
         {"error retrying", "error Codex reported an error.", "error Codex could not finish."},
         false},
        {"a top-level error ends the turn",
         {R"({"type":"error","message":"stream disconnected"})"},
         {"error stream disconnected"},
         false},
        {"lines that change nothing", {"{}", "plain text", R"({"type":"turn.started"})", R"({"type":7})"}, {}, true},
    };
    for (const auto& c : cases) {
        const Conversation conversation = feed(AgentKind::Codex, c.lines);
        EXPECT_EQ(describe(conversation), c.messages) << c.name;
        EXPECT_EQ(conversation.busy, c.busy) << c.name;
    }
}

TEST(CodexStream, a_file_change_is_recorded_once_and_the_thread_id_kept) {
    Conversation conversation;
    const std::string change =
        R"({"id":"f1","type":"file_change","changes":[{"path":"a.c","kind":"update"},{"path":"a.c"},{"path":3}],"status":"completed"})";
    parse_agent_stream(conversation, AgentKind::Codex, R"({"type":"thread.started","thread_id":"th-9"})");
    parse_agent_stream(conversation, AgentKind::Codex, R"({"type":"item.started","item":)" + change + "}");
    parse_agent_stream(conversation, AgentKind::Codex, R"({"type":"item.completed","item":)" + change + "}");
    EXPECT_EQ(conversation.session_id, "th-9");
    EXPECT_EQ(conversation.changed_files, (std::vector<std::string>{"a.c"}));
    ASSERT_EQ(conversation.messages.size(), 1u);
    EXPECT_EQ(std::get<ToolCallMessage>(conversation.messages[0]).name, "file change");
    parse_agent_stream(conversation, AgentKind::Codex, R"({"type":"thread.started"})");
    EXPECT_FALSE(conversation.session_id);
}
