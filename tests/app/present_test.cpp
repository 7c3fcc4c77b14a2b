#include "app/present.h"

#include <gtest/gtest.h>

#include <vector>


namespace {

TEST(Present, the_gpu_setting_picks_the_renderer) {
    EXPECT_EQ(app::gpu_choice(app::GpuUse::None), render::GpuChoice::Off);
    EXPECT_EQ(app::gpu_choice(app::GpuUse::HardwareOnly), render::GpuChoice::Hardware);
    EXPECT_EQ(app::gpu_choice(app::GpuUse::AnyAdapter), render::GpuChoice::AnyAdapter);
}

TEST(Present, software_frames_copy_the_dirty_part_and_a_resized_frame_whole) {
    app::Presenter presenter;
    // The first frame, and a frame of a new size, are copied whole once.
    EXPECT_EQ(app::software_upload_rect(presenter, 100, 80, {10, 10, 5, 5}), (core::Rect{0, 0, 100, 80}));
    EXPECT_EQ(app::software_upload_rect(presenter, 100, 80, {10, 10, 5, 5}), (core::Rect{10, 10, 5, 5}));
    // Partly outside: cut to the frame; wholly outside: nothing.
    EXPECT_EQ(app::software_upload_rect(presenter, 100, 80, {-5, 70, 20, 30}), (core::Rect{0, 70, 15, 10}));
    EXPECT_EQ(app::software_upload_rect(presenter, 100, 80, {100, 0, 10, 10}), std::nullopt);
    EXPECT_EQ(app::software_upload_rect(presenter, 120, 80, {1, 1, 1, 1}), (core::Rect{0, 0, 120, 80}));
    EXPECT_EQ(app::software_upload_rect(presenter, 120, 80, {1, 1, 1, 1}), (core::Rect{1, 1, 1, 1}));
    // A minimised window shows nothing and keeps the size it had.
    EXPECT_EQ(app::software_upload_rect(presenter, 0, 0, {0, 0, 10, 10}), std::nullopt);
    EXPECT_EQ(app::software_upload_rect(presenter, 120, 80, {1, 1, 1, 1}), (core::Rect{1, 1, 1, 1}));
}

}  // namespace
