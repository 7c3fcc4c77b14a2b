// Where the host's panels lie: the Manager chat's column and what it
// leaves to the panes and the page.
#include "app/layout.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/panes/cards.h"
#include "app/hosts/codemap.h"
#include "app/project/work.h"
#include "app/viewframe.h"
#include "space/views/logpanel.h"

namespace {

// An App with a project of one session open, in a window of the given size;
// no tool located.
app::App with_project(std::int32_t width = 1280, std::int32_t height = 800) {
    app::App app;
    app.screen.frame_width = width;
    app.screen.frame_height = height;
    app.project.open.emplace();
    app.project.open->folder = "/tmp/shop";
    app.project.open->name = "shop";
    app.project.open->sessions.resize(1);
    app.manager.chats.resize(1);
    return app;
}

TEST(ManagerPanel, an_open_chat_takes_a_column_at_the_right_that_panes_and_page_leave_free) {
    app::App app = with_project();
    EXPECT_FALSE(app::manager_chat_rect(app));
    const core::Rect whole = app::pane_content_rect(app);
    EXPECT_EQ(app::page_width(app), 1280);

    app.manager.chats[0].shown = true;
    const auto chat = app::manager_chat_rect(app);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->x + chat->w, whole.x + whole.w) << "it ends where the content area does";
    EXPECT_EQ(chat->w, 400);
    EXPECT_EQ(chat->y, whole.y);
    EXPECT_EQ(chat->h, whole.h);
    const core::Rect panes = app::pane_content_rect(app);
    EXPECT_EQ(panes.x, whole.x);
    EXPECT_EQ(panes.x + panes.w + 8, chat->x) << "the panes end a gap before the chat";
    EXPECT_EQ(app::page_width(app) + 8, chat->x);

    // A narrow window gives the chat at most half of the content area.
    app.screen.frame_width = 500;
    ASSERT_TRUE(app::manager_chat_rect(app));
    EXPECT_EQ(app::manager_chat_rect(app)->w, app::content_rect(500, 800, 1).w / 2);

    // Another session shown, or no project: no chat.
    app.screen.frame_width = 1280;
    app.project.open->sessions.resize(2);
    app.project.open->active_session = 1;
    EXPECT_FALSE(app::manager_chat_rect(app));
    app.project.open.reset();
    EXPECT_FALSE(app::manager_chat_rect(app));
    EXPECT_EQ(app::pane_content_rect(app).w, whole.w);
}

// The project's terminals page, where the Log & Stats panel stands.
app::App on_terminals_page() {
    app::App app = with_project();
    app.tasks.work.project = "/tmp/shop";
    app.tasks.page.page.full_page = true;
    return app;
}

TEST(LogPanel, takes_a_column_beside_the_project_terminals_and_folds_to_its_header) {
    app::App app = with_project();
    EXPECT_FALSE(app::log_panel_rect(app)) << "the task page shows: no panel";
    const core::Rect whole = app::pane_content_rect(app);

    app = on_terminals_page();
    const core::Rect area = app::app_pane_area(app);
    const auto panel = app::log_panel_rect(app);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->w, 280);
    EXPECT_EQ(panel->x + panel->w, area.x + area.w);
    EXPECT_EQ(panel->y, area.y);
    EXPECT_EQ(panel->h, area.h);
    const core::Rect panes = app::pane_content_rect(app);
    EXPECT_EQ(panes.x + panes.w + 8, panel->x) << "the panes end a gap before the panel";
    EXPECT_LT(panes.w, whole.w);

    app.project.open->pulse_folded = true;
    const auto folded = app::log_panel_rect(app);
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->h, 38);
    EXPECT_EQ(folded->x, panel->x);
    EXPECT_EQ(app::pane_content_rect(app).w, panes.w) << "folding it resizes no terminal";

    app.project.open->pulse_width = 320;
    EXPECT_EQ(app::log_panel_rect(app)->w, 320);
}

TEST(LogPanel, the_project_log_lines_reach_the_panel_model) {
    app::App app = on_terminals_page();
    EXPECT_FALSE(app.project.space_log) << "made on the first line";
    app::code_map_host(app).log("Code map: 2 files, 1 link");
    views::FrameInput in = app::frame_input(app);
    ASSERT_TRUE(in.space && in.space->log);
    const views::LogPanelModel& model = *in.space->log;
    EXPECT_TRUE(model.open);
    ASSERT_TRUE(model.lines);
    ASSERT_EQ(model.lines->count, 1);
    EXPECT_EQ(model.lines->line_text(0), "Code map: 2 files, 1 link");
    EXPECT_EQ(model.working + model.waiting + model.idle, 0u);
    ASSERT_TRUE(in.log_panel);
    EXPECT_EQ(in.log_panel->rect, model.rect);

    // The log stays bounded however much is written to it.
    for (int i = 0; i < 500; ++i) app::code_map_host(app).log("line " + std::to_string(i));
    EXPECT_EQ(app.project.space_log->count, app::space_log_lines);
    EXPECT_EQ(app.project.space_log->line_text(app::space_log_lines - 1), "line 499");

    // With no project there is no log to write to.
    app.project.open.reset();
    app.project.space_log.reset();
    app::code_map_host(app).log("lost");
    EXPECT_FALSE(app.project.space_log);
}

}  // namespace
