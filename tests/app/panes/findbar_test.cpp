/*
 * Drives the find bar at three levels: key handling on a bare bar, searching and scrolling on a
 * pane filled with known lines, and the whole path through the app's key routing. A search fills
 * the match list, the current index picks one entry, and showing it sets the pane's selection and
 * moves its view. Routed keys do all of these in one go, whereas the lower-level tests call each
 * step themselves.
 */
#include "app/panes/findbar.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/route.h"
#include "term/vt.h"

namespace {

app::Pane pane_with_lines(int count, int rows) {
    app::Pane pane;
    pane.id = 7;
    pane.grid = term::new_terminal(40, rows);
    for (int i = 0; i < count; ++i)
        term::vt_parse(pane.grid, (i % 10 == 3 ? "error " : "line ") + std::to_string(i) + "\r\n");
    return pane;
}

}  // namespace

TEST(FindBar, keys_edit_the_query_by_whole_characters_and_step_through_matches) {
    app::FindBar bar;
    using Key = std::variant<plat::KeyCode, std::string>;
    EXPECT_EQ(app::find_bar_key(bar, Key{std::string("é")}, false), app::FindKey::Edited);
    EXPECT_EQ(app::find_bar_key(bar, Key{std::string("x")}, false), app::FindKey::Edited);
    // Unmoved means the query did not change, even though the caret did. Two presses pass x and
    // then the two-byte letter, which brings the caret to byte 0, where Backspace has nothing to
    // erase.
    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::Left}, false), app::FindKey::Unmoved);
    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::Left}, false), app::FindKey::Unmoved);
    EXPECT_EQ(bar.caret, 0u);
    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::Backspace}, false), app::FindKey::Unmoved);
    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::Delete}, false), app::FindKey::Edited);
    EXPECT_EQ(bar.query, "x") << "Delete takes both bytes of the accented letter";
    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::End}, false), app::FindKey::Unmoved);
    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::Backspace}, false), app::FindKey::Edited);
    EXPECT_EQ(bar.query, "");

    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::Down}, false), app::FindKey::Unmoved) << "nothing to step to";
    // Matches are filled in by hand, since stepping needs only their number. The index starts at
    // 0, so a step back gives 2 and a step on from there returns to 0.
    bar.matches.resize(3);
    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::Enter}, false), app::FindKey::Step);
    EXPECT_EQ(bar.current, 2u) << "Enter steps back and wraps";
    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::Enter}, true), app::FindKey::Step);
    EXPECT_EQ(bar.current, 0u) << "Shift+Enter steps on and wraps";
    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::Up}, false), app::FindKey::Step);
    EXPECT_EQ(bar.current, 2u);
    EXPECT_EQ(app::find_bar_key(bar, Key{plat::KeyCode::Escape}, false), app::FindKey::Close);
}

TEST(FindBar, the_current_match_is_selected_and_scrolled_half_a_screen_below_the_top) {
    app::Pane pane = pane_with_lines(100, 10);
    app::FindBar bar{pane.id, "ERROR", 5, {}, 0};
    app::search_pane(bar, pane);
    ASSERT_EQ(bar.matches.size(), 10u) << "the search ignores case and reaches the scroll-back";
    EXPECT_EQ(app::find_count_label(bar), "1 of 10");

    app::show_current_match(bar, pane);
    ASSERT_TRUE(pane.selection);
    // Rows count from the oldest scroll-back line, and the end column is inclusive: the five
    // letters of "error" cover columns 0 to 4.
    EXPECT_EQ(pane.selection->start_row, 3u);
    EXPECT_EQ(pane.selection->start_col, 0);
    EXPECT_EQ(pane.selection->end_col, 4);
    const std::size_t back = pane.grid.scrollback.size();
    EXPECT_EQ(pane.grid.view_offset, back) << "row 3 is less than half a screen from the top: fully back";

    bar.current = 5;  // row 53
    app::show_current_match(bar, pane);
    // Half of the 10-row screen is 5, so row 48 goes to the top and the match lands five rows
    // below it. The offset counts rows up from the live screen, hence the subtraction from the
    // scroll-back size.
    EXPECT_EQ(pane.grid.view_offset, back - (53 - 5));
    EXPECT_FLOAT_EQ(pane.scroll, static_cast<float>(pane.grid.view_offset));
    const std::size_t shown = pane.grid.view_offset;
    bar.current = 5;
    app::show_current_match(bar, pane);
    EXPECT_EQ(pane.grid.view_offset, shown) << "a match on screen does not scroll";

    // A search without hits empties the match list, and showing the current match then clears the
    // old selection instead of leaving it on screen.
    bar.query = "nothing like it";
    app::search_pane(bar, pane);
    app::show_current_match(bar, pane);
    EXPECT_FALSE(pane.selection);
    EXPECT_EQ(app::find_count_label(bar), "No matches");
    bar.query.clear();
    EXPECT_EQ(app::find_count_label(bar), "");
}

TEST(FindBar, ctrl_shift_f_opens_it_on_the_focused_pane_and_escape_closes_it) {
    app::App app;
    app.terminals.panes.push_back(pane_with_lines(30, 10));
    app.terminals.modifiers = {true, true, false};
    app::route_key(app, std::string("F"));
    ASSERT_TRUE(app.terminals.find_bar);
    EXPECT_EQ(app.terminals.find_bar->pane, 7u);
    // Held modifiers are state on the app, not part of the key, so they are released before the
    // text is typed.
    app.terminals.modifiers = {};
    app::route_key(app, std::string("error 2"));
    // The 30 lines hold errors 3, 13 and 23, and only the last contains "error 2".
    ASSERT_EQ(app.terminals.find_bar->matches.size(), 1u);
    ASSERT_TRUE(app.terminals.panes[0].selection);
    EXPECT_EQ(app.terminals.panes[0].selection->start_row, 23u);
    app::route_key(app, plat::KeyCode::Escape);
    EXPECT_FALSE(app.terminals.find_bar);

    // A bar whose pane has gone closes on the next key, which the pane list then handles.
    app.terminals.find_bar = app::FindBar{99, "x", 1, {}, 0};
    app::route_key(app, plat::KeyCode::Escape);
    EXPECT_FALSE(app.terminals.find_bar);
}
