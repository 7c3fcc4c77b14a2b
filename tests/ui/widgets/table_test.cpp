// Tables: the frame, header cells and sorting by clicks, the preferred
// content width, the body scroll area of a fixed-height table, and the cell
// step inside rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/table.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

// The row and end steps belong to the data widgets; the fixture opens a
// plain row and closes the table's containers as they do.
void open_row(Ctx& ctx) {
    TableRecord& t = ctx.tables.back();
    Style r;
    r.width = fill();
    row(ctx, r);
    t.row_open = true;
    t.cell_index = 0;
    ++t.row_count;
}
void close_row(Ctx& ctx) {
    TableRecord& t = ctx.tables.back();
    if (t.cell_index > 0) end_container(ctx);
    end_container(ctx);
    t.row_open = false;
}
void close_table(Ctx& ctx) {
    bool fixed = ctx.tables.back().fixed_height;
    for (int i = 0; i < (fixed ? 4 : 3); ++i) end_container(ctx);
    pop_id(ctx);
    ctx.tables.pop_back();
}

const std::vector<TableColumn> kColumns = {
    {"Name", 120, 2, 0, true}, {"Size", 0, 0, 2, true}, {"Kind", 0, 0, 0, false}};

TEST(Table, header_cells_sort_only_with_a_sort_state) {
    TableSort sort;
    bool with_sort = true;
    int builds = 0;
    WidgetScreen s([&](Ctx& ctx) {
        TableOptions o;
        if (with_sort) o.sort = &sort;
        table_begin(ctx, "files", kColumns, o);
        close_table(ctx);
        ++builds;
    });
    s.frame();
    std::uint32_t table_id = id_from_label(s.ctx, "files");
    const Node* name = s.text_node("Name");
    const Node* size = s.text_node("Size");
    ASSERT_NE(name, nullptr);
    Rect name_cell = testing::rect(s.ctx.nodes[name->parent]);
    Rect size_cell = testing::rect(s.ctx.nodes[size->parent]);
    EXPECT_FLOAT_EQ(name_cell.width, 120);
    EXPECT_FLOAT_EQ(name_cell.height, 38);
    EXPECT_NE(s.ctx.nodes[name->parent].id, 0u);
    EXPECT_NE(s.ctx.nodes[name->parent].id, s.ctx.nodes[size->parent].id);
    EXPECT_EQ(s.ctx.nodes[s.text_node("Kind")->parent].id, 0u); // not sortable
    EXPECT_NE(rect_of(s.ctx, table_id).width, 0);

    struct Step {
        Rect* cell;
        std::int32_t column;
        bool descending;
    } steps[] = {{&name_cell, 0, false}, {&name_cell, 0, true}, {&name_cell, 0, false}, {&size_cell, 1, false},
                 {&name_cell, 0, false}};
    for (const Step& step : steps) {
        s.click_centre(*step.cell);
        EXPECT_EQ(sort.column, step.column);
        EXPECT_EQ(sort.descending, step.descending);
    }
    // The sorted column's title is in the text colour, its icon the ascending one.
    s.move(390, 290);
    EXPECT_EQ(s.text_node("Name")->text_colour, s.ctx.theme.palette[kText]);
    EXPECT_EQ(s.text_node("Size")->text_colour, s.ctx.theme.palette[kTextDim]);
    EXPECT_NE(s.text_node("\xEE\x81\x8A"), nullptr);
    EXPECT_NE(s.text_node("\xEE\x88\x91"), nullptr);

    with_sort = false;
    s.frame();
    s.click_centre(size_cell);
    EXPECT_EQ(sort.column, 0); // unchanged: plain header cells
    EXPECT_EQ(s.text_node("\xEE\x88\x91"), nullptr);
}

TEST(Table, preferred_width_counts_fixed_columns_and_guesses_the_rest) {
    EXPECT_FLOAT_EQ(table_content_width(kColumns), 16 + 120 + 96 + 96);
    EXPECT_FLOAT_EQ(table_content_width({}), 16);
}

TEST(Table, fixed_height_table_scrolls_its_body_and_a_plain_one_grows) {
    for (bool fixed : {false, true}) {
        int rows = 30;
        WidgetScreen s([&](Ctx& ctx) {
            TableOptions o;
            if (fixed) {
                o.height = 200;
                o.height_kind = 2;
            }
            table_begin(ctx, "big", kColumns, o);
            for (int i = 0; i < rows; ++i) {
                open_row(ctx);
                table_next_cell(ctx);
                label(ctx, "row " + std::to_string(i));
                close_row(ctx);
            }
            close_table(ctx);
        });
        s.ctx.window_height = 2000;
        s.frame();
        Rect table = rect_of(s.ctx, id_from_label(s.ctx, "big"));
        std::uint32_t body = 0;
        push_id(s.ctx, id_from_label(s.ctx, "big"));
        body = id_from_label(s.ctx, "#body");
        pop_id(s.ctx);
        if (fixed) {
            EXPECT_FLOAT_EQ(table.height, 200);
            const ScrollState& st = state<ScrollState>(s.ctx, body);
            EXPECT_GT(st.content_height, st.viewport_height);
            EXPECT_LT(rect_of(s.ctx, body).height, 200 - 38);
        } else {
            EXPECT_GT(table.height, 30 * 20.0f);
            EXPECT_EQ(rect_of(s.ctx, body).width, 0); // no body area
        }
        EXPECT_FALSE(s.ctx.tables.size());
    }
}

TEST(Table, cell_step_closes_the_previous_cell_and_styles_by_column) {
    std::vector<std::int32_t> cells;
    std::size_t depth_in_row = 0;
    std::vector<std::size_t> depths;
    std::size_t nodes_outside = 0;
    WidgetScreen s([&](Ctx& ctx) {
        std::size_t before = ctx.nodes.size();
        table_next_cell(ctx); // no table: nothing
        table_begin(ctx, "t", kColumns, {});
        std::size_t after_begin = ctx.nodes.size();
        table_next_cell(ctx); // no row open: nothing
        nodes_outside = (ctx.nodes.size() - after_begin) + (after_begin > before ? 0 : 1);
        open_row(ctx);
        depth_in_row = ctx.parent_stack.size();
        for (int i = 0; i < 4; ++i) {
            table_next_cell(ctx);
            cells.push_back(ctx.parent_stack.back());
            depths.push_back(ctx.parent_stack.size());
            label(ctx, "c" + std::to_string(i));
        }
        close_row(ctx);
        close_table(ctx);
    });
    s.frame();
    EXPECT_EQ(nodes_outside, 0u);
    ASSERT_EQ(cells.size(), 4u);
    for (std::size_t d : depths) EXPECT_EQ(d, depth_in_row + 1); // one cell open at a time
    const Node& first = s.ctx.nodes[cells[0]];
    EXPECT_FLOAT_EQ(first.w, 120);
    EXPECT_FLOAT_EQ(first.padding[kTop], 6);
    EXPECT_FLOAT_EQ(first.padding[kLeft], 8);
    EXPECT_TRUE(first.flags & kClip);
    const Node& second = s.ctx.nodes[cells[1]];
    EXPECT_EQ(second.width.kind, SizeKind::Fill);
    EXPECT_EQ(second.justify, Justify::End);
    EXPECT_EQ(second.parent, first.parent); // siblings in the row
    const Node& extra = s.ctx.nodes[cells[3]];
    EXPECT_EQ(extra.padding[kLeft], 0); // a fourth cell of three columns is bare
    EXPECT_FALSE(extra.flags & kClip);
    EXPECT_EQ(s.text_node("c3")->parent, cells[3]);
}

} // namespace
} // namespace quorl
