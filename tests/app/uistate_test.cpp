#include "app/uistate.h"

#include <gtest/gtest.h>

#include "space/zen/traywindow.h"

namespace {

TEST(UiState, the_main_view_state_starts_with_nothing_open_and_a_frame_to_draw) {
    const auto before = std::chrono::steady_clock::now();
    app::MainViewState state = app::new_main_view_state({});
    ASSERT_NE(state.ui, nullptr);
    EXPECT_EQ(state.popup, app::no_popup);
    EXPECT_FALSE(state.text_entry || state.picker || state.picker_closed || state.new_project);
    EXPECT_TRUE(state.actions.empty() && state.notices.empty() && state.part_rects.empty());
    EXPECT_FALSE(state.last_drawn);
    EXPECT_EQ(state.focus_flags, (std::array<bool, 4>{}));
    EXPECT_GE(state.clock_start, before);
    EXPECT_TRUE(state.redraw);
}

TEST(UiState, the_ui_layer_reaches_the_window_through_the_view_state) {
    app::MainViewState state = app::new_main_view_state({});
    // Window requests queue up for the window code, in order.
    ASSERT_NE(state.ui->clipboard_hook, nullptr);
    state.ui->clipboard_hook->window_command(3);
    state.ui->clipboard_hook->window_command(1);
    EXPECT_EQ(*state.requests, (std::vector<std::uint32_t>{3, 1}));
    EXPECT_FALSE(state.ui->clipboard_hook->is_maximized());
    *state.maximized = true;
    EXPECT_TRUE(state.ui->clipboard_hook->is_maximized());

    // The context's textures land in the store the view state holds.
    ASSERT_NE(state.ui->platform_hook, nullptr);
    const std::uint8_t texel[4] = {1, 2, 3, 4};
    const std::uint64_t id = state.ui->platform_hook->create_texture(1, 1, 4, texel);
    EXPECT_NE(id, 0u);
    ASSERT_EQ(state.textures->slots().size(), id);
    EXPECT_GE(state.textures->thread_count(), 1u);
    EXPECT_LE(state.textures->thread_count(), 8u);
}

TEST(UiState, the_tray_menu_has_its_own_store_and_no_choice_yet) {
    app::MainViewState main = app::new_main_view_state({});
    zen::TrayMenuState tray = zen::new_tray_menu_state();
    ASSERT_NE(tray.ui, nullptr);
    EXPECT_NE(tray.textures, main.textures);
    EXPECT_EQ(tray.result, zen::no_tray_choice);
    EXPECT_EQ(tray.scale, 1.0f);
    EXPECT_EQ(tray.x, 0);
    EXPECT_EQ(tray.y, 0);
    const std::uint8_t texel[4] = {};
    tray.ui->platform_hook->create_texture(1, 1, 4, texel);
    EXPECT_TRUE(main.textures->slots().empty());
}

}  // namespace
