// Popups, menus, tooltips and the drag label in headless frames: opening,
// choosing, closing by Escape and by a press outside, keyboard navigation,
// tooltip timing and the library's own layers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ui/quorl.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

struct Screen {
    Ctx ctx;
    std::vector<std::string> chosen;
    std::map<std::string, std::uint32_t> ids; // widget ids seen in the last frame
    std::vector<std::string> items{"Open", "Save", "Quit"};
    bool nested = false;
    bool disable_save = false;
    std::optional<std::string> save_icon;
    bool file_visible = false, more_visible = false;
    MenuNav nav;
    std::string other_tip = "Other things";

    Screen() {
        ctx.window_width = 600;
        ctx.window_height = 500;
        ctx.theme.motion_scale = 0;
    }

    void build() {
        Style bar;
        bar.gap = 8;
        bar.padding = 10;
        row(ctx, bar);
        PopupShown file = menu_button(ctx, "File", {});
        ids["File"] = ctx.last_interactive_id;
        file_visible = file.visible;
        more_visible = false;
        if (file.visible) {
            nav = *file.nav;
            for (const std::string& name : items) {
                MenuItemOptions o;
                o.disabled = disable_save && name == "Save";
                if (name == "Save" && save_icon) o.icon = *save_icon;
                if (menu_item(ctx, name, o)) chosen.push_back(name);
                ids[name] = ctx.last_interactive_id;
            }
            if (nested) {
                PopupShown more = menu_button(ctx, "More", {});
                ids["More"] = ctx.last_interactive_id;
                more_visible = more.visible;
                if (more.visible) {
                    if (menu_item(ctx, "Deep", {})) chosen.push_back("Deep");
                    ids["Deep"] = ctx.last_interactive_id;
                    end_popup(ctx);
                }
            }
            end_popup(ctx);
        }
        button(ctx, std::string_view("Other"), std::nullopt, {});
        ids["Other"] = ctx.last_interactive_id;
        tooltip(ctx, other_tip);
        button(ctx, std::string_view("Another"), std::nullopt, {});
        ids["Another"] = ctx.last_interactive_id;
        tooltip(ctx, "Another thing");
        end_container(ctx);
    }

    void frame(float dt = kDt) {
        begin_frame(ctx, dt);
        build();
        end_frame(ctx);
    }
    void move_to(float x, float y) { mouse_move(ctx, std::int32_t(x), std::int32_t(y), 1); }
    void hover(const std::string& name) {
        Rect r = rect_of(ctx, ids.at(name));
        move_to(r.x + r.width / 2, r.y + r.height / 2);
        frame();
    }
    void click_at(float x, float y) {
        move_to(x, y);
        mouse_button(ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
        frame();
        mouse_button(ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
        frame();
    }
    void click(const std::string& name) {
        Rect r = rect_of(ctx, ids.at(name));
        click_at(r.x + r.width / 2, r.y + r.height / 2);
    }
    void press(Key key) {
        key_press(ctx, key, 0);
        frame();
    }
    const MenuNav& file_nav() { return state<MenuNav>(ctx, file_popup() ^ kPopupNavKey); }
    std::uint32_t file_popup() const { return ids.at("File") ^ kMenuButtonPopupKey; }
    std::uint32_t more_popup() const { return ids.at("More") ^ kMenuButtonPopupKey; }
};

const Node* layer_root(const Ctx& ctx, std::uint32_t layer) {
    for (const Node& n : ctx.nodes)
        if ((n.flags & kLayerRoot) && n.layer_id == layer) return &n;
    return nullptr;
}

// Texts of the nodes inside a layer, in declaration order.
std::vector<std::string> layer_texts(const Ctx& ctx, std::uint32_t layer) {
    std::vector<std::string> out;
    for (const Node& n : ctx.nodes) {
        if (!(n.flags & kTextNode)) continue;
        std::int32_t p = n.parent;
        while (p >= 0 && !(ctx.nodes[p].flags & kLayerRoot)) p = ctx.nodes[p].parent;
        if (p >= 0 && ctx.nodes[p].layer_id == layer)
            out.emplace_back(std::string_view(ctx.text_arena).substr(n.text_start, n.text_length));
    }
    return out;
}

TEST(Menu, opens_below_its_button_and_closes_when_an_item_is_chosen) {
    Screen s;
    s.frame();
    s.frame();
    s.click("File");
    ASSERT_TRUE(s.file_visible);
    s.frame(); // the anchor's rectangle is known now
    Rect anchor = rect_of(s.ctx, s.ids["File"]);
    const Node* panel = layer_root(s.ctx, s.file_popup());
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->x, anchor.x);
    EXPECT_FLOAT_EQ(panel->y, std::round(anchor.y + anchor.height + kPopupGap));
    EXPECT_GE(panel->w, kMenuMinWidth);
    EXPECT_GE(panel->w, anchor.width);
    Rect open_item = rect_of(s.ctx, s.ids["Open"]);
    EXPECT_FLOAT_EQ(open_item.height, 32);
    EXPECT_EQ(layer_texts(s.ctx, s.file_popup()), (std::vector<std::string>{"Open", "Save", "Quit"}));

    s.click("Save");
    EXPECT_EQ(s.chosen, std::vector<std::string>{"Save"});
    s.frame(); // chosen during the frame: gone from the next one
    EXPECT_FALSE(s.file_visible);
    EXPECT_EQ(layer_root(s.ctx, s.file_popup()), nullptr);
}

TEST(Menu, the_anchor_button_toggles_it_closed_and_a_press_outside_closes_it) {
    Screen s;
    s.frame();
    s.frame();
    s.click("File");
    ASSERT_TRUE(s.file_visible);
    s.frame();
    s.click("File");
    EXPECT_FALSE(s.file_visible) << "the press on the anchor must not close and reopen it";

    s.click("File");
    ASSERT_TRUE(s.file_visible);
    s.click_at(500, 450);
    EXPECT_FALSE(s.file_visible);
    EXPECT_TRUE(s.chosen.empty());
}

TEST(Menu, escape_and_presses_respect_nested_popups) {
    Screen s;
    s.nested = true;
    s.frame();
    s.frame();
    s.click("File");
    s.frame();
    s.click("More");
    ASSERT_TRUE(s.more_visible);
    s.frame();

    // A press inside the child popup (on its padding) leaves both open.
    const Node* child = layer_root(s.ctx, s.more_popup());
    ASSERT_NE(child, nullptr);
    s.click_at(child->x + 2, child->y + 2);
    EXPECT_TRUE(s.file_visible);
    EXPECT_TRUE(s.more_visible);

    s.press(kKeyEscape);
    EXPECT_TRUE(s.file_visible);
    EXPECT_FALSE(s.more_visible);
    s.press(kKeyEscape);
    EXPECT_FALSE(s.file_visible);

    // Choosing in the child closes the whole chain.
    s.click("File");
    s.frame();
    s.click("More");
    s.frame();
    s.click("Deep");
    EXPECT_EQ(s.chosen, std::vector<std::string>{"Deep"});
    s.frame();
    EXPECT_FALSE(s.file_visible);
    EXPECT_FALSE(popup_open(s.ctx, s.more_popup()));
}

TEST(Menu, arrow_keys_move_the_highlight_and_enter_chooses) {
    struct Case {
        std::vector<Key> keys;
        std::int32_t selected;
    };
    const Case cases[] = {
        {{kKeyDown}, 0},
        {{kKeyUp}, 2},
        {{kKeyDown, kKeyDown, kKeyDown, kKeyDown}, 0}, // wraps from the last item
        {{kKeyUp, kKeyUp}, 1},
    };
    for (const Case& c : cases) {
        Screen s;
        s.frame();
        s.frame();
        s.click("File");
        s.move_to(550, 480); // away from the items
        s.frame();
        for (Key k : c.keys) s.press(k);
        EXPECT_EQ(s.nav.selected, c.selected);
        s.press(kKeyEnter);
        ASSERT_EQ(s.chosen.size(), 1u);
        EXPECT_EQ(s.chosen[0], s.items[std::size_t(c.selected)]);
        s.frame();
        EXPECT_FALSE(s.file_visible);
    }
}

TEST(Menu, disabled_items_count_but_cannot_be_chosen) {
    Screen s;
    s.disable_save = true;
    s.frame();
    s.frame();
    s.click("File");
    s.move_to(550, 480);
    s.frame();
    s.press(kKeyDown);
    s.press(kKeyDown);
    EXPECT_EQ(s.nav.selected, 1);
    const Node* panel = layer_root(s.ctx, s.file_popup());
    ASSERT_NE(panel, nullptr);
    for (const Node& n : s.ctx.nodes) {
        if (n.id == s.ids["Save"]) {
            EXPECT_TRUE(n.flags & kDisabledLook) << "drawn dimmed";
        }
    }
    s.press(kKeyEnter);
    EXPECT_TRUE(s.chosen.empty());
    s.click("Save");
    EXPECT_TRUE(s.chosen.empty());
    EXPECT_TRUE(s.file_visible);
}

TEST(Menu, a_resting_pointer_does_not_take_the_highlight_from_the_keys) {
    Screen s;
    s.frame();
    s.frame();
    s.click("File");
    s.hover("Open");
    EXPECT_EQ(s.file_nav().selected, 0);
    s.press(kKeyDown);
    s.press(kKeyDown);
    s.frame();
    EXPECT_EQ(s.file_nav().selected, 2);
    Rect open_item = rect_of(s.ctx, s.ids["Open"]);
    s.move_to(open_item.x + 5, open_item.y + 5);
    s.frame();
    EXPECT_EQ(s.file_nav().selected, 0);
}

TEST(Popup, records_are_bounded_and_tall_menus_are_capped) {
    Screen s;
    s.frame();
    for (std::uint32_t i = 1; i <= 40; ++i) set_popup_open(s.ctx, 0x1000 + i, true);
    EXPECT_EQ(s.ctx.popups.size(), std::size_t(kMaxPopups));
    EXPECT_FALSE(popup_open(s.ctx, 0x1000 + 40));

    Screen tall;
    for (int i = 0; i < 30; ++i) tall.items.push_back("Item " + std::to_string(i));
    tall.frame();
    tall.frame();
    tall.click("File");
    const Node* panel = layer_root(tall.ctx, tall.file_popup());
    ASSERT_NE(panel, nullptr);
    EXPECT_LE(panel->h, kPopupMaxHeight);
}

TEST(Popup, label_keyed_popup_opens_by_switch_and_fades_with_motion) {
    Screen s;
    s.ctx.theme.motion_scale = 1;
    auto show = [&] {
        begin_frame(s.ctx, kDt);
        bool visible = popup(s.ctx, "Details", {});
        if (visible) {
            text(s.ctx, "Inside", kFontRegular, 13, theme_marker(kText), false);
            end_popup(s.ctx);
        }
        end_frame(s.ctx);
        return visible;
    };
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(show());
    open_popup(s.ctx, "Details");
    ASSERT_TRUE(show());
    std::uint32_t id = id_from_label(s.ctx, "Details");
    const Node* panel = layer_root(s.ctx, id);
    ASSERT_NE(panel, nullptr);
    EXPECT_LT(panel->opacity, 1.0f);
    EXPECT_TRUE(s.ctx.repaint_requested);
    for (int i = 0; i < 60; ++i) show();
    EXPECT_FLOAT_EQ(layer_root(s.ctx, id)->opacity, 1.0f);
    EXPECT_FALSE(s.ctx.repaint_requested);

    close_popup(s.ctx, "Details");
    EXPECT_TRUE(show()) << "a closing popup fades out";
    int frames = 1;
    while (show() && frames < 100) ++frames;
    EXPECT_LT(frames, 100);
}

TEST(Tooltip, appears_after_the_delay_and_follows_at_once_to_a_neighbour) {
    Screen s;
    s.frame();
    s.frame();
    s.hover("Other");
    for (int i = 0; i < 20; ++i) s.frame(0.02f); // 0.4 s
    EXPECT_EQ(layer_root(s.ctx, kTooltipLayer), nullptr);
    EXPECT_GT(s.ctx.repaint_delay, 0.0f);
    for (int i = 0; i < 10; ++i) s.frame(0.02f);
    ASSERT_NE(layer_root(s.ctx, kTooltipLayer), nullptr);
    EXPECT_EQ(layer_texts(s.ctx, kTooltipLayer), std::vector<std::string>{"Other things"});
    EXPECT_EQ(layer_root(s.ctx, kTooltipLayer)->layer_order, kTooltipOrder);

    s.hover("Another");
    s.frame();
    EXPECT_EQ(layer_texts(s.ctx, kTooltipLayer), std::vector<std::string>{"Another thing"});

    // Away from every widget the bubble goes.
    s.move_to(550, 480);
    s.frame();
    s.frame();
    EXPECT_EQ(layer_root(s.ctx, kTooltipLayer), nullptr);
}

TEST(Tooltip, long_texts_are_cut_and_shortcuts_become_key_caps) {
    struct Case {
        std::string text;
        std::vector<std::string> shown;
    };
    std::string accents;
    for (int i = 0; i < 150; ++i) accents += "\xC3\xA9"; // 300 bytes
    const Case cases[] = {
        {accents, {accents.substr(0, 254)}},
        {"Save  \xC2\xB7  Ctrl S", {"Save", "Ctrl", "S"}},
        {"Save  \xC2\xB7  ", {"Save"}},
        {"Save \xC2\xB7 Ctrl", {"Save \xC2\xB7 Ctrl"}},
    };
    for (const Case& c : cases) {
        Screen s;
        s.other_tip = c.text;
        s.frame();
        s.frame();
        s.hover("Other");
        for (int i = 0; i < 40; ++i) s.frame(0.02f);
        EXPECT_EQ(layer_texts(s.ctx, kTooltipLayer), c.shown);
    }
}

TEST(Tooltip, bubble_is_the_inverse_of_the_theme) {
    for (bool dark : {false, true}) {
        Screen s;
        s.ctx.dark = dark;
        s.frame();
        s.frame();
        s.hover("Other");
        for (int i = 0; i < 40; ++i) s.frame(0.02f);
        const Node* bubble = layer_root(s.ctx, kTooltipLayer);
        ASSERT_NE(bubble, nullptr);
        float lightness = to_oklab(bubble->background).l;
        if (dark) {
            EXPECT_GT(lightness, 0.9f);
        } else {
            EXPECT_LT(lightness, 0.25f);
        }
    }
}

TEST(DragLabel, follows_the_pointer_and_escape_cancels_until_release) {
    Screen s;
    s.frame();
    s.move_to(100, 100);
    mouse_button(s.ctx, 0, true, 100, 100, 1);
    s.frame();
    DragState& drag = drag_state(s.ctx);
    drag.source = 7;
    drag.dragging = true;
    drag.payload = "task:3";
    drag.label = "Task 3";
    s.move_to(200, 150);
    s.frame();
    const Node* card = layer_root(s.ctx, kDragLabelLayer);
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(card->x, 212);
    EXPECT_FLOAT_EQ(card->y, 160);
    EXPECT_EQ(layer_texts(s.ctx, kDragLabelLayer), std::vector<std::string>{"Task 3"});

    s.press(kKeyEscape);
    EXPECT_EQ(layer_root(s.ctx, kDragLabelLayer), nullptr);
    EXPECT_TRUE(drag_state(s.ctx).cancelled);
    EXPECT_EQ(drag_state(s.ctx).payload, "task:3");

    mouse_button(s.ctx, 0, false, 200, 150, 1);
    s.frame();
    EXPECT_EQ(drag_state(s.ctx).source, 0u);
    EXPECT_TRUE(drag_state(s.ctx).payload.empty());
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// A source box at the top left and two overlapping targets to the right;
// positions are given in physical pixels at ten pixels a unit, so fractions
// of a unit can be reached.
struct Board {
    Ctx ctx;
    Drop first, second;
    Board() {
        ctx.window_width = 400;
        ctx.window_height = 200;
        ctx.theme.motion_scale = 0;
        ctx.ui_scale = 10;
    }
    void frame() {
        begin_frame(ctx, kDt);
        Style source;
        source.label = "source";
        source.width = fixed(50);
        source.height = fixed(50);
        std::uint32_t id = open_node(ctx, source);
        ctx.nodes[ctx.last_node].flags |= kClick;
        interact(ctx, id, kDrag);
        drag_source(ctx, id, "git", "Git");
        end_container(ctx);
        std::uint32_t a = id_from_label(ctx, "target-a"), b = id_from_label(ctx, "target-b");
        absolute_box(ctx, a, 200, 0, 100, 100);
        absolute_box(ctx, b, 250, 0, 100, 100);
        first = drop_target(ctx, a);
        second = drop_target(ctx, b);
        end_frame(ctx);
    }
    void move(float x, float y) {
        mouse_move(ctx, std::int32_t(x * 10), std::int32_t(y * 10), 10);
        frame();
    }
    void press(bool down) {
        mouse_button(ctx, 0, down, std::int32_t(ctx.mouse_x * 10), std::int32_t(ctx.mouse_y * 10), 10);
        frame();
    }
};

TEST(DragAndDrop, starts_after_four_units_and_drops_once_on_every_target_under_it) {
    Board b;
    b.frame();
    b.frame();
    b.move(10, 10);
    b.press(true);
    b.move(13.9f, 10);
    EXPECT_FALSE(drag_state(b.ctx).dragging);
    b.move(14, 10);
    EXPECT_TRUE(drag_state(b.ctx).dragging);
    b.move(270, 50);
    EXPECT_EQ(b.first.kind, Drop::kHovering);
    EXPECT_EQ(b.second.kind, Drop::kHovering);
    b.press(false);
    EXPECT_EQ(b.first.kind, Drop::kDropped);
    EXPECT_EQ(b.first.payload, "git");
    EXPECT_EQ(b.second.kind, Drop::kDropped);
    b.frame();
    EXPECT_EQ(b.first.kind, Drop::kNone);
}

TEST(DragAndDrop, a_short_press_or_escape_leaves_targets_untouched) {
    Board b;
    b.frame();
    b.frame();
    b.move(10, 10);
    b.press(true);
    b.move(12, 10);
    b.press(false);
    EXPECT_EQ(b.first.kind, Drop::kNone);
    EXPECT_EQ(layer_root(b.ctx, kDragLabelLayer), nullptr);

    b.frame();
    b.move(10, 10);
    b.press(true);
    b.move(270, 50);
    ASSERT_EQ(b.first.kind, Drop::kHovering);
    key_press(b.ctx, kKeyEscape, 0);
    b.frame();
    b.frame();
    EXPECT_EQ(b.first.kind, Drop::kNone);
    b.press(false);
    EXPECT_EQ(b.first.kind, Drop::kNone) << "a cancelled drag drops nothing";
}

TEST(Menu, labels_line_up_when_one_item_has_an_icon) {
    Screen s;
    s.save_icon = "\xEE\x85\x91";
    s.frame();
    s.frame();
    s.click("File");
    s.frame();
    s.frame();
    std::map<std::string, float> left;
    for (const Node& n : s.ctx.nodes)
        if (n.flags & kTextNode) left[std::string(std::string_view(s.ctx.text_arena).substr(n.text_start, n.text_length))] = n.x;
    ASSERT_TRUE(left.count("Open") && left.count("Save") && left.count("Quit"));
    EXPECT_FLOAT_EQ(left["Open"], left["Save"]);
    EXPECT_FLOAT_EQ(left["Quit"], left["Save"]);
    EXPECT_GT(left["Save"], left[*s.save_icon]) << "the icon comes first";

    const float open_with_icons = left["Open"];
    s.save_icon.reset();
    s.frame();
    s.frame();
    for (const Node& n : s.ctx.nodes)
        if (n.flags & kTextNode) left[std::string(std::string_view(s.ctx.text_arena).substr(n.text_start, n.text_length))] = n.x;
    EXPECT_FLOAT_EQ(open_with_icons - left["Open"], 16 + 10) << "no icon anywhere: no column kept";
}

} // namespace
} // namespace quorl
