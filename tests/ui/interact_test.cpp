// Interaction, the frame end and motion, through small headless frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

// A box at a fixed place that records hits for interact.
std::uint32_t box(Ctx& ctx, std::string_view label, float x, float y, float w, float h, std::uint32_t flags = kClick) {
    std::uint32_t id = id_from_label(ctx, label);
    std::int32_t n = absolute_box(ctx, id, x, y, w, h);
    ctx.nodes[n].flags |= flags;
    return id;
}

struct Screen {
    Ctx ctx{CtxConfig{false, true, 0}};
    std::function<void(Ctx&)> build;
    explicit Screen(std::function<void(Ctx&)> b) : build(std::move(b)) {
        ctx.window_width = 400;
        ctx.window_height = 300;
        frame();
    }
    void frame(float dt = 0.016f) {
        begin_frame(ctx, dt);
        build(ctx);
        end_frame(ctx);
    }
};

TEST(Interact, opaque_panel_hides_what_lies_below) {
    Response button;
    std::uint32_t list_id = 0;
    Screen s([&](Ctx& ctx) {
        // A stack puts its children on top of each other, in order.
        Style stack;
        stack.direction = Direction::Stack;
        stack.width = fill();
        stack.height = fill();
        open_node(ctx, stack);
        Style list;
        list.label = "list";
        list.scroll_y = true;
        list.width = fixed(400);
        list.height = fixed(100);
        list_id = column(ctx, list);
        std::int32_t tall = new_node(ctx, 0);
        ctx.nodes[tall].height = fixed(500);
        end_container(ctx);
        Style b;
        b.label = "button";
        b.width = fixed(50);
        b.height = fixed(20);
        std::uint32_t id = open_node(ctx, b);
        ctx.nodes[ctx.last_node].flags |= kClick;
        end_container(ctx);
        button = interact(ctx, id, 0);
        std::int32_t panel = new_node(ctx, 0);
        ctx.nodes[panel].width = fixed(200);
        ctx.nodes[panel].height = fixed(200);
        ctx.nodes[panel].flags |= kOpaque;
        end_container(ctx);
    });
    mouse_move(s.ctx, 20, 15, 1);
    mouse_wheel(s.ctx, 0, -1);
    s.frame();
    EXPECT_FALSE(button.hovered);
    EXPECT_EQ(s.ctx.scroll_target, 0u);
    mouse_move(s.ctx, 300, 50, 1); // beside the panel: the list takes the wheel
    mouse_wheel(s.ctx, 0, -1);
    s.frame();
    EXPECT_EQ(s.ctx.scroll_target, list_id);
}

TEST(Interact, press_drag_off_and_release) {
    for (bool drag : {false, true}) {
        Response r;
        std::vector<Response> seen;
        Screen s([&](Ctx& ctx) {
            r = interact(ctx, box(ctx, "b", 10, 10, 50, 20), drag ? std::uint32_t(kDrag) : 0u);
            seen.push_back(r);
        });
        mouse_move(s.ctx, 20, 15, 1);
        s.frame();
        mouse_button(s.ctx, 0, true, 20, 15, 1);
        s.frame();
        EXPECT_TRUE(r.held);
        EXPECT_TRUE(r.active);
        mouse_move(s.ctx, 200, 200, 1);
        s.frame();
        EXPECT_EQ(r.held, drag) << drag;
        EXPECT_FALSE(r.hovered);
        mouse_button(s.ctx, 0, false, 200, 200, 1);
        s.frame();
        EXPECT_TRUE(r.released);
        EXPECT_FALSE(r.clicked);
        s.frame();
        EXPECT_FALSE(r.active);
    }
}

TEST(Interact, active_widget_blocks_hover_of_others) {
    Response a, b;
    Screen s([&](Ctx& ctx) {
        a = interact(ctx, box(ctx, "a", 10, 10, 50, 20), kDrag);
        b = interact(ctx, box(ctx, "b", 100, 10, 50, 20), 0);
    });
    mouse_move(s.ctx, 20, 15, 1);
    s.frame();
    mouse_button(s.ctx, 0, true, 20, 15, 1);
    s.frame();
    mouse_move(s.ctx, 110, 15, 1);
    s.frame();
    s.frame();
    EXPECT_TRUE(a.held);
    EXPECT_FALSE(b.hovered);
}

TEST(Interact, double_click_and_keys) {
    Response r;
    Screen s([&](Ctx& ctx) { r = interact(ctx, box(ctx, "b", 10, 10, 50, 20), kFocusable); });
    mouse_move(s.ctx, 20, 15, 1);
    s.frame();
    mouse_button(s.ctx, 0, true, 20, 15, 1);
    s.frame();
    mouse_button(s.ctx, 0, false, 20, 15, 1);
    s.frame();
    mouse_button(s.ctx, 0, true, 21, 15, 1);
    s.frame();
    EXPECT_TRUE(r.double_clicked);
    mouse_button(s.ctx, 0, false, 21, 15, 1);
    s.frame();
    EXPECT_TRUE(r.focused);
    EXPECT_FALSE(r.focus_visible);

    for (Key k : {kKeyEscape, kKeyBackspace}) {
        key_press(s.ctx, k, 0);
        s.frame();
        EXPECT_FALSE(r.clicked);
        EXPECT_FALSE(r.focus_visible);
    }
    key_press(s.ctx, kKeyEnter, 0);
    s.frame();
    EXPECT_TRUE(r.clicked);
    EXPECT_TRUE(r.key_activated);
    EXPECT_TRUE(r.focus_visible);

    // A press on nothing clears the focus.
    mouse_button(s.ctx, 0, true, 300, 200, 1);
    s.frame();
    EXPECT_FALSE(r.focused);
}

TEST(Interact, disabled_widget_loses_focus_and_tab_edges) {
    bool disabled = false;
    Response r;
    Screen s([&](Ctx& ctx) {
        begin_disabled(ctx, disabled);
        row(ctx, {}); // the container that carries the scope
        r = interact(ctx, box(ctx, "b", 10, 10, 50, 20), kFocusable);
        end_container(ctx, true);
    });
    // Tab with nothing focused focuses the first; Shift+Tab the last.
    key_press(s.ctx, kKeyTab, kShift);
    s.frame();
    EXPECT_TRUE(r.focused);
    disabled = true;
    s.frame();
    EXPECT_FALSE(r.focused);
    EXPECT_EQ(s.ctx.focused_id, 0u);

    Screen empty([](Ctx&) {});
    key_press(empty.ctx, kKeyTab, 0);
    empty.frame();
    EXPECT_EQ(empty.ctx.focused_id, 0u);
}

TEST(Interact, tooltip_delay) {
    std::uint32_t target = 0;
    Screen s([&](Ctx& ctx) {
        std::uint32_t a = box(ctx, "a", 10, 10, 50, 20), b = box(ctx, "b", 100, 10, 50, 20);
        interact(ctx, a, 0);
        interact(ctx, b, 0);
        if (target) tooltip_for(ctx, target, "tip");
    });
    target = id_from_label(s.ctx, "a");
    mouse_move(s.ctx, 20, 15, 1);
    s.frame(0.2f);
    s.frame(0.2f);
    EXPECT_EQ(s.ctx.tooltip.shown_id, 0u);
    EXPECT_GT(s.ctx.repaint_delay, 0.0f);
    s.frame(0.2f);
    s.frame(0.2f);
    EXPECT_EQ(s.ctx.tooltip.shown_id, 0u); // 0.6 s of the 0.7 s delay
    s.frame(0.2f);
    EXPECT_EQ(s.ctx.tooltip.shown_id, target);
    // Right after one was visible, another shows at once.
    target = id_from_label(s.ctx, "b");
    mouse_move(s.ctx, 110, 15, 1);
    s.frame(0.1f);
    EXPECT_EQ(s.ctx.tooltip.shown_id, target);
}

// An owner that asks for its tooltip every frame gets it only while the
// pointer rests on the target: not elsewhere, not after the pointer left
// the window, and never in place of the tooltip of the widget under it.
TEST(Interact, tooltip_for_shows_only_while_the_pointer_is_on_its_target) {
    Screen s([&](Ctx& ctx) {
        std::uint32_t a = box(ctx, "a", 10, 10, 50, 20), b = box(ctx, "b", 100, 10, 50, 20);
        interact(ctx, a, 0);
        interact(ctx, b, 0);
        tooltip_for(ctx, a, "tip a");
    });
    // Frames enough for the delay and for the bubble to fade in or out.
    auto rest = [&] {
        for (int i = 0; i < 6; ++i) s.frame(0.2f);
    };
    auto bubble_shown = [&] {
        for (const Node& n : s.ctx.nodes)
            if ((n.flags & kTextNode) && std::string_view(s.ctx.text_arena).substr(n.text_start, n.text_length) == "tip a")
                return true;
        return false;
    };
    rest();
    EXPECT_FALSE(bubble_shown()) << "the pointer was never in the window";
    mouse_move(s.ctx, 20, 15, 1);
    rest();
    EXPECT_TRUE(bubble_shown());
    mouse_move(s.ctx, 110, 15, 1);  // onto b, within the warm window
    rest();
    EXPECT_FALSE(bubble_shown());
    mouse_move(s.ctx, 20, 15, 1);
    rest();
    EXPECT_TRUE(bubble_shown());
    mouse_leave(s.ctx);  // the pointer left the window from where it rested
    rest();
    EXPECT_FALSE(bubble_shown());
}

TEST(Popups, switches_and_recycling) {
    Ctx ctx{CtxConfig{false, true, 0}};
    begin_frame(ctx, 0.016f);
    EXPECT_FALSE(is_popup_open(ctx, "menu"));
    toggle_popup(ctx, "menu");
    EXPECT_TRUE(is_popup_open(ctx, "menu"));
    EXPECT_TRUE(any_popup_open(ctx));
    close_popup(ctx, "menu");
    EXPECT_FALSE(is_popup_open(ctx, "menu"));
    for (int i = 0; i < 40; ++i) toggle_popup(ctx, "p" + std::to_string(i));
    EXPECT_EQ(ctx.popups.size(), 32u);
    EXPECT_FALSE(is_popup_open(ctx, "p39"));
}

struct RecordingHook : PlatformHook {
    std::vector<std::string>* log;
    explicit RecordingHook(std::vector<std::string>* l) : log(l) {}
    std::uint64_t create_texture(std::uint32_t w, std::uint32_t h, std::uint8_t bpp, const std::uint8_t*) override {
        log->push_back("create " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(bpp));
        return 9;
    }
    void update_texture(std::uint64_t handle, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                        const std::uint8_t*, std::uint32_t stride) override {
        log->push_back("update " + std::to_string(handle) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                       std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(stride));
    }
    void destroy_texture(std::uint64_t handle) override { log->push_back("destroy " + std::to_string(handle)); }
};

struct CursorHook : ClipboardHook {
    std::vector<int>* cursors;
    explicit CursorHook(std::vector<int>* c) : cursors(c) {}
    void set_clipboard_text(const std::string&) override {}
    std::optional<std::string> get_clipboard_text() override { return std::nullopt; }
    void set_cursor(std::uint8_t code) override { cursors->push_back(code); }
    void set_text_caret(float, float, float, float) override {}
    void window_command(std::uint8_t) override {}
    bool is_maximized() override { return false; }
};

TEST(FrameEnd, atlas_upload_through_the_platform_hook) {
    Ctx ctx;
    begin_frame(ctx, 0.016f);
    draw_text(ctx, kFontRegular, 13, 0, 0, hex(0), "x", false);
    end_frame(ctx);
    EXPECT_EQ(ctx.atlas_texture, 0u);
    EXPECT_TRUE(ctx.atlas.changed); // kept for when a hook comes

    std::vector<std::string> log;
    set_platform_hook(ctx, std::make_unique<RecordingHook>(&log));
    begin_frame(ctx, 0.016f);
    end_frame(ctx);
    EXPECT_EQ(log, std::vector<std::string>{"create 1024x1024 1"});
    EXPECT_EQ(ctx.atlas_texture, 9u);
    EXPECT_EQ(frame_draw_data(ctx).atlas_texture, 9u);

    begin_frame(ctx, 0.016f);
    draw_text(ctx, kFontRegular, 13, 0, 0, hex(0), "y", false);
    const GlyphEntry& y = ctx.atlas.entries.back();
    std::string expected = "update 9 " + std::to_string(y.ax) + "," + std::to_string(y.ay) + " " +
                           std::to_string(y.w) + "x" + std::to_string(y.h) + " 1024";
    end_frame(ctx);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], expected);
    begin_frame(ctx, 0.016f);
    end_frame(ctx);
    EXPECT_EQ(log.size(), 2u); // nothing changed, nothing uploaded
}

TEST(FrameEnd, publishes_sizes_cursor_and_ends_once) {
    Ctx ctx{CtxConfig{true, true, 0}};
    std::vector<int> cursors;
    set_clipboard_hook(ctx, std::make_unique<CursorHook>(&cursors));
    ctx.window_width = 100.4f;
    ctx.window_height = 50;
    ctx.ui_scale = 1.5f;
    begin_frame(ctx, 0.016f);
    set_cursor(ctx, kCursorHand);
    EXPECT_EQ(end_frame(ctx), hex(0x121212));
    EXPECT_EQ(ctx.pixel_width, 151u);
    EXPECT_EQ(ctx.pixel_height, 75u);
    std::uint64_t frame = ctx.frame;
    end_frame(ctx); // nothing is open
    EXPECT_EQ(cursors, std::vector<int>{kCursorHand});
    begin_frame(ctx, 0.016f);
    end_frame(ctx);
    EXPECT_EQ(cursors, (std::vector<int>{kCursorHand, kCursorArrow}));
    EXPECT_EQ(ctx.frame, frame + 1);
}

TEST(FrameEnd, caret_blink_wakes_the_window) {
    Ctx ctx{CtxConfig{false, true, 0}};
    begin_frame(ctx, 0.2f);
    ctx.caret_reset_time = 0;
    ctx.caret_shown = true;
    end_frame(ctx);
    EXPECT_NEAR(ctx.repaint_delay, 0.53f - 0.2f, 1e-5f);
}

TEST(FrameEnd, layers_are_placed_by_their_anchor) {
    struct Case {
        float anchor_y;
        float menu_height;
        float expected_y;
    };
    // Window 300 high; the anchor is 20 high.
    const Case cases[] = {
        {40, 100, 64},      // below: 40 + 20 + 4
        {270, 100, 166},    // would pass the bottom: flips above (270 - 4 - 100)
        {100, 290, 8},      // fits neither: stays below, moved up to H - 8 - h... at least 8
    };
    for (const Case& c : cases) {
        std::int32_t layer = -1;
        Screen s([&](Ctx& ctx) {
            box(ctx, "anchor", 50, c.anchor_y, 80, 20);
            layer = open_layer(ctx, 77, 1001, id_from_label(ctx, "anchor"), kBelowLeft, 4);
            ctx.nodes[layer].width = fixed(120);
            ctx.nodes[layer].height = fixed(c.menu_height);
            end_container(ctx);
        });
        s.frame();
        EXPECT_FLOAT_EQ(s.ctx.nodes[layer].x, 50);
        EXPECT_FLOAT_EQ(s.ctx.nodes[layer].y, std::min(c.expected_y, 300 - 8 - std::min(c.menu_height, 284.0f)))
            << c.anchor_y;
    }
    // Centred with a minimum wider than the window: at x = 8.
    Screen wide([](Ctx& ctx) {
        std::int32_t l = open_layer(ctx, 5, 1001, 0, kWindowCentre, 0);
        ctx.nodes[l].min_w = 500;
        end_container(ctx);
    });
    EXPECT_FLOAT_EQ(wide.ctx.nodes[1].x, 8);
    EXPECT_FLOAT_EQ(wide.ctx.nodes[1].w, 500);
}

TEST(FrameEnd, layers_paint_by_order_key_and_carry_their_layer_id) {
    Screen s([](Ctx& ctx) {
        for (std::uint32_t layer : {3u, 4u}) {
            std::int32_t l = open_layer(ctx, layer, 2000, 0, kAtPosition, 0);
            ctx.nodes[l].abs_x = 20;
            ctx.nodes[l].abs_y = 20;
            ctx.nodes[l].width = fixed(50);
            ctx.nodes[l].height = fixed(50);
            ctx.nodes[l].flags |= kOpaque;
            ctx.nodes[l].id = layer;
            end_container(ctx);
        }
    });
    ASSERT_EQ(s.ctx.hits.size(), 2u);
    EXPECT_EQ(s.ctx.hits[0].layer, 3u);
    EXPECT_EQ(s.ctx.hits[1].layer, 4u);
    mouse_move(s.ctx, 30, 30, 1);
    s.frame();
    EXPECT_EQ(s.ctx.hovered_layer, 4u);
}

TEST(NodePainting, opacity_scale_clip_border_and_order) {
    Ctx ctx{CtxConfig{false, true, 0}};
    begin_frame(ctx, 0.016f);
    Style outer;
    outer.width = fixed(100);
    outer.height = fixed(100);
    outer.opacity = 0.5f;
    outer.clip = true;
    outer.border_width = 1;
    outer.border_colour = hex(0xff0000);
    column(ctx, outer);
    Style inner;
    inner.width = fixed(40);
    inner.height = fixed(40);
    inner.opacity = 0.5f;
    inner.background = hex(0x00ff00);
    column(ctx, inner);
    end_container(ctx);
    std::int32_t top = new_node(ctx, 0);
    ctx.nodes[top].flags |= kOnTop;
    ctx.nodes[top].width = fixed(10);
    ctx.nodes[top].height = fixed(10);
    ctx.nodes[top].background = hex(0x0000ff);
    ctx.nodes[top].scale = 0.5f;
    end_container(ctx);
    end_frame(ctx);
    const auto& v = ctx.draw.vertices;
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, hex(0x00ff00, 64)); // two nested halves
    EXPECT_EQ(blue_of(v[4].colour), 255);      // the scaled box
    // Scaled about its centre (5, 45): a 2.5-unit half size.
    EXPECT_FLOAT_EQ(v[4].half[0], 2.5f);
    EXPECT_FLOAT_EQ(v[4].pos[0] - v[4].local[0], 5.0f);
    EXPECT_EQ(v[8].border_colour, hex(0xff0000, 128)); // the border over the children
}

TEST(NodePainting, zero_width_node_still_paints_its_children) {
    Ctx ctx{CtxConfig{false, true, 0}};
    begin_frame(ctx, 0.016f);
    Style zero;
    zero.width = fixed(0);
    zero.height = fixed(50);
    row(ctx, zero);
    std::int32_t child = new_node(ctx, 0);
    ctx.nodes[child].width = fixed(20);
    ctx.nodes[child].height = fixed(20);
    ctx.nodes[child].background = hex(0x123456);
    end_container(ctx);
    end_frame(ctx);
    EXPECT_EQ(ctx.draw.vertices.size(), 4u);
}

TEST(NodePainting, scroll_fades_follow_the_offset) {
    Screen s([](Ctx& ctx) {
        Style list;
        list.label = "list";
        list.scroll_y = true;
        list.width = fixed(100);
        list.height = fixed(100);
        std::uint32_t id = column(ctx, list);
        ScrollState& st = state<ScrollState>(ctx, id);
        st.fade_alpha = 255;
        st.fade_rgb = 0xFFFFFF;
        std::int32_t tall = new_node(ctx, 0);
        ctx.nodes[tall].height = fixed(400);
        end_container(ctx);
    });
    s.frame();
    // At the top: the top band is clear, the bottom band full strength.
    const auto& v = s.ctx.draw.vertices;
    ASSERT_GE(v.size(), 8u);
    EXPECT_EQ(alpha_of(v[0].colour), 0);
    EXPECT_EQ(alpha_of(v[6].colour), 255);
}

TEST(Motion, springs) {
    Ctx ctx{CtxConfig{false, true, 0}};
    begin_frame(ctx, 0.016f);
    EXPECT_FLOAT_EQ(animate(ctx, 1, 10, 0.4f, 0), 10); // first frame: the target
    end_frame(ctx);
    begin_frame(ctx, 0.016f);
    float v = animate(ctx, 1, 0, 0.4f, 0);
    EXPECT_GT(v, 0);
    EXPECT_LT(v, 10);
    EXPECT_TRUE(ctx.repaint_requested);
    end_frame(ctx);
    float velocity_before = state<SpringState>(ctx, 1 ^ kSpringKey).velocity;
    begin_frame(ctx, 0.016f);
    animate(ctx, 1, 20, 0.4f, 0); // retargeting keeps the velocity's sign for a moment
    EXPECT_LT(velocity_before, 0);
    end_frame(ctx);
    int frames = 0;
    for (; frames < 600; ++frames) {
        begin_frame(ctx, 0.016f);
        float now = animate(ctx, 1, 20, 0.4f, 0);
        end_frame(ctx);
        if (now == 20 && !ctx.repaint_requested) break;
    }
    EXPECT_LT(frames, 600);

    Ctx off{CtxConfig{false, true, 0}};
    off.theme.motion_scale = 0;
    for (int i = 0; i < 3; ++i) {
        begin_frame(off, 0.016f);
        EXPECT_FLOAT_EQ(animate(off, 1, float(i * 5), 0.4f, 0), float(i * 5));
        EXPECT_FALSE(off.repaint_requested);
        end_frame(off);
    }
}

TEST(Motion, spring_settle_thresholds) {
    struct Case {
        float target, offset, speed;
        bool settles;
    };
    const Case cases[] = {
        {0, 0.0019f, 0.019f, true}, {0, 0.0021f, 0, false}, {1000, 0.5f, 0, true}, {1000, 0.51f, 0, false},
    };
    for (const Case& c : cases) {
        Ctx ctx{CtxConfig{false, true, 0}};
        begin_frame(ctx, 0.016f);
        end_frame(ctx);
        begin_frame(ctx, 0); // no time passes: only the settle test acts
        float value = c.target + c.offset, velocity = c.speed;
        float out = spring_step(ctx, value, velocity, c.target, 0.4f, 0);
        EXPECT_EQ(out == c.target, c.settles) << c.target << " " << c.offset;
    }
}

TEST(Motion, spinner_sizes_and_colours) {
    Ctx ctx{CtxConfig{false, true, 0}};
    begin_frame(ctx, 0.016f);
    std::int32_t dots = spinner(ctx, {0, 0, 0});
    std::int32_t bars = spinner(ctx, {0, 0, 1});
    std::int32_t hidden = spinner(ctx, {16, theme_marker(40), 2});
    EXPECT_TRUE(ctx.repaint_requested);
    end_frame(ctx);
    EXPECT_FLOAT_EQ(ctx.nodes[dots].w, 24);
    EXPECT_FLOAT_EQ(ctx.nodes[dots].h, 12);
    EXPECT_FLOAT_EQ(ctx.nodes[bars].h, 24);
    EXPECT_FLOAT_EQ(ctx.nodes[hidden].w, 16);
    // Dots and bars draw 3 + 4 quads in text_dim; the transparent spinner nothing.
    ASSERT_EQ(ctx.draw.vertices.size(), 7u * 4);
    EXPECT_EQ(ctx.draw.vertices[12].colour, ctx.theme.palette[kTextDim]);
}

TEST(Motion, fade_and_shimmer) {
    Ctx ctx{CtxConfig{false, true, 0}};
    begin_frame(ctx, 0.016f);
    end_frame(ctx);
    begin_frame(ctx, 0.14f);
    float v = 0;
    fade_toward(ctx, v, 1, 0.14f);
    EXPECT_NEAR(v, 0.99f, 0.001f);
    std::int32_t n = new_node(ctx, 0);
    ctx.nodes[n].x = 0;
    ctx.nodes[n].w = 100;
    Shimmer sh = shimmer(n, 20, 0.5f, hex(0xffffff));
    EXPECT_EQ(sh.at(ctx, 50, hex(0)), hex(0xffffff)); // the band's centre
    EXPECT_EQ(sh.at(ctx, 0, hex(0)), mix(hex(0), hex(0xffffff), std::exp(-2.2f * 6.25f)));
}

TEST(Interact, a_click_right_after_another_goes_to_the_widget_under_it) {
    Response a, b;
    Screen s([&](Ctx& ctx) {
        a = interact(ctx, box(ctx, "a", 10, 10, 50, 20), 0);
        b = interact(ctx, box(ctx, "b", 100, 10, 50, 20), 0);
    });
    mouse_move(s.ctx, 20, 15, 1);
    s.frame();
    mouse_button(s.ctx, 0, true, 20, 15, 1);
    s.frame();
    mouse_button(s.ctx, 0, false, 20, 15, 1);
    s.frame();
    EXPECT_TRUE(a.clicked);
    // The very next frame brings a press on the other box.
    mouse_move(s.ctx, 110, 15, 1);
    mouse_button(s.ctx, 0, true, 110, 15, 1);
    s.frame();
    mouse_button(s.ctx, 0, false, 110, 15, 1);
    s.frame();
    EXPECT_TRUE(b.clicked);
    EXPECT_FALSE(a.clicked);
}

} // namespace
} // namespace quorl
