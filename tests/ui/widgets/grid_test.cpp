// The data grid in headless frames: virtualised rows, keyboard and pointer
// selection, the select-all box, column resizing, sort requests and widths.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ui/widgets/grid.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

struct Screen {
    Ctx ctx;
    std::vector<GridColumn> columns = {{"Name", 200, 0, true, false}, {"Size", 120, 2, true, false}};
    std::int32_t rows = 20;
    std::vector<std::uint8_t> selection;
    bool selecting = false;
    SortState sort;
    std::int32_t current = -1;
    std::int32_t pinned = -1;
    bool every_column = false; // a text in every cell ("r:k"), not only the first two
    std::pair<std::int32_t, std::int32_t> range;
    std::vector<std::int32_t> clicked;
    int built = 0;

    Screen() {
        ctx.window_width = 700;
        ctx.window_height = 500;
    }
    GridOptions options() {
        GridOptions o;
        o.selection = selecting ? &selection : nullptr;
        o.sort = &sort;
        o.current_row = &current;
        o.pinned_column = pinned;
        return o;
    }
    void frame() {
        begin_frame(ctx, kDt);
        Style page;
        page.padding = 10;
        page.width = fill();
        page.height = fill();
        column(ctx, page);
        GridOptions o = options();
        range = data_grid(ctx, "files", columns, rows, o);
        built = 0;
        for (std::int32_t r = range.first; r < range.second; ++r) {
            if (grid_row(ctx, r)) clicked.push_back(r);
            if (every_column) {
                for (std::size_t k = 0; k < columns.size(); ++k)
                    grid_cell_text(ctx, std::to_string(r) + ":" + std::to_string(k));
            } else {
                grid_cell_text(ctx, "file " + std::to_string(r));
                grid_cell_text(ctx, std::to_string(r * 10));
            }
            ++built;
        }
        grid_end(ctx, o);
        end_container(ctx);
        end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    std::uint32_t id() const { return id_from_label(ctx, "files"); }
    Rect row_rect(std::int32_t r) const { return rect_of(ctx, grid_index_id(id(), kGridRowSalt, std::uint32_t(r))); }
    void click(Rect r, std::uint32_t mods = 0) {
        auto x = std::int32_t(r.x + r.width / 2), y = std::int32_t(r.y + r.height / 2);
        ctx.modifiers = mods;
        mouse_move(ctx, x, y, 1);
        frame();
        mouse_button(ctx, 0, true, x, y, 1);
        frame();
        mouse_button(ctx, 0, false, x, y, 1);
        frame();
        ctx.modifiers = 0;
    }
    void key(Key k, std::uint32_t mods = 0) {
        key_press(ctx, k, mods);
        ctx.modifiers = mods;
        frame();
        ctx.modifiers = 0;
    }
    std::vector<int> chosen() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < selection.size(); ++i)
            if (selection[i]) out.push_back(int(i));
        return out;
    }
};

TEST(DataGrid, builds_only_the_rows_in_view) {
    Screen s;
    s.rows = 10000;
    s.frames(2);
    ScrollState& scroll = state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey);
    EXPECT_FLOAT_EQ(scroll.content_height, 40 + 10000 * 40);
    scroll.target_y = scroll.offset_y = 200000;
    s.frames(2);
    EXPECT_EQ(s.range.first, std::int32_t(std::floor((200000 - 40) / 40.0f)) - 2);
    EXPECT_LE(s.built, std::int32_t(std::ceil(scroll.viewport_height / 40)) + 7);
    EXPECT_FLOAT_EQ(scroll.content_height, 40 + 10000 * 40);
    // A built row sits where its index says.
    Rect row = s.row_rect(s.range.first + 3);
    Rect grid = rect_of(s.ctx, s.id() ^ kGridScrollKey);
    EXPECT_NEAR(row.y - grid.y + scroll.offset_y, 40 + float(s.range.first + 3) * 40, 0.5f);
}

TEST(DataGrid, focus_makes_row_zero_current_and_keys_move_it) {
    Screen s;
    s.frames(2);
    s.ctx.focused_id = s.id();
    s.frame();
    EXPECT_EQ(s.current, 0);
    s.key(kKeyDown);
    EXPECT_EQ(s.current, 1);
    s.key(kKeyEnd);
    EXPECT_EQ(s.current, 19);
    s.key(kKeyDown);
    EXPECT_EQ(s.current, 19);
}

TEST(DataGrid, shift_keys_select_a_range_and_plain_keys_keep_it) {
    Screen s;
    s.selecting = true;
    s.selection.assign(20, 0);
    s.current = 2;
    s.frames(2);
    s.ctx.focused_id = s.id();
    for (int i = 0; i < 3; ++i) s.key(kKeyDown, kShift);
    EXPECT_EQ(s.chosen(), (std::vector<int>{2, 3, 4, 5}));
    s.key(kKeyDown);
    EXPECT_EQ(s.current, 6);
    EXPECT_EQ(s.chosen(), (std::vector<int>{2, 3, 4, 5}));
    s.key(kKeySpace);
    EXPECT_EQ(s.chosen(), (std::vector<int>{2, 3, 4, 5, 6}));
    s.key(kKeyEscape);
    EXPECT_TRUE(s.chosen().empty());
}

TEST(DataGrid, clicks_select_shift_extends_ctrl_toggles) {
    Screen s;
    s.selecting = true;
    s.selection.assign(20, 0);
    s.frames(2);
    s.click(s.row_rect(7));
    EXPECT_EQ(s.chosen(), std::vector<int>{7});
    EXPECT_EQ(s.ctx.focused_id, s.id());
    s.click(s.row_rect(3), kShift);
    EXPECT_EQ(s.chosen(), (std::vector<int>{3, 4, 5, 6, 7}));
    s.click(s.row_rect(5), kCtrl);
    EXPECT_EQ(s.chosen(), (std::vector<int>{3, 4, 6, 7}));
    EXPECT_EQ(s.clicked.size(), 3u);
}

TEST(DataGrid, select_all_box) {
    Screen s;
    s.selecting = true;
    s.selection.assign(20, 0);
    s.selection[4] = 1;
    s.frames(2);
    std::uint32_t box = s.id() ^ kGridSelectAllKey;
    s.click(rect_of(s.ctx, box));
    EXPECT_EQ(s.chosen().size(), 20u);
    s.click(rect_of(s.ctx, box));
    EXPECT_TRUE(s.chosen().empty());
}

TEST(DataGrid, resizing_stops_at_the_limits) {
    Screen s;
    s.frames(2);
    std::uint32_t handle = grid_index_id(s.id(), kGridHandleSalt, 0);
    Rect h = rect_of(s.ctx, handle);
    ASSERT_GT(h.width, 0);
    auto x = std::int32_t(h.x + h.width / 2), y = std::int32_t(h.y + h.height / 2);
    mouse_move(s.ctx, x, y, 1);
    s.frame();
    mouse_button(s.ctx, 0, true, x, y, 1);
    s.frame();
    mouse_move(s.ctx, x - 500, y, 1);
    s.frame();
    EXPECT_FLOAT_EQ(state<GridState>(s.ctx, s.id()).widths[0], 60);
    mouse_move(s.ctx, x + 2000, y, 1);
    s.frame();
    EXPECT_FLOAT_EQ(state<GridState>(s.ctx, s.id()).widths[0], 900);
    mouse_button(s.ctx, 0, false, x + 2000, y, 1);
    s.frame();
    EXPECT_EQ(state<GridState>(s.ctx, s.id()).resizing, -1);
}

TEST(DataGrid, header_clicks_request_sorting) {
    Screen s;
    s.frames(2);
    Rect name = rect_of(s.ctx, grid_index_id(s.id(), kGridHeaderSalt, 0));
    Rect size = rect_of(s.ctx, grid_index_id(s.id(), kGridHeaderSalt, 1));
    name.width -= 10; // away from the resize handle
    s.click(name);
    EXPECT_EQ(s.sort.column, 0);
    EXPECT_FALSE(s.sort.descending);
    s.click(name);
    EXPECT_TRUE(s.sort.descending);
    size.width -= 10;
    s.click(size);
    EXPECT_EQ(s.sort.column, 1);
    EXPECT_FALSE(s.sort.descending);
}

TEST(DataGrid, last_column_takes_the_spare_width_and_narrow_grids_scroll) {
    Screen wide;
    wide.frames(3);
    Rect view = rect_of(wide.ctx, wide.id() ^ kGridScrollKey);
    Rect last = rect_of(wide.ctx, grid_index_id(wide.id(), kGridHeaderSalt, 1));
    EXPECT_NEAR(last.x + last.width, view.x + view.width, 0.5f);

    Screen narrow;
    narrow.ctx.window_width = 250;
    narrow.frames(3);
    ScrollState& sc = state<ScrollState>(narrow.ctx, narrow.id() ^ kGridScrollKey);
    EXPECT_GT(sc.content_width, sc.viewport_width);
    sc.target_x = sc.offset_x = 40;
    narrow.frames(2);
    const Node* header = nullptr;
    for (const Node& n : narrow.ctx.nodes)
        if (n.id == (narrow.id() ^ kGridHeaderKey)) header = &n;
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->radii[0], 0);
    EXPECT_GT(header->radii[1], 0);
}

// A grid of many columns, narrower than its columns.
void make_wide(Screen& s, int columns) {
    s.columns.clear();
    for (int k = 0; k < columns; ++k) s.columns.push_back({"Col", 150, 0, false, false});
}

float offset_x(Screen& s) { return state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey).target_x; }

TEST(DataGrid, left_and_right_move_the_current_column_and_the_view_follows) {
    Screen s;
    make_wide(s, 12);
    s.frames(3);
    s.ctx.focused_id = s.id();
    GridState& st = state<GridState>(s.ctx, s.id());
    s.key(kKeyRight);
    EXPECT_EQ(st.current_column, 0);
    EXPECT_EQ(s.current, 0);
    for (int i = 0; i < 20; ++i) s.key(kKeyRight);
    EXPECT_EQ(st.current_column, 11);
    s.frames(30);
    ScrollState& sc = state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey);
    EXPECT_NEAR(sc.offset_x, sc.content_width - sc.viewport_width, 0.5f);
    for (int i = 0; i < 11; ++i) s.key(kKeyLeft);
    EXPECT_EQ(st.current_column, 0);
    s.frames(30);
    EXPECT_NEAR(sc.offset_x, 0, 0.5f);
    // Presses that arrive within one frame all count.
    for (int i = 0; i < 5; ++i) key_press(s.ctx, kKeyRight, 0);
    s.frame();
    EXPECT_EQ(st.current_column, 5);
    for (int i = 0; i < 3; ++i) key_press(s.ctx, kKeyDown, 0);
    s.frame();
    EXPECT_EQ(s.current, 3);
}

TEST(DataGrid, right_stops_at_the_last_value_column_before_the_row_actions) {
    for (const bool selecting : {false, true}) {
        Screen s;
        s.selecting = selecting;
        s.selection.assign(std::size_t(s.rows), 0);
        make_wide(s, 5);
        s.columns.push_back({"", 56, 0, false, true});  // a row's actions
        s.frames(3);
        s.ctx.focused_id = s.id();
        GridState& st = state<GridState>(s.ctx, s.id());
        for (int i = 0; i < 9; ++i) s.key(kKeyRight);
        EXPECT_EQ(st.current_column, 4) << "selecting " << selecting;
        // Presses that come together stop there too.
        for (int i = 0; i < 4; ++i) key_press(s.ctx, kKeyRight, 0);
        s.frame();
        EXPECT_EQ(st.current_column, 4) << "selecting " << selecting;
        s.key(kKeyLeft);
        EXPECT_EQ(st.current_column, 3) << "selecting " << selecting;
    }
}

TEST(DataGrid, a_click_near_a_cells_right_edge_makes_that_column_current) {
    for (const bool selecting : {false, true}) {
        Screen s;
        s.selecting = selecting;
        s.selection.assign(std::size_t(s.rows), 0);
        s.columns = {{"Name", 200, 0, true, false}, {"Size", 120, 2, true, false}, {"Kind", 120, 0, true, false}};
        s.frames(3);
        GridState& st = state<GridState>(s.ctx, s.id());
        const Rect row = s.row_rect(2);
        for (std::uint32_t k = 0; k < 2; ++k) {
            const Rect head = rect_of(s.ctx, grid_index_id(s.id(), kGridHeaderSalt, k));
            // Anywhere across the last tick column's width of the cell.
            for (const float inside : {1.0f, kGridCheckWidth / 2, kGridCheckWidth - 1}) {
                const float x = head.x + head.width - inside;
                s.click({x, row.y + row.height / 2, 0, 0});
                EXPECT_EQ(st.current_column, std::int32_t(k))
                    << "selecting " << selecting << ", " << inside << " px inside column " << k;
            }
            const float x = head.x + 1;
            s.click({x, row.y + row.height / 2, 0, 0});
            EXPECT_EQ(st.current_column, std::int32_t(k)) << "selecting " << selecting << ", left edge of " << k;
        }
    }
}

// A click makes the cell under it current: its row (told to the caller,
// and where Down moves on from) and its column. The Data tab opens the
// current cell's edit on a double click.
TEST(DataGrid, a_click_makes_the_cell_under_it_current) {
    struct Case {
        std::int32_t row, column;
    };
    for (const bool selecting : {false, true}) {
        for (const Case c : {Case{5, 1}, Case{2, 0}, Case{9, 2}}) {
            Screen s;
            s.selecting = selecting;
            s.selection.assign(std::size_t(s.rows), 0);
            s.every_column = true;
            s.columns = {{"Name", 200, 0, true, false}, {"Size", 120, 2, true, false}, {"Kind", 120, 0, true, false}};
            s.frames(3);
            const Rect row = s.row_rect(c.row);
            const Rect head = rect_of(s.ctx, grid_index_id(s.id(), kGridHeaderSalt, std::uint32_t(c.column)));
            s.click({head.x + head.width / 2, row.y + row.height / 2, 0, 0});
            const std::string where = std::to_string(c.row) + ":" + std::to_string(c.column);
            EXPECT_EQ(s.current, c.row) << where << (selecting ? " selecting" : "");
            EXPECT_EQ(state<GridState>(s.ctx, s.id()).current_column, c.column) << where;
            s.key(kKeyDown);
            EXPECT_EQ(s.current, c.row + 1) << where << ": Down moves on from the clicked row";
        }
    }
}

// Where this frame painted the text (its last place), if it did.
std::optional<Rect> painted(const Screen& s, std::string_view text) {
    std::optional<Rect> at;
    for (const PaintedText& t : s.ctx.painted_texts)
        if (painted_text(s.ctx, t) == text) at = Rect{t.x, t.y, t.width, t.height};
    return at;
}

// The text nodes this frame built with exactly this text.
int built_texts(const Screen& s, std::string_view text) {
    int count = 0;
    for (const Node& n : s.ctx.nodes)
        if ((n.flags & kTextNode) && std::string_view(s.ctx.text_arena).substr(n.text_start, n.text_length) == text)
            ++count;
    return count;
}

TEST(DataGrid, a_wide_grid_builds_the_cells_near_the_view_and_keeps_every_column_in_its_place) {
    // 30 columns of 150 in a view about 680 wide: the content of columns
    // more than half a view beyond either side is not built, and the cells
    // that are keep the places the whole row gives them.
    Screen s;
    make_wide(s, 30);
    s.every_column = true;
    s.pinned = 0;
    s.frames(3);
    ScrollState& sc = state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey);
    ASSERT_GT(sc.viewport_width, 600);
    EXPECT_EQ(built_texts(s, "2:1"), 1);
    EXPECT_EQ(built_texts(s, "2:25"), 0) << "a column far to the right builds no text";
    EXPECT_FLOAT_EQ(sc.content_width, 30 * 150);

    sc.target_x = sc.offset_x = 20 * 150;
    s.frames(2);
    EXPECT_EQ(built_texts(s, "2:20"), 1) << "scrolled to, it builds its text";
    EXPECT_EQ(built_texts(s, "2:0"), 1) << "the pinned column is built wherever the view is";
    EXPECT_EQ(built_texts(s, "2:5"), 0) << "a column far to the left builds no text";
    EXPECT_FLOAT_EQ(sc.content_width, 30 * 150);
    // A cell after the columns left out stands where the whole row puts it.
    const auto at = painted(s, "2:21");
    ASSERT_TRUE(at);
    const Rect grid = rect_of(s.ctx, s.id() ^ kGridScrollKey);
    EXPECT_NEAR(at->x - grid.x + sc.offset_x, 21 * 150 + 12, 1.5f);
    // The row is as long as every column together: a click finds its column.
    const Rect row = s.row_rect(2);
    EXPECT_NEAR(row.width, 30 * 150, 0.5f);
    s.click({at->x + 2, row.y + row.height / 2, 0, 0});
    EXPECT_EQ(state<GridState>(s.ctx, s.id()).current_column, 21);
}

TEST(DataGrid, after_ctrl_end_the_last_row_shows_whole_above_the_sideways_bar) {
    for (const bool wide : {false, true}) {
        Screen s;
        s.rows = 200;
        if (wide) make_wide(s, 12);
        s.frames(3);
        s.ctx.focused_id = s.id();
        s.frame();
        s.key(kKeyEnd, kCtrl);
        s.frames(40);
        ASSERT_EQ(s.current, 199);
        const Rect view = rect_of(s.ctx, s.id() ^ kGridScrollKey);
        const float room = wide ? kScrollBarBand : 0;
        Rect last = s.row_rect(199);
        EXPECT_LE(last.y + last.height, view.y + view.height - room + 0.5f) << "wide " << wide;
        EXPECT_GE(last.y, view.y + kGridHeaderHeight - 0.5f) << "wide " << wide;
        // Scrolled to the very end by hand, the last row stops above the bar too.
        ScrollState& sc = state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey);
        sc.target_y = 1e9f;
        s.frames(40);
        last = s.row_rect(199);
        EXPECT_NEAR(last.y + last.height, view.y + view.height - room, 0.5f) << "wide " << wide;
    }
}

TEST(DataGrid, the_pinned_column_stays_at_the_left_over_the_columns_scrolled_under_it) {
    for (const bool selecting : {false, true}) {
        Screen s;
        s.selecting = selecting;
        s.selection.assign(std::size_t(s.rows), 0);
        make_wide(s, 12);
        s.every_column = true;
        s.pinned = 0;
        s.frames(3);
        const Rect view = rect_of(s.ctx, s.id() ^ kGridScrollKey);
        const std::optional<Rect> home = painted(s, "2:0");
        ASSERT_TRUE(home);
        EXPECT_GT(home->x, view.x + (selecting ? kGridCheckWidth : 0)) << "at rest it stands in its own place";
        ScrollState& sc = state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey);
        sc.target_x = sc.offset_x = 600;
        s.frames(3);
        const std::optional<Rect> kept = painted(s, "2:0");
        ASSERT_TRUE(kept) << "the pinned column scrolled away, selecting " << selecting;
        EXPECT_GE(kept->x, view.x);
        EXPECT_LT(kept->x + kept->width, view.x + 150);
        // Column 4 lies under the pinned column (with the tick column, all
        // but its last band): its value is never drawn under the pin.
        if (const std::optional<Rect> under = painted(s, "2:4")) {
            EXPECT_GE(under->x, kept->x + kept->width - 0.5f)
                << "a value under the pinned column still shows, selecting " << selecting;
        }
        EXPECT_TRUE(painted(s, "2:6"));
        // A click on the pinned cell is a click on its column.
        GridState& st = state<GridState>(s.ctx, s.id());
        const Rect row = s.row_rect(2);
        s.click({view.x + 40, row.y + row.height / 2, 0, 0});
        EXPECT_EQ(st.current_column, 0) << "selecting " << selecting;
        EXPECT_EQ(s.current, 2);
    }
}

// A column that the pinned one covers only in part shows its value in the
// part that is still in view, as a cell cut by the view's edge does; the
// value is never left out of a visible band.
TEST(DataGrid, a_column_partly_under_the_pinned_one_shows_its_value_in_the_visible_part) {
    for (const bool selecting : {false, true}) {
        Screen s;
        s.selecting = selecting;
        s.selection.assign(std::size_t(s.rows), 0);
        make_wide(s, 12);
        s.every_column = true;
        s.pinned = 0;
        s.frames(3);
        // Each column is 150 wide: half of column 1 slides under column 0.
        ScrollState& sc = state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey);
        sc.target_x = sc.offset_x = 75;
        s.frames(3);
        const std::optional<Rect> pin = painted(s, "2:0");
        ASSERT_TRUE(pin);
        const std::optional<Rect> value = painted(s, "2:1");
        ASSERT_TRUE(value) << "the part of column 1 still in view shows nothing, selecting " << selecting;
        EXPECT_GE(value->x, pin->x + pin->width) << "its value stands beside the pinned column";
        EXPECT_GT(value->width, 10) << "and shows, selecting " << selecting;
    }
}

TEST(DataGrid, left_brings_a_column_in_beside_the_pinned_one_not_under_it) {
    Screen s;
    make_wide(s, 12);
    s.every_column = true;
    s.pinned = 0;
    s.frames(3);
    s.ctx.focused_id = s.id();
    for (int i = 0; i < 13; ++i) s.key(kKeyRight);
    s.frames(30);
    for (int k = 10; k >= 1; --k) {
        s.key(kKeyLeft);
        s.frames(30);
        const std::optional<Rect> pinned = painted(s, "0:0");
        const std::optional<Rect> current = painted(s, "0:" + std::to_string(k));
        ASSERT_TRUE(pinned);
        ASSERT_TRUE(current) << "column " << k << " is hidden";
        EXPECT_GT(current->x, pinned->x + pinned->width) << "column " << k;
    }
}

TEST(DataGrid, a_click_while_the_rows_still_glide_lands_on_the_row_pressed) {
    for (const bool sideways : {false, true}) {
        Screen s;
        s.rows = 200;
        s.selecting = sideways;  // sideways, the tick boxes glide in under the pointer
        s.selection.assign(std::size_t(s.rows), 0);
        if (sideways) make_wide(s, 12);
        s.frames(3);
        ScrollState& sc = state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey);
        if (sideways) sc.target_x = sc.offset_x = 120;
        else sc.target_y = sc.offset_y = 300;
        s.frames(3);
        // The view glides back to the start.
        sc.target_x = sc.target_y = 0;
        const Rect view = rect_of(s.ctx, s.id() ^ kGridScrollKey);
        const float x = view.x + kGridCheckWidth / 2, y = view.y + kGridHeaderHeight + 100;
        mouse_move(s.ctx, std::int32_t(x), std::int32_t(y), 1);
        s.frame();
        std::int32_t under = -1;
        for (std::int32_t r = s.range.first; r < s.range.second; ++r) {
            const Rect row = s.row_rect(r);
            if (y >= row.y && y < row.y + row.height) under = r;
        }
        ASSERT_GE(under, 0);
        ASSERT_GT(sideways ? sc.offset_x : sc.offset_y, 30) << "the view is still gliding";
        s.clicked.clear();
        mouse_button(s.ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
        s.frame();
        mouse_button(s.ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
        s.frame();
        EXPECT_EQ(s.clicked, std::vector<std::int32_t>{under}) << "sideways " << sideways;
        EXPECT_EQ(s.ctx.focused_id, s.id()) << "the grid did not take the keys, sideways " << sideways;
    }
}

TEST(DataGrid, the_wheel_moves_sideways_right_for_right_and_shift_turns_it) {
    struct Case {
        float dx, dy;
        std::uint32_t mods;
        bool right;
    };
    for (const Case c : {Case{1, 0, 0, true}, Case{0, -1, kShift, true}, Case{0, 1, kShift, false}}) {
        Screen s;
        make_wide(s, 12);
        s.frames(3);
        ScrollState& sc = state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey);
        sc.target_x = sc.offset_x = 300;
        Rect view = rect_of(s.ctx, s.id() ^ kGridScrollKey);
        mouse_move(s.ctx, std::int32_t(view.x + 100), std::int32_t(view.y + 100), 1);
        s.frames(2);
        s.ctx.modifiers = c.mods;
        mouse_wheel(s.ctx, c.dx, c.dy);
        s.frames(40);
        if (c.right)
            EXPECT_GT(offset_x(s), 300) << c.dx << " " << c.dy;
        else
            EXPECT_LT(offset_x(s), 300) << c.dx << " " << c.dy;
        EXPECT_FLOAT_EQ(sc.target_y, 0);
    }
}

TEST(DataGrid, the_sideways_bar_shows_at_rest_and_drags) {
    Screen s;
    make_wide(s, 12);
    s.frames(60);
    ScrollState& sc = state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey);
    ASSERT_GT(sc.content_width, sc.viewport_width);
    EXPECT_TRUE(sc.bar_x_pinned);
    Rect view = rect_of(s.ctx, s.id() ^ kGridScrollKey);
    auto x = std::int32_t(view.x + 10), y = std::int32_t(view.y + view.height - 5);
    mouse_move(s.ctx, x, y, 1);
    s.frame();
    mouse_button(s.ctx, 0, true, x, y, 1);
    s.frame();
    mouse_move(s.ctx, std::int32_t(view.x + view.width), y, 1);
    s.frame();
    mouse_button(s.ctx, 0, false, std::int32_t(view.x + view.width), y, 1);
    s.frame();
    EXPECT_NEAR(sc.offset_x, sc.content_width - sc.viewport_width, 0.5f);
}

TEST(DataGrid, the_header_stays_in_view_when_the_rows_scroll) {
    Screen s;
    s.rows = 500;
    s.frames(2);
    ScrollState& sc = state<ScrollState>(s.ctx, s.id() ^ kGridScrollKey);
    sc.target_y = sc.offset_y = 4000;
    s.frames(3);
    Rect view = rect_of(s.ctx, s.id() ^ kGridScrollKey);
    bool painted = false;
    for (const PaintedText& t : s.ctx.painted_texts)
        if (painted_text(s.ctx, t) == "Name") {
            painted = true;
            EXPECT_GE(t.y, view.y - 0.5f);
            EXPECT_LE(t.y + t.height, view.y + kGridHeaderHeight + 0.5f);
        }
    EXPECT_TRUE(painted) << "the header was not painted";
}

TEST(DataGrid, no_rows_says_so) {
    Screen s;
    s.rows = 0;
    s.frame();
    bool found = false;
    for (const Node& n : s.ctx.nodes)
        if ((n.flags & kTextNode) && std::string_view(s.ctx.text_arena).substr(n.text_start, n.text_length) == "No rows")
            found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(s.built, 0);
}

TEST(DataGrid, row_calls_outside_a_grid_do_nothing) {
    Ctx ctx;
    begin_frame(ctx, kDt);
    std::size_t nodes = ctx.nodes.size();
    EXPECT_FALSE(grid_row(ctx, 0));
    grid_cell_text(ctx, "x");
    grid_end(ctx);
    EXPECT_EQ(ctx.nodes.size(), nodes);
    end_frame(ctx);
}

} // namespace
} // namespace quorl
