// Sections, list items, table rows, the virtual list and hover-card rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widgets/data.h"
#include "ui/widgets/table.h"

namespace quorl {
namespace {

// Each frame moves time on by a sixtieth of a second, so a frame count in these tests is a length
// of time: 5 frames are about 0.08 s and 120 frames are 2 s.
constexpr float kDt = 1.0f / 60;

struct Page {
    Ctx ctx;
    bool first_open = true, second_open = true;
    bool second_body = false, second_inert = false;
    Page() {
        ctx.window_width = 400;
        ctx.window_height = 600;
    }
    std::int32_t column_of_first = -1, column_of_second = -1;
    void frame() {
        begin_frame(ctx, kDt);
        Style page;
        page.width = fill();
        column(ctx, page);
        if (section(ctx, "General", first_open)) {
            text(ctx, "first body", kFontRegular, 13, theme_marker(kText), false);
            end_section(ctx);
        }
        // The result is kept as well as tested, because section goes on returning true while a
        // closed body folds, and the first test tells a folding body from a gone one by it.
        second_body = section(ctx, "Advanced", second_open);
        if (second_body) {
            // This has to be read between section and end_section: it records whether the body is
            // being built inside a disabled scope.
            second_inert = ctx.disabled_depth > 0;
            text(ctx, "second body", kFontRegular, 13, theme_marker(kText), false);
            end_section(ctx);
        }
        end_container(ctx);
        end_frame(ctx);
    }
    // The first child of the section column holding the header of label.
    const Node* first_child_of_section(std::string_view label) const {
        std::uint32_t h = id_from_label(ctx, label) ^ kSectionHeaderKey;
        // Goes from the header node up to its parent and down again to that parent's first child.
        // Without a divider this is the header itself; with one it is the divider. The result is
        // null when the last frame built no such header.
        for (const Node& n : ctx.nodes)
            if (n.id == h) return &ctx.nodes[ctx.nodes[n.parent].first_child];
        return nullptr;
    }
};

TEST(Section, a_divider_separates_sections_and_a_closing_body_folds_inert) {
    Page p;
    p.frame();
    std::uint32_t first_header = id_from_label(p.ctx, "General") ^ kSectionHeaderKey;
    EXPECT_EQ(p.first_child_of_section("General")->id, first_header) << "no divider before the first";
    const Node* divider = p.first_child_of_section("Advanced");
    ASSERT_NE(divider, nullptr);
    EXPECT_FLOAT_EQ(divider->height.value, 1);
    EXPECT_EQ(divider->background, p.ctx.theme.palette[kDivider]);
    const SectionState& st = state<SectionState>(p.ctx, id_from_label(p.ctx, "Advanced") ^ kSectionHeaderKey);
    EXPECT_FLOAT_EQ(st.progress, 1) << "the first frame shows the body at once";

    for (int i = 0; i < 5; ++i) p.frame();
    p.second_open = false;
    // Two frames after closing, only about 0.03 s have passed, so the body is still there but
    // disabled. The 120 frames further down outlast the fold, after which no repaint may stay
    // requested, or an idle window would keep drawing.
    p.frame();
    p.frame();
    EXPECT_TRUE(p.second_body) << "still folding";
    EXPECT_TRUE(p.second_inert);
    for (int i = 0; i < 120; ++i) p.frame();
    EXPECT_FALSE(p.second_body);
    EXPECT_FALSE(p.ctx.repaint_requested);
}

TEST(Section, clicking_the_header_flips_it) {
    Page p;
    p.ctx.theme.motion_scale = 0;
    p.frame();
    p.frame();
    Rect header = rect_of(p.ctx, id_from_label(p.ctx, "General") ^ kSectionHeaderKey);
    auto x = std::int32_t(header.x + 10), y = std::int32_t(header.y + header.height / 2);
    mouse_move(p.ctx, x, y, 1);
    mouse_button(p.ctx, 0, true, x, y, 1);
    // Press and release reach the header in separate frames, at one and the same point. The flag
    // passed to section is then changed in place, which is what the last check reads.
    p.frame();
    mouse_button(p.ctx, 0, false, x, y, 1);
    p.frame();
    EXPECT_FALSE(p.first_open);
}

TEST(Table, striped_rows_and_the_selected_row) {
    Ctx ctx;
    ctx.window_width = 400;
    ctx.window_height = 400;
    std::vector<TableColumn> columns{{"Name"}, {"Size", 80, 2, 2}};
    std::vector<std::uint32_t> backgrounds;
    begin_frame(ctx, kDt);
    TableOptions options;
    options.striped = true;
    table_begin(ctx, "files", columns, options);
    std::vector<std::int32_t> rows;
    for (int i = 0; i < 5; ++i) {
        table_row(ctx, i == 3);
        // Must be read while the table is open, since end_table removes its entry from ctx.tables.
        // An index is kept rather than a pointer because the cells add more nodes.
        rows.push_back(ctx.tables.back().last_row_node);
        table_text(ctx, "file");
        if (i != 4) table_text(ctx, "12");
    }
    end_table(ctx);
    EXPECT_TRUE(ctx.tables.empty());
    end_frame(ctx);
    const auto& pal = ctx.theme.palette;
    EXPECT_EQ(alpha_of(ctx.nodes[rows[0]].background), 0);
    EXPECT_GT(alpha_of(ctx.nodes[rows[1]].background), 0);
    EXPECT_EQ(alpha_of(ctx.nodes[rows[2]].background), 0);
    // Row 3 is odd and would get a stripe like row 1; the selection colour takes its place.
    EXPECT_EQ(ctx.nodes[rows[3]].background, pal[kAccentSoft]);
    // The last row was completed with an empty cell: two children.
    EXPECT_EQ(ctx.nodes[rows[4]].child_count, 2u);
}

TEST(VirtualList, lays_out_only_the_visible_items_and_keeps_the_full_height) {
    Ctx ctx;
    ctx.window_width = 300;
    ctx.window_height = 400;
    VisibleRange range;
    std::int32_t items_column = -1;
    auto frame = [&] {
        begin_frame(ctx, kDt);
        range = virtual_list(ctx, "rows", 1000, 36, 400, std::uint8_t(SizeKind::Fixed));
        // The column that takes the items is the innermost open parent only until
        // end_virtual_list, so it is noted here for the height checks.
        items_column = ctx.parent_stack.back();
        for (std::uint32_t i = range.first; i < range.last; ++i) {
            std::int32_t row = new_node(ctx, 0);
            ctx.nodes[row].height = fixed(36);
            ctx.nodes[row].width = fill(1);
        }
        end_virtual_list(ctx);
        end_frame(ctx);
    };
    frame();
    frame();
    ScrollState& scroll = state<ScrollState>(ctx, id_from_label(ctx, "rows"));
    EXPECT_FLOAT_EQ(scroll.content_height, 36000);
    // Offset and target are set together so that no scroll movement is left to run and the next
    // frame shows exactly 3600.
    scroll.offset_y = scroll.target_y = 3600;
    frame();
    // 3600 / 36 = 100 is the first item in view, and two more are laid out above it. The view ends
    // at 4000, within item 111, so with two more below the exclusive end is 114.
    EXPECT_EQ(range.first, 98u);
    EXPECT_EQ(range.last, 114u); // items 98 to 113
    EXPECT_FLOAT_EQ(ctx.nodes[items_column].height.value, 576);
    const Node& column = ctx.nodes[items_column];
    const Node& top = ctx.nodes[ctx.nodes[column.parent].first_child];
    // The spacers stand in for the items left out: 98 * 36 = 3528 above and (1000 - 114) * 36 =
    // 31896 below. With the 576 of the 16 real items they add up to 36000, so the scroll range
    // stays the same.
    EXPECT_FLOAT_EQ(top.height.value, 3528);
    EXPECT_FLOAT_EQ(ctx.nodes[column.next_sibling].height.value, 31896);
    EXPECT_FLOAT_EQ(state<ScrollState>(ctx, id_from_label(ctx, "rows")).content_height, 36000);
}

} // namespace
} // namespace quorl
