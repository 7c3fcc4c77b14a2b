// Where the host's panels lie: the Manager chat's column and what it
// leaves to the panes and the page.
#include "app/layout.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/panes/cards.h"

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

}  // namespace
