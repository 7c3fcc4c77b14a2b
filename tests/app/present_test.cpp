#include "app/present.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/canvas.h"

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

TEST(Present, a_cpu_frame_reaches_the_gpu_as_one_opaque_image) {
    // The canvas leaves bits 24-31 as its blends left them.
    const std::vector<std::uint32_t> frame = {0x00112233, 0x7F445566, 0xFF778899, 0x00AABBCC, 0x12DDEEFF, 0x00000000};
    render::Recorder recorder;
    app::record_frame_image(recorder, frame, 3, 2);
    ASSERT_EQ(recorder.commands.size(), 1u);

    std::vector<std::uint32_t> shown(6, 0xFF000000);
    render::Canvas canvas = render::canvas_over(shown.data(), 3, 2);
    render::replay_recorded(recorder, canvas);
    for (std::size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(shown[i] & 0xFFFFFF, frame[i] & 0xFFFFFF) << i;
    for (const auto& [id, bitmap] : recorder.bitmaps)
        for (std::uint32_t pixel : bitmap.colour) EXPECT_EQ(pixel >> 24, 0xFFu);

    render::end_recorded_frame(recorder);
    EXPECT_TRUE(recorder.bitmaps.empty());  // one frame's image is not kept

    // A buffer smaller than the frame records nothing.
    app::record_frame_image(recorder, frame, 4, 2);
    EXPECT_TRUE(recorder.commands.empty());
}

}  // namespace
