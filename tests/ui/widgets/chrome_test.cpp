// The title bar, window buttons and status bar in headless frames, with a
// hook that records the window commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/widgets/chrome.h"
#include "ui/widgets/widget_kit.h"
#include "tests/ui/widget_screen.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

struct WindowHook final : ClipboardHook {
    std::vector<int>* commands;
    bool* maximised;
    WindowHook(std::vector<int>* c, bool* m) : commands(c), maximised(m) {}
    void set_clipboard_text(const std::string&) override {}
    std::optional<std::string> get_clipboard_text() override { return std::nullopt; }
    void set_cursor(std::uint8_t) override {}
    void set_text_caret(float, float, float, float) override {}
    void window_command(std::uint8_t code) override { commands->push_back(code); }
    bool is_maximized() override { return *maximised; }
};

struct Window {
    Ctx ctx;
    TitleBarDrag drag;
    std::vector<int> commands;
    bool maximised = false;
    TitleBarOptions options;
    Window() {
        ctx.window_width = 600;
        ctx.window_height = 300;
        ctx.theme.motion_scale = 0;
        options.title = "tessaloo";
        options.theme_switch = true;
        set_clipboard_hook(ctx, std::make_unique<WindowHook>(&commands, &maximised));
    }
    void frame() {
        begin_frame(ctx, kDt);
        title_bar(ctx, drag, options);
        end_frame(ctx);
    }
    void press_at(float x, float y) {
        mouse_move(ctx, std::int32_t(x), std::int32_t(y), 1);
        mouse_button(ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
        frame();
    }
    void release_at(float x, float y) {
        mouse_button(ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
        frame();
        frame();
    }
    void click(std::string_view label) {
        Rect r = rect_of(ctx, id_from_label(ctx, label));
        press_at(r.x + r.width / 2, r.y + r.height / 2);
        release_at(r.x + r.width / 2, r.y + r.height / 2);
    }
};

TEST(TitleBar, a_move_starts_only_after_three_units) {
    Window w;
    w.frame();
    w.frame();
    w.press_at(200, 15);
    mouse_move(w.ctx, 202, 15, 1);
    w.frame();
    EXPECT_TRUE(w.commands.empty());
    mouse_move(w.ctx, 203, 15, 1);
    w.frame();
    EXPECT_EQ(w.commands, std::vector<int>{kWindowMove});
    mouse_move(w.ctx, 220, 15, 1);
    w.frame();
    EXPECT_EQ(w.commands.size(), 1u) << "the window layer has taken over the move";
}

TEST(TitleBar, double_click_maximises_without_moving) {
    Window w;
    w.frame();
    w.frame();
    w.press_at(200, 15);
    w.release_at(200, 15);
    w.press_at(200, 15);
    EXPECT_EQ(w.commands, std::vector<int>{kWindowMaximise});
    w.release_at(200, 15);
    EXPECT_EQ(w.commands, std::vector<int>{kWindowMaximise});
}

TEST(TitleBar, window_buttons_send_their_commands_and_the_theme_switch_flips) {
    Window w;
    w.frame();
    w.frame();
    w.click("win-min");
    w.click("win-max");
    w.click("win-close");
    EXPECT_EQ(w.commands, (std::vector<int>{kWindowMinimise, kWindowMaximise, kWindowClose}));
    EXPECT_FALSE(w.ctx.dark);
    w.click("win-theme");
    EXPECT_TRUE(w.ctx.dark);
}

TEST(TitleBar, the_close_button_turns_red_under_the_pointer) {
    Window w;
    w.frame();
    w.frame();
    Rect r = rect_of(w.ctx, id_from_label(w.ctx, "win-close"));
    mouse_move(w.ctx, std::int32_t(r.x + 10), std::int32_t(r.y + 10), 1);
    w.frame();
    w.frame();
    bool red = false;
    for (const DrawVertex& v : w.ctx.draw.vertices) red |= v.colour == hex(0xc42b1c);
    EXPECT_TRUE(red);
}

// Rounded boxes painted in the frame, as (left edge, width) pairs.
std::vector<std::pair<float, float>> boxes(const Ctx& ctx) {
    std::vector<std::pair<float, float>> out;
    for (std::size_t i = 0; i + 3 < ctx.draw.vertices.size(); i += 4) {
        const DrawVertex& v = ctx.draw.vertices[i];
        if (std::lround(v.params[1]) == int(DrawKind::RoundedBox))
            out.push_back({v.pos[0] - v.local[0] - v.half[0], v.half[0] * 2});
    }
    return out;
}

struct Bar {
    Ctx ctx;
    StatusBarOptions options;
    Bar() {
        ctx.window_width = 600;
        ctx.window_height = 100;
        ctx.theme.motion_scale = 0;
    }
    std::int32_t bar_node = -1;
    void frame(float fraction, bool indeterminate) {
        begin_frame(ctx, kDt);
        status_bar(ctx, "status", options);
        bar_node = ctx.last_node;
        StatusProgressOptions p;
        p.indeterminate = indeterminate;
        status_progress(ctx, fraction, p);
        pop_id(ctx);
        end_container(ctx);
        end_frame(ctx);
    }
};

TEST(StatusBar, progress_dot_still_segment_and_top_line) {
    Bar small;
    small.frame(0.01f, false);
    small.frame(0.01f, false);
    std::vector<float> widths;
    for (auto [x, w] : boxes(small.ctx)) widths.push_back(w);
    // The track (64) and a round dot as wide as the bar is high (4).
    EXPECT_NE(std::find_if(widths.begin(), widths.end(), [](float w) { return std::fabs(w - 64) < 0.01f; }), widths.end());
    EXPECT_NE(std::find_if(widths.begin(), widths.end(), [](float w) { return std::fabs(w - 4) < 0.01f; }), widths.end());

    Bar still;
    still.frame(0, true);
    float track_left = -1, segment_left = -1;
    for (auto [x, w] : boxes(still.ctx)) {
        if (std::fabs(w - 64) < 0.01f) track_left = x;
        if (std::fabs(w - 25.6f) < 1) segment_left = x; // its edges on whole pixels
    }
    ASSERT_GE(track_left, 0);
    ASSERT_GE(segment_left, 0) << "a segment 40 % of the bar";
    EXPECT_NEAR(segment_left - track_left, (64 - 25.6f) / 2, 0.5f) << "centred, then put on a whole pixel";
    EXPECT_FALSE(still.ctx.repaint_requested);

    EXPECT_GE(still.ctx.nodes[1].paint_callback, 0) << "the top line";
    Bar bare;
    bare.options.no_top_line = true;
    bare.frame(0.5f, false);
    EXPECT_LT(bare.ctx.nodes[1].paint_callback, 0);
}

TEST(StatusBar, status_tones_and_badge_tones_are_apart) {
    // Both headers in one file; each numbering keeps its own hues.
    struct Case {
        std::uint8_t tone;
        PaletteIndex hue;
    };
    for (Case c : {Case{kStatusViolet, kHueViolet}, Case{kStatusMagenta, kHueMagenta}, Case{kStatusTeal, kHueTeal}}) {
        StatusItemOptions look;
        look.icon = "x";
        look.tone = c.tone;
        testing::WidgetScreen s([&](Ctx& ctx) { status_text(ctx, "Build", look); });
        s.frame();
        const Node* icon = s.text_node("x");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->text_colour, s.ctx.theme.palette[c.hue]) << int(c.tone);
    }
    Ctx ctx;
    EXPECT_EQ(tone_colour(ctx, kToneViolet), ctx.theme.palette[kHueViolet]);
}

} // namespace
} // namespace quorl
