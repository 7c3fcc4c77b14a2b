/*
 * Fills a pane list by hand, moves panes by an offset and compares the order of the ids and the
 * focused index. The moves build on one another: each expectation rests on the list that the move
 * before it left behind.
 */
#include "app/panes/panepointer.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "space/views/spaces.h"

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
    // The next live pane of the same view is pane 4 at index 3, so pane 1 lands there, panes 2 and
    // 3 slide one place left, and the focus follows from 0 to 3.
    app::move_pane_by_offset(app.terminals, app.pointer, app.screen, views, 0, 1);  // skips the space pane and the closing one
    EXPECT_EQ(ids(app), (std::vector<std::uint64_t>{2, 3, 4, 1}));
    EXPECT_EQ(app.terminals.focused, 3u);
    app::move_pane_by_offset(app.terminals, app.pointer, app.screen, views, 3, 1);  // the last of its view: nothing
    EXPECT_EQ(ids(app), (std::vector<std::uint64_t>{2, 3, 4, 1}));
    // The index argument is the position after the earlier move, so 3 means pane 1 again.
    app::move_pane_by_offset(app.terminals, app.pointer, app.screen, views, 3, -1);
    EXPECT_EQ(ids(app), (std::vector<std::uint64_t>{2, 3, 1, 4}));
    EXPECT_EQ(app.terminals.focused, 2u);
    views.space_view = true;  // a space view without a space moves nothing
    app::move_pane_by_offset(app.terminals, app.pointer, app.screen, views, 0, 1);
    EXPECT_EQ(ids(app), (std::vector<std::uint64_t>{2, 3, 1, 4}));
}
