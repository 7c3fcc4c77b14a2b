#include "app/panes/panepointer.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "space/views/spaces.h"

TEST(PanePointer, scrollbar_drag_maps_the_track_to_the_scrollback) {
    // Card 0..445: track = 445 - 42 - 3 = 400; 24 of 124 rows visible: thumb 77.4.
    app::ScrollbarDrag drag{0, 445, 1.0f, 24, 100, 0, 0};
    drag.pointer_y = 43;  // the track's top
    EXPECT_FLOAT_EQ(app::scrollbar_rows_back(drag), 100.0f);
    drag.pointer_y = 2000;  // past the bottom
    EXPECT_FLOAT_EQ(app::scrollbar_rows_back(drag), 0.0f);
    drag.pointer_y = 43 + (400 - 400.0f * 24 / 124) / 2;
    EXPECT_NEAR(app::scrollbar_rows_back(drag), 50.0f, 0.01f);
    drag.scrollback_rows = 0;  // content that fits: nothing to scroll
    EXPECT_FLOAT_EQ(app::scrollbar_rows_back(drag), 0.0f);
    app::ScrollbarDrag tiny{10, 46, 2.0f, 24, 10, 5, 30};  // the track is negative
    float back = app::scrollbar_rows_back(tiny);
    EXPECT_GE(back, 0.0f);
    EXPECT_LE(back, 10.0f);
}

namespace {

void add(app::App& app, std::uint64_t id, std::optional<std::uint64_t> space = std::nullopt, bool closing = false) {
    app::Pane pane;
    pane.id = id;
    pane.group.space = space;
    pane.closing = closing;
    app.terminals.panes.push_back(std::move(pane));
}

std::vector<std::uint64_t> ids(const app::App& app) {
    std::vector<std::uint64_t> out;
    for (const auto& pane : app.terminals.panes) out.push_back(pane.id);
    return out;
}

}  // namespace

TEST(PanePointer, panes_move_among_the_live_panes_of_their_view) {
    app::App app;
    views::SpacesState views;
    add(app, 1);
    add(app, 2, 7);  // a space pane between
    add(app, 3, std::nullopt, true);  // closing
    add(app, 4);
    app.terminals.focused = 0;
    app::move_pane_by_offset(app.terminals, app.pointer, app.screen, views, 0, 1);  // skips the space pane and the closing one
    EXPECT_EQ(ids(app), (std::vector<std::uint64_t>{2, 3, 4, 1}));
    EXPECT_EQ(app.terminals.focused, 3u);
    app::move_pane_by_offset(app.terminals, app.pointer, app.screen, views, 3, 1);  // the last of its view: nothing
    EXPECT_EQ(ids(app), (std::vector<std::uint64_t>{2, 3, 4, 1}));
    app::move_pane_by_offset(app.terminals, app.pointer, app.screen, views, 3, -1);
    EXPECT_EQ(ids(app), (std::vector<std::uint64_t>{2, 3, 1, 4}));
    EXPECT_EQ(app.terminals.focused, 2u);
    views.space_view = true;  // a space view without a space moves nothing
    app::move_pane_by_offset(app.terminals, app.pointer, app.screen, views, 0, 1);
    EXPECT_EQ(ids(app), (std::vector<std::uint64_t>{2, 3, 1, 4}));
}
