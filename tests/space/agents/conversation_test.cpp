#include "space/agents/conversation.h"

#include <gtest/gtest.h>

using namespace agents;

namespace {

core::Json json(std::string_view text) {
    auto value = core::json_parse(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : core::Json();
}

}  // namespace

TEST(Conversation, the_161st_message_drops_the_oldest_and_shifts_the_maps) {
    Conversation conversation;
    for (int i = 0; i < 160; ++i) push_message(conversation, UserMessage{std::to_string(i)});
    conversation.block_map.emplace_back(7, 5);
    conversation.item_map.emplace_back("first", 0);
    push_message(conversation, UserMessage{"new"});
    ASSERT_EQ(conversation.messages.size(), 160u);
    EXPECT_EQ(std::get<UserMessage>(conversation.messages.front()).text, "1");
    EXPECT_EQ(std::get<UserMessage>(conversation.messages.back()).text, "new");
    EXPECT_EQ(conversation.block_map[0].second, 4u);
    EXPECT_EQ(conversation.item_map[0].second, 0u) << "an entry for a removed message stays at 0";
}

TEST(Conversation, the_cut_keeps_whole_characters_and_counts_the_rest) {
    const struct {
        std::string text;
        std::size_t kept;
        const char* marker;
    } cases[] = {
        {std::string(4000, 'a'), 4000, ""},
        {std::string(4001, 'a'), 4000, "\n\xE2\x80\xA6 (1 more bytes)"},
        // A two-byte character at bytes 3999-4000 does not fit.
        {std::string(3999, 'a') + "\xC3\xA9" + "bb", 3999, "\n\xE2\x80\xA6 (4 more bytes)"},
        // A three-byte character ending at byte 4000 fits exactly.
        {std::string(3997, 'a') + "\xE2\x82\xAC" + "b", 4000, "\n\xE2\x80\xA6 (1 more bytes)"},
    };
    for (const auto& c : cases) {
        const std::string cut = cut_text(c.text);
        EXPECT_EQ(cut, c.text.substr(0, c.kept) + c.marker) << c.text.size();
    }
}

TEST(Conversation, tool_summary_takes_the_first_usable_member_as_one_short_line) {
    const struct {
        std::string input;
        std::string summary;
    } cases[] = {
        {R"({"file_path":null,"path":"src/a.c"})", "src/a.c"},
        {R"({"file_path":["x"],"path":"src/a.c"})", ""},
        {R"({"command":"make\r\nmake test"})", "make"},
        {R"({"n":12})", "12"},
        {R"({"other":"x"})", ""},
        {R"("just text")", ""},
        {("{\"command\":\"" + std::string(61, 'c') + "\"}"), std::string(59, 'c') + "\xE2\x80\xA6"},
        {("{\"command\":\"" + std::string(60, 'c') + "\"}"), std::string(60, 'c')},
    };
    for (const auto& c : cases) EXPECT_EQ(tool_summary(json(c.input)), c.summary) << c.input;
}

TEST(Conversation, tool_result_text_by_content_kind) {
    const struct {
        const char* content;
        const char* text;
    } cases[] = {
        {"null", ""},
        {R"("done")", "done"},
        {R"([{"type":"text","text":"a"},7,{"text":3},{"text":"b"}])", "a\nb"},
        {R"({"x":1})", R"({"x":1})"},
    };
    for (const auto& c : cases) {
        const core::Json content = json(c.content);
        EXPECT_EQ(tool_result_text(&content), c.text) << c.content;
    }
    EXPECT_EQ(tool_result_text(nullptr), "");
}

TEST(Conversation, tool_calls_record_changed_files_once_and_strip_only_the_own_prefix) {
    Conversation conversation;
    add_tool_call(conversation, "1", "Edit", json(R"({"file_path":"a.c"})"));
    add_tool_call(conversation, "2", "Edit", json(R"({"file_path":"a.c"})"));
    add_tool_call(conversation, "3", "NotebookEdit", json(R"({"notebook_path":"n.ipynb"})"));
    add_tool_call(conversation, "4", "Read", json(R"({"file_path":"r.c"})"));
    add_tool_call(conversation, "5", "mcp__tessaloo__board", json("{}"));
    add_tool_call(conversation, "6", "tessaloo__board", json("{}"));
    EXPECT_EQ(conversation.changed_files, (std::vector<std::string>{"a.c", "n.ipynb"}));
    EXPECT_EQ(std::get<ToolCallMessage>(conversation.messages[4]).name, "board");
    EXPECT_EQ(std::get<ToolCallMessage>(conversation.messages[5]).name, "tessaloo__board");
    EXPECT_EQ(std::get<ToolCallMessage>(conversation.messages[0]).input_text, "{\n  \"file_path\": \"a.c\"\n}");
}

TEST(Conversation, a_result_only_lands_on_a_tool_call) {
    Conversation conversation;
    push_message(conversation, AssistantMessage{"hi", {}});
    const std::uint64_t revision = conversation.revision;
    set_tool_result(conversation, 0, "out", true);
    EXPECT_EQ(conversation.revision, revision);
    const std::size_t call = add_tool_call(conversation, "t", "Bash", json(R"({"command":"ls"})"));
    set_tool_result(conversation, call, std::string(4001, 'x'), true);
    const auto& stored = std::get<ToolCallMessage>(conversation.messages[call]);
    EXPECT_TRUE(stored.done);
    EXPECT_TRUE(stored.error);
    EXPECT_EQ(stored.output->size(), 4000 + std::string("\n\xE2\x80\xA6 (1 more bytes)").size());
}

TEST(Conversation, agent_ended_reports_a_stop_only_when_a_turn_was_running) {
    const struct {
        bool busy;
        AgentKind kind;
        std::vector<std::string> errors;
        const char* message;  // nullptr: no message added
    } cases[] = {
        {false, AgentKind::ClaudeCode, {"boom"}, nullptr},
        {true, AgentKind::ClaudeCode, {}, "The agent stopped."},
        {true, AgentKind::Codex, {}, "The agent stopped without an answer."},
        {true, AgentKind::Codex, {"  first ", "  last words  ", "   "}, "The agent stopped: last words"},
    };
    for (const auto& c : cases) {
        Conversation conversation;
        conversation.busy = c.busy;
        conversation.error_tail = c.errors;
        conversation.pending.push_back({});
        const std::uint64_t revision = conversation.revision;
        agent_ended(conversation, c.kind);
        EXPECT_FALSE(conversation.busy);
        EXPECT_TRUE(conversation.pending.empty());
        EXPECT_GT(conversation.revision, revision);
        if (c.message) {
            ASSERT_EQ(conversation.messages.size(), 1u);
            EXPECT_EQ(std::get<ErrorMessage>(conversation.messages[0]).text, c.message);
        } else {
            EXPECT_TRUE(conversation.messages.empty());
        }
    }
}

TEST(Conversation, a_user_message_starts_a_turn_and_the_error_tail_keeps_twenty) {
    Conversation conversation;
    for (int i = 0; i < 25; ++i) push_error_line(conversation, std::to_string(i));
    ASSERT_EQ(conversation.error_tail.size(), 20u);
    EXPECT_EQ(conversation.error_tail.front(), "5");
    push_user_message(conversation, "go");
    EXPECT_TRUE(conversation.busy);
    EXPECT_TRUE(conversation.error_tail.empty());
    const std::size_t thinking = start_reasoning(conversation, "r1");
    append_to_message(conversation, thinking, "hmm");
    fail_turn(conversation, "broken");
    EXPECT_FALSE(conversation.busy);
    EXPECT_TRUE(std::get<ThinkingMessage>(conversation.messages[thinking]).done);
    EXPECT_EQ(std::get<ThinkingMessage>(conversation.messages[thinking]).text, "hmm");
    EXPECT_EQ(std::get<ErrorMessage>(conversation.messages.back()).text, "broken");
    conversation.session_id = "s";
    const std::uint64_t revision = conversation.revision;
    clear_conversation(conversation);
    EXPECT_TRUE(conversation.messages.empty());
    EXPECT_FALSE(conversation.session_id);
    EXPECT_EQ(conversation.revision, revision + 1);
}
