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
    const std::size_t bar = layer.frame();
    EXPECT_GT(bar, 900u * 30) << "the title bar is drawn over the top band";
    EXPECT_TRUE(app::ui_layer_shown(layer.app));
    // The layer comes to rest with the title bar alone.
    for (int i = 0; i < 200 && app::ui_layer_deadline(layer.app, layer.now); ++i) {
        layer.now = *app::ui_layer_deadline(layer.app, layer.now);
        layer.frame();
    }
    EXPECT_FALSE(app::ui_layer_deadline(layer.app, layer.now));
    const std::size_t resting = layer.frame();

    app::show_toast(layer.app, "Workspace saved", "", 2);
    EXPECT_TRUE(app::ui_layer_deadline(layer.app, layer.now)) << "a queued toast asks for a frame";
    for (int i = 0; i < 30; ++i) {  // half a second of frames: the toast slides in
        layer.now += std::chrono::milliseconds(16);
        layer.frame();
    }
    EXPECT_GT(layer.frame(), resting + 1000u);
    auto next = app::ui_layer_deadline(layer.app, layer.now);
    ASSERT_TRUE(next);
    EXPECT_LE(*next - layer.now, std::chrono::milliseconds(250)) << "its stay is timed by frames";

    // Frames at the pace the layer asks for: it leaves and then rests.
    for (int i = 0; i < 400 && app::ui_layer_deadline(layer.app, layer.now); ++i) {
        layer.now = *app::ui_layer_deadline(layer.app, layer.now);
        layer.frame();
    }
    EXPECT_FALSE(app::ui_layer_deadline(layer.app, layer.now));
    EXPECT_EQ(layer.frame(), resting);
}

TEST(UiLayer, with_no_project_the_start_page_covers_the_space) {
    Layered layer;
    layer.frame();
    EXPECT_TRUE(app::ui_layer_pointer_move(layer.app, 300, 300)) << "the start page fills the space area";
}

TEST(UiLayer, the_pointer_goes_to_the_layer_only_over_its_parts) {
    Layered layer;
    layer.app.project.open.emplace();  // an open project: no start page
    layer.frame();
    EXPECT_TRUE(app::ui_layer_pointer_move(layer.app, 10, 10)) << "the title bar is the layer's";
    EXPECT_FALSE(app::ui_layer_pointer_move(layer.app, 300, 300)) << "the panes below are not";
    layer.app.pointer_x = 300;
    layer.app.pointer_y = 300;
    EXPECT_FALSE(app::ui_layer_button(layer.app, 0, false)) << "a press on a pane is the pane's";
    EXPECT_FALSE(app::ui_layer_button(layer.app, 0, true)) << "and so is its release";

    EXPECT_TRUE(app::ui_layer_pointer_move(layer.app, 10, 10));
    layer.app.pointer_x = 10;
    layer.app.pointer_y = 10;
    EXPECT_TRUE(app::ui_layer_button(layer.app, 0, false));
    // A press held on the layer keeps the pointer there.
    EXPECT_TRUE(app::ui_layer_pointer_move(layer.app, 300, 300));
    layer.app.pointer_x = 300;
    layer.app.pointer_y = 300;
    EXPECT_TRUE(app::ui_layer_button(layer.app, 0, true));
}

TEST(UiLayer, without_a_layer_a_toast_becomes_the_top_bar_notice) {
    app::App app;
    app::show_toast(app, "The layout was not opened", "No such file", 4);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(*app.notice, "The layout was not opened: No such file");
    EXPECT_FALSE(app::run_ui_layer(app, Clock::now()));
}
