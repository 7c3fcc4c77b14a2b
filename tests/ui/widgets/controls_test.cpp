// Checkbox, switch, option strips, navigation items, chips, steps and
// breadcrumbs in headless frames: what they place, what a click or a key
// does to the caller's value, and how their animations start.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/controls.h"
#include "ui/widgets/painters.h"
#include "tests/ui/page_screen.h"

namespace quorl {
namespace {

using Screen = testing::PageScreen;
using testing::find_text;

const Node* find_id(const Ctx& ctx, std::uint32_t id) {
    for (const Node& n : ctx.nodes)
        if (n.id == id) return &n;
    return nullptr;
}

std::uint32_t checkbox_id(const Ctx& ctx, std::string_view label) { return id_from_label(ctx, label) ^ kCheckboxSalt; }

TEST(Toggle, first_frame_shows_the_value_without_animation) {
    Screen s;
    bool on = true;
    s.build = [&](Ctx& c) { checkbox(c, "Wrap lines", on); };
    s.frame();
    EXPECT_FLOAT_EQ(state<ToggleAnim>(s.ctx, checkbox_id(s.ctx, "Wrap lines")).position, 1.0f);
    EXPECT_TRUE(on);
}

TEST(Toggle, clicking_the_label_toggles_like_the_box) {
    Screen s;
    bool on = false;
    int toggles = 0;
    s.build = [&](Ctx& c) { toggles += checkbox(c, "Wrap lines##wrap", on); };
    s.frames(3);
    const Node* text = find_text(s.ctx, "Wrap lines");
    ASSERT_NE(text, nullptr);
    s.click(text->x + text->w - 2, text->y + text->h / 2);
    EXPECT_TRUE(on);
    EXPECT_EQ(toggles, 1);

    // The whole row is one hit rectangle: box, gap and text.
    Rect row = rect_of(s.ctx, checkbox_id(s.ctx, "Wrap lines##wrap"));
    s.click(row.x + 2, row.y + row.height / 2);
    EXPECT_FALSE(on);
    EXPECT_EQ(toggles, 2);
}

TEST(Toggle, disabled_control_is_faded_and_never_changes) {
    Screen s;
    bool on = false;
    ToggleOptions o;
    o.disabled = true;
    s.build = [&](Ctx& c) { EXPECT_FALSE(checkbox_with(c, "Locked", on, o)); };
    s.frames(2);
    std::uint32_t id = checkbox_id(s.ctx, "Locked");
    s.ctx.focused_id = id;
    s.click(rect_of(s.ctx, id));
    s.key(kKeySpace);
    EXPECT_FALSE(on);
    EXPECT_NE(s.ctx.focused_id, id);
    const Node* row = find_id(s.ctx, id);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->flags & kDisabledLook) << "drawn dimmed";
}

TEST(Toggle, pointer_check_overshoots_and_key_check_does_not) {
    auto peak_after = [](bool by_key) {
        Screen s;
        bool on = false;
        s.build = [&](Ctx& c) { checkbox(c, "Box", on); };
        s.frames(3);
        std::uint32_t id = checkbox_id(s.ctx, "Box");
        if (by_key) {
            s.ctx.focused_id = id;
            s.ctx.focus_visible = true;
            s.key(kKeySpace);
        } else {
            s.click(rect_of(s.ctx, id));
        }
        EXPECT_TRUE(on);
        float peak = 0;
        for (int i = 0; i < 60; ++i) {
            s.frame();
            peak = std::max(peak, state<ToggleAnim>(s.ctx, id).position);
        }
        EXPECT_FLOAT_EQ(state<ToggleAnim>(s.ctx, id).position, 1.0f);
        return peak;
    };
    EXPECT_GT(peak_after(false), 1.01f);
    EXPECT_LE(peak_after(true), 1.0f);
}

TEST(Toggle, same_label_gives_independent_checkbox_and_switch) {
    Screen s;
    bool a = false, b = false;
    s.build = [&](Ctx& c) {
        checkbox(c, "Sync", a);
        toggle_switch(c, "Sync", b);
    };
    s.frames(2);
    Rect sw = rect_of(s.ctx, id_from_label(s.ctx, "Sync") ^ kSwitchSalt);
    ASSERT_GT(sw.width, 36.0f);
    s.click(sw.x + 5, sw.y + sw.height / 2);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
}

TEST(Toggle, description_needs_a_shown_label) {
    Screen s;
    bool v = false;
    ToggleOptions o;
    o.description = "Shown below";
    s.build = [&](Ctx& c) {
        checkbox_with(c, "##hidden", v, o);
        checkbox_with(c, "Visible", v, o);
    };
    s.frame();
    int descriptions = 0;
    for (const Node& n : s.ctx.nodes)
        if ((n.flags & kTextNode) && std::string_view(s.ctx.text_arena).substr(n.text_start, n.text_length) == "Shown below")
            ++descriptions;
    EXPECT_EQ(descriptions, 1);
}

// ---- option strip ----

const std::vector<std::string_view> kFive = {"One", "Two", "Three", "Four", "Five"};

TEST(OptionStrip, empty_list_draws_nothing_and_keeps_the_selection) {
    Screen s;
    std::int32_t sel = 3;
    bool changed = true;
    s.build = [&](Ctx& c) { changed = option_strip(c, "empty", {}, sel); };
    s.frame();
    EXPECT_FALSE(changed);
    EXPECT_EQ(sel, 3);
    EXPECT_EQ(find_id(s.ctx, id_from_label(s.ctx, "empty")), nullptr);
}

TEST(OptionStrip, out_of_range_selection_is_clamped) {
    struct Case {
        std::int32_t in, out;
        bool changed;
    };
    for (Case k : {Case{40, 4, true}, Case{-3, 0, true}, Case{2, 2, false}}) {
        Screen s;
        std::int32_t sel = k.in;
        bool changed = false;
        s.build = [&](Ctx& c) { changed = option_strip(c, "strip", kFive, sel); };
        s.frame();
        EXPECT_EQ(sel, k.out) << k.in;
        EXPECT_EQ(changed, k.changed) << k.in;
    }
}

// The strip's floating indicator node, if any.
const Node* indicator(const Ctx& ctx, std::uint32_t strip) {
    for (const Node& n : ctx.nodes)
        if (n.id == strip)
            return n.first_absolute >= 0 ? &ctx.nodes[std::size_t(n.first_absolute)] : nullptr;
    return nullptr;
}

TEST(OptionStrip, indicator_appears_in_place_from_the_second_frame) {
    Screen s;
    std::int32_t sel = 2;
    s.build = [&](Ctx& c) { option_strip(c, "strip", kFive, sel); };
    std::uint32_t strip = id_from_label(s.ctx, "strip");
    s.frame();
    EXPECT_EQ(indicator(s.ctx, strip), nullptr);
    s.frame();
    const Node* ind = indicator(s.ctx, strip);
    ASSERT_NE(ind, nullptr);
    Rect item = rect_of(s.ctx, strip_item_id(strip, 2));
    EXPECT_FLOAT_EQ(ind->x, item.x);
    EXPECT_FLOAT_EQ(ind->w, item.width);
}

TEST(OptionStrip, moving_right_the_right_edge_leads) {
    Screen s;
    std::int32_t sel = 0;
    s.build = [&](Ctx& c) { option_strip(c, "strip", kFive, sel); };
    s.frames(4);
    std::uint32_t strip = id_from_label(s.ctx, "strip");
    Rect target = rect_of(s.ctx, strip_item_id(strip, 3));
    Rect start = rect_of(s.ctx, strip_item_id(strip, 0));
    sel = 3;
    s.frames(6);
    const OptionStripState& st = state<OptionStripState>(s.ctx, strip);
    Rect bar = rect_of(s.ctx, strip);
    float right_done = (st.right - (start.x + start.width - bar.x)) / (target.x + target.width - start.x - start.width);
    float left_done = (st.left - (start.x - bar.x)) / (target.x - start.x);
    EXPECT_GT(right_done, left_done);
    s.frames(90);
    EXPECT_NEAR(st.left, target.x - bar.x, 0.01f);
    EXPECT_NEAR(st.right - st.left, target.width, 0.01f);
}

TEST(OptionStrip, arrow_keys_need_visible_focus_and_stop_at_the_ends) {
    Screen s;
    std::int32_t sel = 0;
    s.build = [&](Ctx& c) { option_strip(c, "strip", kFive, sel); };
    s.frames(2);
    std::uint32_t strip = id_from_label(s.ctx, "strip");
    s.key(kKeyRight);
    EXPECT_EQ(sel, 0); // nothing focused

    s.ctx.focused_id = strip_item_id(strip, 0);
    s.ctx.focus_visible = true;
    s.key(kKeyLeft);
    EXPECT_EQ(sel, 0);
    s.key(kKeyRight);
    s.key(kKeyRight);
    EXPECT_EQ(sel, 2);
    EXPECT_EQ(s.ctx.focused_id, strip_item_id(strip, 2));
    for (int i = 0; i < 5; ++i) s.key(kKeyRight);
    EXPECT_EQ(sel, 4);
}

TEST(OptionStrip, click_selects_and_icon_only_items_are_square) {
    Screen s;
    std::int32_t sel = 0;
    std::vector<std::string_view> items = {"##grid", "List", "Cards"};
    std::vector<std::string_view> icons = {"\xEE\x80\x80", "", ""};
    std::vector<std::string_view> badges = {"", "3", ""};
    OptionStripArgs args;
    args.icons = icons;
    args.badges = badges;
    args.style = StripStyle::Pills;
    bool changed = false;
    s.build = [&](Ctx& c) { changed |= option_strip(c, "views", items, sel, args); };
    s.frames(2);
    std::uint32_t strip = id_from_label(s.ctx, "views");
    Rect square = rect_of(s.ctx, strip_item_id(strip, 0));
    EXPECT_FLOAT_EQ(square.width, square.height);

    const Node* badge = find_text(s.ctx, "3");
    ASSERT_NE(badge, nullptr);
    const Node& pill = s.ctx.nodes[std::size_t(badge->parent)];
    EXPECT_GE(pill.w, pill.h);

    s.click(rect_of(s.ctx, strip_item_id(strip, 2)));
    EXPECT_TRUE(changed);
    EXPECT_EQ(sel, 2);
}

TEST(TabStrip, selecting_a_hidden_tab_scrolls_it_into_view_once) {
    Screen s;
    s.ctx.window_width = 220;
    std::vector<std::string_view> tabs = {"Overview", "Services", "Databases", "Dependencies", "Licences"};
    std::int32_t sel = 0;
    s.build = [&](Ctx& c) { tab_strip(c, "tabs", tabs, sel); };
    s.frames(3);
    std::uint32_t g = id_from_label(s.ctx, "tabs");
    ScrollState& scroll = state<ScrollState>(s.ctx, g ^ 0x7AB5u);
    ASSERT_GT(scroll.content_width, scroll.viewport_width);
    Rect view = rect_of(s.ctx, g ^ 0x7AB5u);
    Rect tab = rect_of(s.ctx, strip_item_id(g, 3));
    ASSERT_GT(tab.x + tab.width, view.x + view.width);

    sel = 3;
    s.frame();
    float expected = tab.x + tab.width - (view.x + view.width) + 24;
    EXPECT_NEAR(scroll.target_x, std::min(expected, scroll.content_width - scroll.viewport_width), 0.01f);
    float target = scroll.target_x;
    s.frames(60);
    EXPECT_FLOAT_EQ(scroll.target_x, target);
    tab = rect_of(s.ctx, strip_item_id(g, 3));
    EXPECT_LE(tab.x + tab.width, view.x + view.width + 0.5f);
}

// ---- navigation list ----

TEST(NavList, highlight_sits_under_the_selection_then_slides) {
    Screen s;
    int selected = 0;
    std::vector<std::string> names = {"Home", "Tasks", "Services"};
    int clicked = -1;
    s.build = [&](Ctx& c) {
        for (int i = 0; i < 3; ++i) {
            NavItemOptions o;
            o.selected = i == selected;
            o.list = "side";
            if (nav_item(c, names[std::size_t(i)], o)) clicked = i;
        }
    };
    std::uint32_t list = id_from_label(s.ctx, "side");
    s.frame();
    EXPECT_FALSE(state<NavListState>(s.ctx, list).initialised);
    s.frame();
    const NavListState& st = state<NavListState>(s.ctx, list);
    EXPECT_TRUE(st.initialised);
    EXPECT_FLOAT_EQ(st.y, 0);

    Rect third = rect_of(s.ctx, id_from_label(s.ctx, "Services") ^ kNavItemSalt);
    Rect first = rect_of(s.ctx, id_from_label(s.ctx, "Home") ^ kNavItemSalt);
    s.click(third);
    EXPECT_EQ(clicked, 2);
    selected = 2;
    s.frames(3);
    const NavListState& moving = state<NavListState>(s.ctx, list);
    EXPECT_GT(moving.y, 0);
    EXPECT_LT(moving.y, third.y - first.y);
    s.frames(90);
    EXPECT_NEAR(state<NavListState>(s.ctx, list).y, third.y - first.y, 0.01f);
}

TEST(NavList, holding_an_item_shrinks_it) {
    Screen s;
    s.build = [&](Ctx& c) { nav_item(c, "Home"); };
    s.frames(3);
    std::uint32_t id = id_from_label(s.ctx, "Home") ^ kNavItemSalt;
    Rect r = rect_of(s.ctx, id);
    auto cx = std::int32_t(r.x + r.width / 2), cy = std::int32_t(r.y + r.height / 2);
    mouse_move(s.ctx, cx, cy, 1);
    s.frame();
    mouse_button(s.ctx, 0, true, cx, cy, 1);
    s.frames(40);
    EXPECT_NEAR(state<NavItemAnim>(s.ctx, id).scale, 0.98f, 0.001f);
}

// ---- chip, steps, breadcrumb ----

TEST(Chip, toggles_its_value_or_acts_as_a_button) {
    Screen s;
    bool on = false;
    int plain_clicks = 0;
    ChipOptions with_icon;
    with_icon.icon = "\xEE\x80\x81";
    s.build = [&](Ctx& c) {
        chip(c, "Open", &on, with_icon);
        plain_clicks += chip(c, "Refresh", nullptr);
    };
    s.frames(2);
    s.click(rect_of(s.ctx, id_from_label(s.ctx, "Open") ^ kChipSalt));
    EXPECT_TRUE(on);
    EXPECT_NE(find_text(s.ctx, "\xEE\x81\xAC"), nullptr); // the check glyph replaced the icon
    EXPECT_EQ(find_text(s.ctx, "\xEE\x80\x81"), nullptr);
    s.click(rect_of(s.ctx, id_from_label(s.ctx, "Refresh") ^ kChipSalt));
    EXPECT_EQ(plain_clicks, 1);
    EXPECT_FLOAT_EQ(state<ChipAnim>(s.ctx, id_from_label(s.ctx, "Refresh") ^ kChipSalt).on, 0);
}

TEST(Chip, disabled_chip_ignores_clicks) {
    Screen s;
    bool on = false;
    ChipOptions o;
    o.disabled = true;
    s.build = [&](Ctx& c) { chip(c, "Off", &on, o); };
    s.frames(2);
    std::uint32_t id = id_from_label(s.ctx, "Off") ^ kChipSalt;
    s.click(rect_of(s.ctx, id));
    EXPECT_FALSE(on);
    EXPECT_TRUE(find_id(s.ctx, id)->flags & kDisabledLook) << "drawn dimmed";
}

TEST(Steps, marks_done_current_and_upcoming_steps) {
    Screen s;
    std::vector<std::string_view> labels = {"Folder", "Template", "Finish"};
    s.build = [&](Ctx& c) { steps(c, labels, 1); };
    s.frame();
    EXPECT_EQ(find_text(s.ctx, "1"), nullptr); // done: a check mark, no number
    const Node* two = find_text(s.ctx, "2");
    const Node* three = find_text(s.ctx, "3");
    ASSERT_NE(two, nullptr);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(two->text_colour, s.ctx.theme.palette[kText]);
    EXPECT_EQ(three->text_colour, s.ctx.theme.palette[kTextMuted]);
    std::vector<Colour> connectors;
    for (const Node& n : s.ctx.nodes)
        if (n.height.kind == SizeKind::Fixed && n.height.value == 1 && n.min_w == 16) connectors.push_back(n.background);
    ASSERT_EQ(connectors.size(), 2u);
    EXPECT_EQ(connectors[0], s.ctx.theme.palette[kSolid]);
    EXPECT_EQ(connectors[1], s.ctx.theme.palette[kBorder]);
}

TEST(Breadcrumb, only_segments_before_the_last_are_clickable) {
    Screen s;
    std::vector<std::string_view> path = {"work", "tessaloo", "ui"};
    std::vector<std::string_view> one = {"home"};
    std::int32_t result = -1, single = -1, none = 0;
    std::vector<std::int32_t> seen;
    s.build = [&](Ctx& c) {
        result = breadcrumb(c, path);
        if (result >= 0) seen.push_back(result);
        single = breadcrumb(c, one);
        none = breadcrumb(c, {});
    };
    s.frames(2);
    EXPECT_EQ(single, -1);
    EXPECT_EQ(none, -1);
    const Node* first = find_text(s.ctx, "work");
    const Node* last = find_text(s.ctx, "ui");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->flags & kClick, 0u);
    s.click(first->x + first->w / 2, first->y + first->h / 2);
    EXPECT_EQ(seen, std::vector<std::int32_t>{0});
    s.click(last->x + last->w / 2, last->y + last->h / 2);
    EXPECT_EQ(seen, std::vector<std::int32_t>{0});
}

// ---- painters ----

TEST(Painters, date_range_text) {
    struct Case {
        DateRange range;
        std::string text;
    };
    for (const Case& k : {Case{{2025, 1, 5, 2025, 2, 3}, "Jan 5 \u2013 Feb 3, 2025"},
                          Case{{2024, 12, 30, 2025, 1, 2}, "Dec 30, 2024 \u2013 Jan 2, 2025"},
                          Case{{2025, 5, 7, 0, 1, 1}, "May 7, 2025"}, Case{{0, 5, 7, 2025, 1, 1}, ""}})
        EXPECT_EQ(date_range_label(k.range), k.text);
}

TEST(Painters, scrollbar_thumb_keeps_its_minimum_and_its_margin) {
    ScrollbarPaint bar;
    bar.scrollable = true;
    bar.visible_fraction = 0.01f;
    bar.position = 1;
    Rect thumb = scrollbar_thumb({0, 0, 10, 200}, bar);
    EXPECT_FLOAT_EQ(thumb.height, 24);
    EXPECT_FLOAT_EQ(thumb.y + thumb.height, 198);
    EXPECT_FLOAT_EQ(thumb.width, 6);
    bar.scrollable = false;
    EXPECT_EQ(scrollbar_thumb({0, 0, 10, 200}, bar), Rect{});
}

TEST(Painters, focus_ring_is_three_units_outside_with_grown_radius) {
    Screen s;
    s.build = [&](Ctx& c) {
        std::int32_t n = new_node(c, 0);
        c.nodes[std::size_t(n)].width = fixed(40);
        c.nodes[std::size_t(n)].height = fixed(20);
        set_paint(c, n, [](Ctx& cc, std::int32_t i) { paint_focus_ring(cc, node_rect(cc, i), Radii::all(8)); });
    };
    s.frame();
    ASSERT_EQ(s.ctx.draw.vertices.size(), 4u);
    const DrawVertex& v = s.ctx.draw.vertices[0];
    EXPECT_FLOAT_EQ(v.radii[0], 11);
    EXPECT_FLOAT_EQ(v.half[0], 23);
    EXPECT_FLOAT_EQ(v.half[1], 13);
    EXPECT_FLOAT_EQ(v.params[0], 2);
}

TEST(Breadcrumb, a_focused_segment_rings_a_box_clear_of_its_text) {
    Screen s;
    const std::array<std::string_view, 3> crumbs = {"Home", "Projects", "tessaloo"};
    s.build = [&](Ctx& c) { breadcrumb(c, crumbs); };
    s.frames(2);
    s.key(kKeyTab);
    s.frames(2);
    const std::uint32_t id = id_from_label(s.ctx, "Home");
    ASSERT_EQ(s.ctx.focused_id, id);
    const Node* ringed = find_id(s.ctx, id);
    const Node* text = find_text(s.ctx, "Home");
    ASSERT_TRUE(ringed && text);
    EXPECT_GE(ringed->paint_callback, 0) << "the focused segment draws a ring";
    EXPECT_FALSE(ringed->flags & kTextNode) << "the ring goes round the segment's box, not its glyphs";
    // The ring lies 1 to 3 units outside the ringed box: the box keeps the
    // glyphs at least 2 units in from it on every side.
    EXPECT_GE(text->x - ringed->x, 2.0f);
    EXPECT_GE(ringed->x + ringed->w - (text->x + text->w), 2.0f);
    EXPECT_GE(text->y - ringed->y, 2.0f);
    EXPECT_GE(ringed->y + ringed->h - (text->y + text->h), 2.0f);
}

} // namespace
} // namespace quorl
