#include "space/agents/managerview.h"

#include <gtest/gtest.h>

#include "tests/space/views/screen.h"
#include "space/views/glyphs.h"
#include "ui/widgets/composer.h"
#include "ui/widgets/status.h"

namespace agents {
namespace {

namespace act = views::act;
namespace glyph = views::glyph;
namespace test = views::test;
using test::take_action;
using views::ChatAnswer;
using views::ChatClock;
using views::ChatItem;
using views::ChatNotice;
using views::ChatThinking;
using views::ChatTool;
using views::ChatUser;
using views::ManagerChatModel;
using views::PickerKey;

TEST(ManagerRules, tool_icons) {
    const std::pair<const char*, std::string_view> tools[] = {
        {"Read", glyph::file},          {"glob", glyph::search},        {"run_shell_command", glyph::shell},
        {"write_md", glyph::new_chat},  {"list_workers", glyph::people}, {"create_worker", glyph::worker},
        {"send_to_worker", glyph::send}, {"fetch_web_page", glyph::prod}, {"WebFetch", glyph::agent},
        {"read", glyph::agent}};
    for (auto [name, icon] : tools) EXPECT_EQ(tool_icon(name), icon) << name;
}

TEST(ManagerRules, rows_placeholders_and_working) {
    const std::pair<float, int> rows[] = {{299, 1}, {300, 2}, {419, 2}, {420, 4}, {640, 6}};
    for (auto [height, n] : rows) EXPECT_EQ(composer_rows(height), n) << height;
    ManagerChatModel m;
    m.agent_state = 0;
    EXPECT_EQ(composer_placeholder(m), "Install a coding agent to ask the Manager");
    m.agent_state = 1;
    m.agent = 1;
    EXPECT_EQ(composer_placeholder(m), "Installing Codex\xE2\x80\xA6 it can be used once it is installed");
    m.installed[1] = true;
    EXPECT_EQ(composer_placeholder(m), "Ask the Manager about the project\xE2\x80\xA6");
    m.thread = std::vector<ChatItem>{ChatUser{"hi"}, ChatTool{"Read", {}, {}, {}, false, false, 0, {}}};
    EXPECT_EQ(composer_placeholder(m), "Ask a follow-up");
    m.busy = true;
    EXPECT_FALSE(shows_working(m));  // the running tool call shows its own progress
    std::get<ChatTool>(m.thread->back()).finished = true;
    EXPECT_TRUE(shows_working(m));
    m.thread->push_back(ChatAnswer{});
    EXPECT_FALSE(shows_working(m));
}

struct ManagerScreen : test::Screen {
    ManagerScreen() {
        input.space.emplace();
        input.space->manager_chat = place_manager_chat;  // as the window fills its slot
        ManagerChatModel& m = input.space->manager;
        m.agent_state = 1;
        m.installed[0] = true;
        m.rect = {880, 60, 380, 700};
    }
};

TEST(ManagerPanel, header_follows_the_model) {
    ManagerScreen s;
    s.settle();
    EXPECT_TRUE(s.shows("Manager"));
    EXPECT_FALSE(s.shows("Read only"));  // only when the Manager runs with read-only tools
    EXPECT_TRUE(s.shows("Ask about the project"));
    auto fresh = s.where_last(glyph::new_chat);
    ASSERT_TRUE(fresh);
    s.click(fresh->first, fresh->second);
    EXPECT_FALSE(take_action<act::NewManagerChat>(s));  // disabled on an empty thread
    EXPECT_TRUE(s.where_last(glyph::close));
    s.input.space->manager.fixed = true;
    s.input.space->manager.read_only = true;
    s.settle();
    EXPECT_TRUE(s.shows("Read only"));
    EXPECT_FALSE(s.where_last(glyph::close));
}

TEST(ManagerPanel, sending_trims_and_clears_the_composer) {
    ManagerScreen s;
    s.settle();
    s.overlay.space.chat.composer = "  where is the parser?  ";
    s.input.space->manager.thread = std::vector<ChatItem>{ChatUser{"hi"}, ChatNotice{"Stopped."}, ChatNotice{"rate limited"}};
    s.settle();
    EXPECT_TRUE(s.shows("Stopped"));
    EXPECT_TRUE(s.shows("The manager could not answer"));
    quorl::push_label_id(s.ctx, "manager");
    const std::uint32_t composer = quorl::id_from_label(s.ctx, "mgr-composer");
    quorl::pop_id(s.ctx);
    const auto [x, y] = s.centre(composer ^ quorl::kComposerButtonKey);
    s.click(x, y);
    const auto ask = take_action<act::AskManager>(s);
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text, "where is the parser?");
    EXPECT_TRUE(s.overlay.space.chat.composer.empty());

    // A blank message is no message, a line's carriage return included.
    for (const char* blank : {"", "   ", " \n\t ", " \r\n "}) {
        s.overlay.space.chat.composer = blank;
        s.settle();
        s.click(x, y);
        EXPECT_FALSE(take_action<act::AskManager>(s)) << "[" << blank << "]";
    }
}

TEST(ManagerPanel, an_opened_chat_takes_the_typing_enter_sends_and_a_busy_turn_offers_stop) {
    ManagerScreen s;
    // A focused composer blinks its caret: a few frames each time, not a settle.
    auto frames = [&] {
        for (int i = 0; i < 4; ++i) s.frame();
    };
    s.overlay.space.chat.focus_request = true;
    frames();
    EXPECT_FALSE(s.overlay.space.chat.focus_request) << "the request is handed over once";
    ASSERT_TRUE(s.overlay.text_focus) << "the composer has the keyboard";
    s.key(std::string("why?"));
    frames();
    EXPECT_EQ(s.overlay.space.chat.composer, "why?");
    s.key(PickerKey::Enter);
    frames();
    const auto ask = take_action<act::AskManager>(s);
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text, "why?");

    // While the Manager answers, Enter sends nothing and the button stops it.
    s.input.space->manager.thread = std::vector<ChatItem>{ChatUser{"why?"}};
    s.input.space->manager.busy = true;
    frames();
    EXPECT_TRUE(s.shows("Working\xE2\x80\xA6"));
    s.key(std::string("more"));
    s.key(PickerKey::Enter);
    frames();
    EXPECT_FALSE(take_action<act::AskManager>(s));
    quorl::push_label_id(s.ctx, "manager");
    const std::uint32_t composer = quorl::id_from_label(s.ctx, "mgr-composer");
    quorl::pop_id(s.ctx);
    const auto [x, y] = s.centre(composer ^ quorl::kComposerButtonKey);
    s.click(x, y);
    EXPECT_TRUE(take_action<act::StopManager>(s));
    EXPECT_EQ(s.overlay.space.chat.composer, "more") << "a stop keeps what was typed";
}

TEST(ManagerPanel, a_running_block_asks_for_a_frame_when_its_seconds_change) {
    ManagerScreen s;
    ChatTool tool{"Grep", {}, {}, {}, true, false, 2.0f, {}};
    s.input.space->manager.thread = std::vector<ChatItem>{ChatUser{"where?"}, tool};
    s.settle();
    EXPECT_FALSE(s.overlay.next_frame_at) << "a finished call shows a fixed duration";

    auto& running = std::get<ChatTool>(s.input.space->manager.thread->back());
    running.finished = false;
    running.started = ChatClock::now() - std::chrono::milliseconds(2500);
    s.input.space->manager.revision = 1;
    s.frame();
    ASSERT_TRUE(s.overlay.next_frame_at);
    EXPECT_LE(*s.overlay.next_frame_at - s.now, std::chrono::seconds(1));
    EXPECT_TRUE(s.shows("Grep \xC2\xB7 running \xC2\xB7 " + quorl::elapsed_text(2.5f)) ||
                s.shows("Grep \xC2\xB7 running \xC2\xB7 " + quorl::elapsed_text(2.6f)));
}

TEST(ManagerPanel, a_wheel_step_up_stops_following) {
    ManagerScreen s;
    std::vector<ChatItem> thread;
    for (int i = 0; i < 40; ++i) thread.push_back(ChatUser{"message " + std::to_string(i)});
    s.input.space->manager.thread = thread;
    s.settle();
    EXPECT_TRUE(s.overlay.space.chat.follow_latest);
    s.move(1000, 300);
    s.settle();
    overlay_wheel(s.overlay, s.ctx, 0, -3, 1000, 300);  // down: nothing changes
    s.settle();
    EXPECT_TRUE(s.overlay.space.chat.follow_latest);
    overlay_wheel(s.overlay, s.ctx, 0, 3, 1000, 300);
    s.settle();
    EXPECT_FALSE(s.overlay.space.chat.follow_latest);
    auto jump = s.where_last(glyph::jump);
    ASSERT_TRUE(jump);
    s.click(jump->first, jump->second);
    EXPECT_TRUE(s.overlay.space.chat.follow_latest);
}

TEST(ManagerPanel, no_agent_offers_claude_code) {
    ManagerScreen s;
    s.input.space->manager.agent_state = 0;
    s.settle();
    EXPECT_TRUE(s.shows("No coding agent yet"));
    auto install = s.where_last("Install Claude Code");
    ASSERT_TRUE(install);
    s.click(install->first, install->second);
    const auto actions = s.take_actions();
    ASSERT_GE(actions.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<act::SetManagerAgent>(actions[actions.size() - 2]));
    EXPECT_TRUE(std::holds_alternative<act::InstallAgent>(actions.back()));
}

}  // namespace
}  // namespace agents

namespace agents {
namespace {

TEST(ManagerPanel, the_composer_picks_among_the_listed_models) {
    ManagerScreen s;
    s.settle();
    EXPECT_FALSE(s.shows("Default")) << "no picker without a list";
    s.input.space->manager.models = {{"Default", "Claude's own pick"}, {"Opus", "The latest of this model"}};
    s.input.space->manager.model = 1;
    s.settle();
    const auto trigger = s.where_last("Opus");
    ASSERT_TRUE(trigger) << "the picker names the chosen model";
    s.click(trigger->first, trigger->second);
    s.settle();
    const auto other = s.where_last("Default");
    ASSERT_TRUE(other) << "its menu lists every model";
    s.click(other->first, other->second);
    const auto chosen = take_action<views::act::SetManagerModel>(s);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->index, 0u);
}

}  // namespace
}  // namespace agents
