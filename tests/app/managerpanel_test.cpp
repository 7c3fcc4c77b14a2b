/*
 * Checks the Manager's chat from its place in the window to the data its view draws and the
 * actions and keys that drive it. Each test builds an App in memory, changes its fields or
 * dispatches an action, and reads the result back through functions that work out the layout, the
 * model or the frame afresh. The state they share is the active session's entry in manager_chats,
 * whose shown flag decides whether there is a chat at all. No window is opened and no agent is
 * started; only the test of the Manager's files touches the disk.
 */
#include "app/managerpanel.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/viewframe.h"
#include "core/file.h"
#include "core/path.h"

#include <filesystem>

namespace {

// An App with a project of one session open, in a window of the given size;
// no tool located.
app::App with_project(std::int32_t width = 1280, std::int32_t height = 800) {
    app::App app;
    app.frame_width = width;
    app.frame_height = height;
    app.project.open.emplace();
    app.project.open->folder = "/tmp/shop";
    app.project.open->name = "shop";
    app.project.open->sessions.resize(1);
    // Chats go with sessions by index, so the one session gets one chat.
    app.manager_chats.resize(1);
    return app;
}

TEST(ManagerPanel, an_open_chat_takes_a_column_at_the_right_that_panes_and_page_leave_free) {
    app::App app = with_project();
    EXPECT_FALSE(app::manager_chat_rect(app));
    // Taken while the chat is closed, as the measure for the checks that follow.
    const core::Rect whole = app::pane_content_rect(app);
    EXPECT_EQ(app::page_width(app), 1280);

    app.manager_chats[0].shown = true;
    const auto chat = app::manager_chat_rect(app);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->x + chat->w, whole.x + whole.w) << "it ends where the content area does";
    // The chat's full width; it gets less only when the window is too narrow, as below.
    EXPECT_EQ(chat->w, 400);
    EXPECT_EQ(chat->y, whole.y);
    EXPECT_EQ(chat->h, whole.h);
    const core::Rect panes = app::pane_content_rect(app);
    EXPECT_EQ(panes.x, whole.x);
    EXPECT_EQ(panes.x + panes.w + 8, chat->x) << "the panes end a gap before the chat";
    // The page ends at the same gap of 8 before the chat as the panes do.
    EXPECT_EQ(app::page_width(app) + 8, chat->x);

    // A narrow window gives the chat at most half of the content area.
    app.frame_width = 500;
    ASSERT_TRUE(app::manager_chat_rect(app));
    // Half of a 500 wide window is at most 250, well below the usual 400, so the limit takes
    // effect.
    EXPECT_EQ(app::manager_chat_rect(app)->w, app::content_rect(500, 800, 1).w / 2);

    // Another session shown, or no project: no chat.
    app.frame_width = 1280;
    // Only the sessions grow, so the second one has no entry in manager_chats. Making it active
    // must give no chat and must not read past the end of the list.
    app.project.open->sessions.resize(2);
    app.project.open->active_session = 1;
    EXPECT_FALSE(app::manager_chat_rect(app));
    app.project.open.reset();
    EXPECT_FALSE(app::manager_chat_rect(app));
    // With the chat gone the panes get their full width back.
    EXPECT_EQ(app::pane_content_rect(app).w, whole.w);
}

TEST(ManagerPanel, the_model_names_the_agent_its_install_and_what_the_manager_did) {
    app::App app = with_project();
    // The states seen in this test are 0 for no agent to use, 1 for an agent that is named and 2
    // for a closed chat.
    EXPECT_EQ(app::manager_chat_model(app).agent_state, 2u) << "closed: no panel";
    app.manager_chats[0].shown = true;

    struct Case {
        const char* session_agent;
        bool claude, codex;
        std::uint64_t state, agent;
    };
    // The session's own choice comes first, even when that tool is not located. Without a choice
    // the first located tool is taken, Claude before Codex. So "claude" with only Codex present
    // still gives agent 0, while no choice with only Codex gives agent 1.
    const Case cases[] = {
        {"", false, false, 0, 0},       // nothing chosen, nothing installed
        {"", true, false, 1, 0},        // the located default
        {"", false, true, 1, 1},        // only Codex is there
        {"codex", false, false, 1, 1},  // chosen, still installing
        {"claude", false, true, 1, 0},
    };
    for (const Case& c : cases) {
        app.project.open->sessions[0].manager.agent = c.session_agent;
        // Index 0 is Claude and index 1 is Codex, here as well as in the model's agent and
        // installed fields.
        app.work.tools.located[0] = c.claude ? std::optional<std::string>("/bin/claude") : std::nullopt;
        app.work.tools.located[1] = c.codex ? std::optional<std::string>("/bin/codex") : std::nullopt;
        const views::ManagerChatModel m = app::manager_chat_model(app);
        EXPECT_EQ(m.agent_state, c.state) << c.session_agent << c.claude << c.codex;
        // The agent is compared only when one is named; in state 0 its value carries no meaning.
        if (c.state == 1) {
            EXPECT_EQ(m.agent, c.agent) << c.session_agent << c.claude << c.codex;
        }
        // installed follows what was located, whatever the session has chosen.
        EXPECT_EQ(m.installed[0], c.claude);
        EXPECT_EQ(m.installed[1], c.codex);
    }

    agents::ManagerChat& chat = app.manager_chats[0];
    views::ManagerChatModel m = app::manager_chat_model(app);
    EXPECT_FALSE(m.read_only) << "no Manager ran yet";
    EXPECT_FALSE(m.busy);
    ASSERT_TRUE(m.thread);
    EXPECT_TRUE(m.thread->empty());
    // This is what turns the model read-only; until then the agent can still be chosen.
    chat.set_up = true;
    agents::push_user_message(chat.session->conversation, "what is it");
    chat.session->conversation.busy = true;
    // The model's flags were filled in when it was made, so it has to be made again to show the
    // change.
    m = app::manager_chat_model(app);
    EXPECT_TRUE(m.read_only);
    EXPECT_TRUE(m.busy);
    EXPECT_EQ(m.thread->size(), 1u);
    // The revision is passed on unchanged from the conversation.
    EXPECT_EQ(m.revision, chat.session->conversation.revision);
}

TEST(ManagerPanel, the_thread_keeps_each_message_as_its_kind) {
    agents::Conversation c;
    // A fixed point in time, so that the result does not depend on when the test runs.
    const auto started = agents::Clock::time_point{} + std::chrono::seconds(5);
    c.messages.push_back(agents::UserMessage{"where is main?"});
    // The text is nothing but blanks, yet the message keeps its place: six messages go in and six
    // items must come out.
    c.messages.push_back(agents::ThinkingMessage{"  ", true, 1.5f, started});
    // A finished call with an output but no input text.
    agents::ToolCallMessage read;
    read.name = "list_roles";
    read.output = "tester";
    read.done = true;
    read.elapsed = 0.25f;
    c.messages.push_back(read);
    // A call still under way: it has an input and a start time, but no output, and done is left at
    // its default.
    agents::ToolCallMessage running;
    running.name = "Grep";
    running.input_text = "main";
    running.started = started;
    c.messages.push_back(running);
    c.messages.push_back(agents::AssistantMessage{"In **main.cpp**.", quorl::parse_markdown("In **main.cpp**.")});
    c.messages.push_back(agents::ErrorMessage{"Stopped."});

    const std::vector<views::ChatItem> items = app::chat_items(c);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(std::get<views::ChatUser>(items[0]).text, "where is main?");
    const auto& thinking = std::get<views::ChatThinking>(items[1]);
    EXPECT_TRUE(thinking.finished);
    EXPECT_FLOAT_EQ(thinking.seconds, 1.5f);
    const auto& done = std::get<views::ChatTool>(items[2]);
    EXPECT_EQ(done.name, "list_roles");
    EXPECT_FALSE(done.input) << "an empty input is none";
    EXPECT_EQ(done.result, "tester");
    EXPECT_TRUE(done.finished);
    const auto& busy = std::get<views::ChatTool>(items[3]);
    EXPECT_EQ(busy.input, "main");
    // While the call runs the result is absent, not an empty text, so the view can tell the two
    // apart.
    EXPECT_FALSE(busy.result);
    EXPECT_FALSE(busy.finished);
    // The start time is handed on as it is, which lets the view work out the running time itself.
    EXPECT_EQ(busy.started, started);
    EXPECT_FALSE(std::get<views::ChatAnswer>(items[4]).blocks.empty());
    EXPECT_EQ(std::get<views::ChatNotice>(items[5]).text, "Stopped.");
}

TEST(ManagerPanel, the_frame_offers_the_chat_with_a_project_and_hands_it_in_while_open) {
    app::App none;
    none.frame_width = 1280;
    none.frame_height = 800;
    // Without a project the chat is not even offered; with one it is offered although it is still
    // closed.
    EXPECT_FALSE(app::frame_input(none).flags.manager_offered);

    app::App app = with_project();
    views::FrameInput in = app::frame_input(app);
    EXPECT_TRUE(in.flags.manager_offered);
    EXPECT_FALSE(in.flags.manager_open);
    // A closed chat may reach the frame in two ways, as no space at all or as a space whose
    // manager is in state 2, and both are accepted.
    EXPECT_TRUE(!in.space || in.space->manager.agent_state == 2);

    app.manager_chats[0].shown = true;
    in = app::frame_input(app);
    EXPECT_TRUE(in.flags.manager_open);
    ASSERT_TRUE(in.space);
    EXPECT_NE(in.space->manager.agent_state, 2u);
    // The same width that manager_chat_rect gives, so the frame and the layout agree.
    EXPECT_EQ(in.space->manager.rect.w, 400);
}

TEST(ManagerPanel, opening_the_chat_hands_the_composer_the_keyboard) {
    app::App app = with_project();
    app::dispatch(app, views::act::ToggleManager{});
    EXPECT_TRUE(app.manager_chats[0].shown);
    // Opening only leaves a request for the focus in the overlay.
    EXPECT_TRUE(app.overlay.space.chat.focus_request);
    app::dispatch(app, views::act::ToggleManager{});
    EXPECT_FALSE(app.manager_chats[0].shown);
    // Closing takes the request back as well, so the keyboard is not sent to a composer that is no
    // longer shown.
    EXPECT_FALSE(app.overlay.space.chat.focus_request);
}

TEST(ManagerPanel, the_manager_files_open_as_on_disk_and_only_the_prompt_files_are_written) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "tessaloo-manager-files";
    fs::remove_all(folder);
    // Only the folder is made. With no manager.md in it, the dialog has to fall back on the
    // built-in prompt.
    fs::create_directories(folder / ".tessaloo");
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(folder / "CLAUDE.md"), "Be brief."));
    app::App app = with_project();
    // Replaces the made-up path from with_project by a real folder, since this test reads and
    // writes files.
    app.project.open->folder = core::path_to_utf8(folder);

    app::dispatch(app, views::act::OpenManagerFiles{});
    ASSERT_TRUE(app.overlay.project_files);
    const views::ProjectFilesDialog& dialog = *app.overlay.project_files;
    // The dialog lists the same three files in a fixed order, whether or not they exist, and marks
    // the missing ones with exists.
    ASSERT_EQ(dialog.files.size(), 3u);
    EXPECT_EQ(dialog.files[0].path, ".tessaloo/manager.md");
    EXPECT_FALSE(dialog.files[0].exists);
    EXPECT_EQ(dialog.files[0].text, agents::kBuiltInManagerPrompt) << "a missing prompt shows the built-in one";
    EXPECT_EQ(dialog.files[1].path, "CLAUDE.md");
    EXPECT_TRUE(dialog.files[1].exists);
    EXPECT_EQ(dialog.files[1].text, "Be brief.");
    EXPECT_EQ(dialog.files[2].path, "index.md");
    EXPECT_FALSE(dialog.files[2].exists);
    // saved goes with files by index and holds each text as it was loaded, so entry 1 is the text
    // of CLAUDE.md.
    EXPECT_EQ(dialog.saved.size(), 3u);
    EXPECT_EQ(dialog.saved[1], "Be brief.");

    // The file was missing until now, so saving also creates it.
    app::dispatch(app, views::act::SaveProjectFile{"index.md", "# Map\n"});
    EXPECT_EQ(core::read_file(core::path_to_utf8(folder / "index.md")).value_or(""), "# Map\n");
    app::dispatch(app, views::act::SaveProjectFile{"README.md", "x"});
    // This path would end up beside the project folder, which is why the check below looks in the
    // parent folder.
    app::dispatch(app, views::act::SaveProjectFile{"../escape.md", "x"});
    EXPECT_FALSE(fs::exists(folder / "README.md")) << "only the prompt files are written";
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.md"));
    fs::remove_all(folder);
}

}  // namespace

TEST(ManagerPanel, ctrl_shift_m_opens_and_closes_the_chat_while_a_project_is_open) {
    app::App app = with_project();
    const std::variant<plat::KeyCode, std::string> m = std::string("M");
    app.modifiers = {true, true, false};  // Shift and Ctrl
    // True says that the key was used up here; false leaves it to others, such as the terminal.
    EXPECT_TRUE(app::manager_key(app, m));
    EXPECT_TRUE(app.manager_chats[0].shown);
    // The letter counts in either case, as it may arrive as "M" or "m" while Shift is held.
    EXPECT_TRUE(app::manager_key(app, std::string("m")));
    EXPECT_FALSE(app.manager_chats[0].shown);

    app.modifiers = {false, true, false};  // Ctrl+M alone is the terminal's
    EXPECT_FALSE(app::manager_key(app, m));
    app.modifiers = {true, true, false};
    // The right modifiers with another letter are not taken.
    EXPECT_FALSE(app::manager_key(app, std::string("j")));
    // The modifiers are still Shift and Ctrl, so the missing project is the only reason for the
    // refusal.
    app.project.open.reset();
    EXPECT_FALSE(app::manager_key(app, m)) << "no project, no Manager";
}
