// The select and the value column in headless frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widgets/select.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

TEST(Select, query_matching_folds_only_ascii_letters) {
    struct Case {
        std::string_view item, query;
        bool matches;
    };
    const Case cases[] = {
        {"Copy", "py", true},        {"Spyglass", "PY", true},   {"Copy", "", true},
        {"", "a", false},            {"Zoë", "ZOË", false},     {"Zoë", "zoë", true},
        {"Straße", "STRASSE", false}, {"Main", "maine", false}, {"abc", "abc", true},
    };
    for (const Case& c : cases) EXPECT_EQ(query_matches(c.item, c.query), c.matches) << c.item << " / " << c.query;
}

struct Picker {
    Ctx ctx;
    std::vector<std::string_view> items{"Alpha", "Beta", "Copy", "Spyglass"};
    std::int32_t chosen = -1;
    bool changed = false;
    SelectOptions options;
    Picker() {
        ctx.window_width = 500;
        ctx.window_height = 500;
        ctx.theme.motion_scale = 0;
    }
    std::uint32_t id() const { return id_from_label(ctx, "kind"); }
    std::uint32_t popup() const { return id() ^ kSelectPopupKey; }
    void frame() {
        begin_frame(ctx, kDt);
        Style page;
        page.padding = 20;
        column(ctx, page);
        changed = select(ctx, "kind", items, chosen, options);
        end_container(ctx);
        end_frame(ctx);
    }
    void click_field() {
        Rect r = rect_of(ctx, id());
        auto x = std::int32_t(r.x + 10), y = std::int32_t(r.y + r.height / 2);
        mouse_move(ctx, x, y, 1);
        mouse_button(ctx, 0, true, x, y, 1);
        frame();
        mouse_button(ctx, 0, false, x, y, 1);
        frame();
        frame();
    }
    void press(Key k) {
        key_press(ctx, k, 0);
        frame();
    }
    const MenuNav& nav() { return state<MenuNav>(ctx, popup() ^ kPopupNavKey); }
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (const Node& n : ctx.nodes) {
            if (!(n.flags & kTextNode) || n.font != kFontRegular) continue;
            std::int32_t p = n.parent;
            while (p >= 0 && !(ctx.nodes[p].flags & kLayerRoot)) p = ctx.nodes[p].parent;
            if (p >= 0 && ctx.nodes[p].layer_id == popup())
                out.emplace_back(std::string_view(ctx.text_arena).substr(n.text_start, n.text_length));
        }
        return out;
    }
};

TEST(Select, default_width_and_placeholder) {
    Picker p;
    p.frame();
    p.frame();
    EXPECT_FLOAT_EQ(rect_of(p.ctx, p.id()).width, kSelectDefaultWidth);
    bool placeholder = false;
    for (const Node& n : p.ctx.nodes)
        if ((n.flags & kTextNode) && std::string_view(p.ctx.text_arena).substr(n.text_start, n.text_length) == "Select")
            placeholder = n.text_colour == p.ctx.theme.palette[kTextMuted];
    EXPECT_TRUE(placeholder);
}

TEST(Select, opening_highlights_the_chosen_item_and_enter_keeps_it) {
    Picker p;
    p.chosen = 2;
    p.frame();
    p.frame();
    p.click_field();
    ASSERT_TRUE(popup_open(p.ctx, p.popup()));
    EXPECT_EQ(p.nav().selected, 2);
    EXPECT_EQ(p.listed(), (std::vector<std::string>{"Alpha", "Beta", "Copy", "Spyglass"}));
    p.press(kKeyEnter);
    EXPECT_FALSE(p.changed) << "the same index again is no change";
    EXPECT_EQ(p.chosen, 2);
    EXPECT_FALSE(popup_open(p.ctx, p.popup()));

    p.click_field();
    p.press(kKeyDown);
    p.press(kKeyEnter);
    EXPECT_TRUE(p.changed);
    EXPECT_EQ(p.chosen, 3);
}

TEST(Select, keyboard_focus_and_down_opens_without_moving) {
    Picker p;
    p.chosen = 1;
    p.frame();
    request_focus(p.ctx, p.id());
    p.frame();
    p.press(kKeyTab); // makes the focus visible on the only focusable
    ASSERT_EQ(p.ctx.focused_id, p.id());
    p.press(kKeyDown);
    EXPECT_TRUE(popup_open(p.ctx, p.popup()));
    EXPECT_EQ(p.nav().selected, 1);
    const Node* field = nullptr;
    for (const Node& n : p.ctx.nodes)
        if (n.id == p.id()) field = &n;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->border_colour, mix(p.ctx.theme.palette[kTextDim], p.ctx.theme.palette[kBorderStrong], 0.4f));
}

TEST(Select, search_filters_and_down_starts_at_the_first_match) {
    Picker p;
    p.options.searchable = true;
    p.frame();
    p.frame();
    p.click_field();
    text_typed(p.ctx, "PY", 0);
    p.frame();
    p.frame();
    EXPECT_EQ(p.listed(), (std::vector<std::string>{"Copy", "Spyglass"}));
    p.press(kKeyDown);
    EXPECT_EQ(p.nav().selected, 0);
    p.press(kKeyEnter);
    EXPECT_EQ(p.chosen, 2) << "index into the caller's list, not the filtered one";

    p.click_field();
    text_typed(p.ctx, "zz", 0);
    p.frame();
    p.frame();
    EXPECT_EQ(p.listed(), (std::vector<std::string>{"No results"}));
}

struct Column {
    Ctx ctx;
    std::vector<std::string> texts;
    void frame(std::int32_t count, std::int32_t current, std::int32_t step, bool twelve, bool scroll) {
        begin_frame(ctx, kDt);
        std::int32_t out = -1;
        value_column(ctx, "#h", count, current, step, twelve, out, scroll);
        end_frame(ctx);
        texts.clear();
        for (const Node& n : ctx.nodes)
            if (n.flags & kTextNode) texts.emplace_back(std::string_view(ctx.text_arena).substr(n.text_start, n.text_length));
    }
};

TEST(ValueColumn, shows_hours_and_minutes_and_scrolls_to_the_current_value) {
    Column hours;
    hours.frame(12, 3, 1, true, false);
    ASSERT_EQ(hours.texts.size(), 12u);
    EXPECT_EQ(hours.texts.front(), "12");
    EXPECT_EQ(hours.texts[1], "1");
    EXPECT_EQ(hours.texts.back(), "11");

    Column minutes;
    minutes.frame(60, 30, 5, false, true);
    ASSERT_EQ(minutes.texts.size(), 12u);
    EXPECT_EQ(minutes.texts.front(), "00");
    EXPECT_EQ(minutes.texts[1], "05");
    EXPECT_EQ(minutes.texts.back(), "55");
    const ScrollState& scroll = state<ScrollState>(minutes.ctx, id_from_label(minutes.ctx, "#h"));
    EXPECT_FLOAT_EQ(scroll.target_y, 204);
}

TEST(Select, a_cut_value_shows_whole_in_the_tooltip_and_a_short_one_does_not) {
    const std::string long_value = "A value far too long for a select of one hundred and sixty units";
    for (bool cut : {true, false}) {
        Picker p;
        p.items = {"Short", long_value};
        p.chosen = cut ? 1 : 0;
        p.options.width = 160;
        p.options.width_kind = std::uint8_t(SizeKind::Fixed) + 1;
        p.frame();
        p.frame();
        Rect r = rect_of(p.ctx, p.id());
        mouse_move(p.ctx, std::int32_t(r.x + r.width / 2), std::int32_t(r.y + r.height / 2), 1);
        for (int i = 0; i < 60; ++i) p.frame(); // past the tooltip delay
        if (cut) {
            EXPECT_EQ(p.ctx.tooltip.shown_id, p.id());
            EXPECT_EQ(p.ctx.tooltip.text, long_value);
        } else {
            EXPECT_NE(p.ctx.tooltip.shown_id, p.id());
        }
    }
}

} // namespace
} // namespace quorl
