// Sheets in headless frames: stacking, Escape and backdrop dismissal, keep
// open, sizes and the fade-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widgets/sheet.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

struct Dialogs {
    Ctx ctx;
    bool first = false, second = false;
    bool first_shown = false, second_shown = false;
    bool menu_in_first = false;
    bool inert_while_closing = false;
    SheetOptions options;
    std::string first_title = "Rename##file-3";
    Dialogs() {
        ctx.window_width = 800;
        ctx.window_height = 600;
        ctx.theme.motion_scale = 0;
    }
    void frame() {
        begin_frame(ctx, kDt);
        first_shown = sheet(ctx, first_title, first, options);
        if (first_shown) {
            inert_while_closing = ctx.disabled_depth > 0;
            if (menu_in_first && popup(ctx, "menu", {})) {
                text(ctx, "menu body", kFontRegular, 13, theme_marker(kText), false);
                end_popup(ctx);
            }
            end_sheet(ctx);
        }
        second_shown = sheet(ctx, "Delete", second, {});
        if (second_shown) end_sheet(ctx);
        end_frame(ctx);
    }
    void press(Key k) {
        key_press(ctx, k, 0);
        frame();
    }
    const Node* panel(std::string_view title) const {
        std::uint32_t id = (id_from_label(ctx, title) ^ kSheetKey) ^ kSheetPanelKey;
        for (const Node& n : ctx.nodes)
            if (n.id == id) return &n;
        return nullptr;
    }
    void press_release(float px, float py, float rx, float ry) {
        mouse_move(ctx, std::int32_t(px), std::int32_t(py), 1);
        mouse_button(ctx, 0, true, std::int32_t(px), std::int32_t(py), 1);
        frame();
        mouse_move(ctx, std::int32_t(rx), std::int32_t(ry), 1);
        mouse_button(ctx, 0, false, std::int32_t(rx), std::int32_t(ry), 1);
        frame();
        frame();
    }
};

TEST(Sheet, shows_the_title_before_its_id_suffix_and_caps_its_width) {
    EXPECT_NE(id_from_label(Ctx{}, "Rename##file-3"), id_from_label(Ctx{}, "Rename##file-4"));
    Dialogs d;
    d.first = true;
    d.options.width = 2000;
    d.frame();
    EXPECT_TRUE(d.first_shown) << "fully shown in its first frame without motion";
    const Node* p = d.panel(d.first_title);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->w, 800 - 32);
    EXPECT_FLOAT_EQ(p->opacity, 1);
    bool titled = false;
    for (const Node& n : d.ctx.nodes)
        titled |= (n.flags & kTextNode) && std::string_view(d.ctx.text_arena).substr(n.text_start, n.text_length) == "Rename";
    EXPECT_TRUE(titled);
    d.first = false;
    d.frame();
    EXPECT_FALSE(d.first_shown) << "gone in its first closed frame without motion";
}

TEST(Sheet, escape_closes_only_the_topmost_and_waits_for_menus) {
    Dialogs d;
    d.first = true;
    d.frame();
    d.second = true;
    d.frame();
    d.frame();
    d.press(kKeyEscape);
    EXPECT_TRUE(d.first);
    EXPECT_FALSE(d.second);
    d.frame();
    d.press(kKeyEscape);
    EXPECT_FALSE(d.first);

    Dialogs m;
    m.first = true;
    m.menu_in_first = true;
    m.frame();
    // The popup's label is scoped by the sheet's id; open it as from inside.
    std::uint32_t sheet_id = id_from_label(m.ctx, m.first_title) ^ kSheetKey;
    push_id(m.ctx, sheet_id);
    open_popup(m.ctx, "menu");
    bool open_inside = is_popup_open(m.ctx, "menu");
    pop_id(m.ctx);
    ASSERT_TRUE(open_inside);
    m.frame();
    m.press(kKeyEscape);
    EXPECT_TRUE(m.first) << "Escape went to the menu";
    m.frame();
    m.press(kKeyEscape);
    EXPECT_FALSE(m.first);
}

TEST(Sheet, backdrop_click_closes_but_a_drag_onto_the_panel_does_not) {
    Dialogs d;
    d.first = true;
    d.frame();
    d.frame();
    const Node* p = d.panel(d.first_title);
    ASSERT_NE(p, nullptr);
    d.press_release(20, 20, p->x + 20, p->y + 20);
    EXPECT_TRUE(d.first);
    d.press_release(20, 20, 20, 20);
    EXPECT_FALSE(d.first);
}

TEST(Sheet, keep_open_ignores_escape_and_backdrop_but_not_the_close_button) {
    Dialogs d;
    d.first = true;
    d.options.keep_open = true;
    d.frame();
    d.frame();
    d.press(kKeyEscape);
    d.press_release(20, 20, 20, 20);
    EXPECT_TRUE(d.first);
    // The close button: the fixed-size ghost button at the panel's top right.
    const Node* close = nullptr;
    for (const Node& n : d.ctx.nodes)
        if ((n.flags & kClick) && n.translate_x == 6 && n.translate_y == -4) close = &n;
    ASSERT_NE(close, nullptr);
    float x = close->x + 6 + close->w / 2, y = close->y - 4 + close->h / 2;
    d.press_release(x, y, x, y);
    EXPECT_FALSE(d.first);
}

TEST(Sheet, content_is_inert_while_it_fades_out) {
    Dialogs d;
    d.ctx.theme.motion_scale = 1;
    d.first = true;
    for (int i = 0; i < 40; ++i) d.frame();
    EXPECT_FALSE(d.inert_while_closing);
    d.first = false;
    d.frame();
    d.frame();
    d.frame();
    ASSERT_TRUE(d.first_shown) << "still fading";
    EXPECT_TRUE(d.inert_while_closing);
    EXPECT_TRUE(d.ctx.repaint_requested);
}

} // namespace
} // namespace quorl
