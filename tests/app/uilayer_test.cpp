#include "app/uilayer.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "ui/ctx.h"

namespace {

using Clock = std::chrono::steady_clock;

// An App with a layer but no window: frames are run and composited by hand.
struct Layered {
    app::App app;
    Clock::time_point now = Clock::now();

    Layered() {
        app.view = app::new_main_view_state(plat::WindowHandle{});
        app.frame_width = 900;
        app.frame_height = 600;
    }
    // One frame at `now`, composited over a plain grey frame; the pixels it changed.
    std::size_t frame() {
        app.frame.assign(static_cast<std::size_t>(app.frame_width * app.frame_height), 0x404040);
        EXPECT_TRUE(app::run_ui_layer(app, now));
        app::composite_ui_layer(app, {0, 0, app.frame_width, app.frame_height});
        std::size_t changed = 0;
        for (std::uint32_t pixel : app.frame) changed += (pixel & 0xFFFFFF) != 0x404040;
        return changed;
    }
};

}  // namespace

TEST(UiLayer, a_toast_is_drawn_over_the_frame_until_its_time_is_up) {
    Layered layer;
    EXPECT_EQ(layer.frame(), 0u) << "an empty layer leaves the frame alone";
    EXPECT_FALSE(app::ui_layer_shown(layer.app));
    EXPECT_FALSE(app::ui_layer_deadline(layer.app, layer.now));

    app::show_toast(layer.app, "Workspace saved", "", 2);
    EXPECT_TRUE(layer.app.needs_frame);
    for (int i = 0; i < 30; ++i) {  // half a second of frames: the toast slides in
        layer.now += std::chrono::milliseconds(16);
        layer.frame();
    }
    EXPECT_GT(layer.frame(), 1000u);
    EXPECT_TRUE(app::ui_layer_shown(layer.app));
    auto next = app::ui_layer_deadline(layer.app, layer.now);
    ASSERT_TRUE(next);
    EXPECT_LE(*next - layer.now, std::chrono::milliseconds(250)) << "its stay is timed by frames";

    // Frames at the pace the layer asks for: it leaves and then rests.
    for (int i = 0; i < 400 && app::ui_layer_deadline(layer.app, layer.now); ++i) {
        layer.now = *app::ui_layer_deadline(layer.app, layer.now);
        layer.frame();
    }
    EXPECT_FALSE(app::ui_layer_deadline(layer.app, layer.now));
    EXPECT_EQ(layer.frame(), 0u);
    EXPECT_FALSE(app::ui_layer_shown(layer.app));
}

TEST(UiLayer, the_pointer_goes_to_the_layer_only_over_its_parts) {
    Layered layer;
    EXPECT_FALSE(app::ui_layer_pointer_move(layer.app, 10, 10)) << "nothing shown takes nothing";
    app::show_toast(layer.app, "Couldn't save", "The disk is full.", 4);
    for (int i = 0; i < 30; ++i) {
        layer.now += std::chrono::milliseconds(16);
        layer.frame();
    }
    ASSERT_FALSE(layer.app.view.ui->hits.empty());
    const quorl::HitRect& part = layer.app.view.ui->hits.front();
    const auto x = static_cast<std::int32_t>(part.x + part.width / 2), y = static_cast<std::int32_t>(part.y + part.height / 2);

    EXPECT_FALSE(app::ui_layer_pointer_move(layer.app, 1, 1));
    layer.app.pointer_x = 1;
    layer.app.pointer_y = 1;
    EXPECT_FALSE(app::ui_layer_button(layer.app, 0, false)) << "a press beside the toast is the panes'";
    EXPECT_FALSE(app::ui_layer_button(layer.app, 0, true)) << "and so is its release";

    EXPECT_TRUE(app::ui_layer_pointer_move(layer.app, x, y));
    layer.app.pointer_x = x;
    layer.app.pointer_y = y;
    EXPECT_TRUE(app::ui_layer_button(layer.app, 0, false));
    EXPECT_TRUE(app::ui_layer_button(layer.app, 0, true));
}

TEST(UiLayer, without_a_layer_a_toast_becomes_the_top_bar_notice) {
    app::App app;
    app::show_toast(app, "The layout was not opened", "No such file", 4);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(*app.notice, "The layout was not opened: No such file");
    EXPECT_FALSE(app::run_ui_layer(app, Clock::now()));
}
