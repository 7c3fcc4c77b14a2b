// The Direct3D path under this system, off-screen: a frame drawn on it
// matches the software renderer, and a renderer refused its device says why
// and draws in software, so a window is never left blank.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "plat/gpu.h"
#include "plat/win32/window_state.h"
#include "render/gpu.h"

namespace {

constexpr std::int32_t kWidth = 64, kHeight = 48;
constexpr int kTolerance = 4;

quorl::DrawLists two_quads() {
    quorl::DrawLists lists;
    auto quad = [&](float x, float y, float w, float h, int kind, std::uint32_t colour, float radius) {
        const std::uint32_t base = static_cast<std::uint32_t>(lists.vertices.size());
        const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
        for (int k = 0; k < 4; ++k) {
            quorl::DrawVertex v{};
            v.pos[0] = xs[k];
            v.pos[1] = ys[k];
            v.local[0] = xs[k] - (x + w / 2);
            v.local[1] = ys[k] - (y + h / 2);
            v.half[0] = w / 2;
            v.half[1] = h / 2;
            for (float& r : v.radii) r = radius;
            v.params[1] = static_cast<float>(kind);
            v.colour = colour;
            lists.vertices.push_back(v);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) lists.indices.push_back(base + i);
    };
    quad(4, 4, 30, 20, 4, 0xFF2040E0u, 0);
    quad(20, 12, 36, 30, 1, 0xB0E0C040u, 9);
    quorl::Batch b{};
    b.clip[2] = kWidth;
    b.clip[3] = kHeight;
    b.index_count = static_cast<std::uint32_t>(lists.indices.size());
    lists.batches.push_back(b);
    return lists;
}

struct Scene {
    quorl::DrawLists lists = two_quads();
    quorl::FrameDrawData frame;
    std::shared_ptr<render::SoftwareRenderer> store = std::make_shared<render::SoftwareRenderer>(1);
    std::vector<std::uint32_t> expected;

    Scene() {
        frame.lists = &lists;
        frame.pixel_width = kWidth;
        frame.pixel_height = kHeight;
        frame.clear_colour = 0xFF302010u;
        render::WindowRenderer software(plat::WindowHandle{}, store, render::GpuChoice::Off);
        software.draw(frame);
        expected.assign(software.software_pixels().begin(), software.software_pixels().end());
    }
};

TEST(Gpu, a_frame_drawn_on_direct3d_matches_the_software_renderer) {
    Scene scene;
    ASSERT_EQ(scene.expected.size(), std::size_t(kWidth) * kHeight);
    auto device = plat::open_gpu(plat::WindowHandle{}, {false});
    if (!device) GTEST_SKIP() << "no Direct3D device here: " << device.error();
    std::printf("drawing with %s\n", (*device)->description().c_str());
    render::GpuFrameDrawer drawer(**device);
    ASSERT_TRUE(drawer.draw(scene.frame, scene.store->slots()));
    const std::vector<std::uint32_t> drawn = (*device)->read_pixels({0, 0, kWidth, kHeight});
    ASSERT_EQ(drawn.size(), scene.expected.size());
    int worst = 0;
    for (std::size_t k = 0; k < drawn.size(); ++k)
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(int(drawn[k] >> shift & 0xFF) - int(scene.expected[k] >> shift & 0xFF)));
    EXPECT_LE(worst, kTolerance);
}

// A window that is gone cannot get a device: the renderer says why and still
// draws the frame, in software.
TEST(Gpu, a_refused_device_falls_back_to_software_with_a_notice) {
    Scene scene;
    HWND window = CreateWindowExW(0, L"STATIC", L"gpu-test", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    const plat::WindowHandle handle = plat::win32::handle_of(window);
    DestroyWindow(window);

    auto device = plat::open_gpu(handle, {true});
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error().rfind("the GPU is unavailable: ", 0), 0u) << device.error();

    render::WindowRenderer renderer(handle, scene.store, render::GpuChoice::AnyAdapter);
    EXPECT_FALSE(renderer.on_gpu());
    EXPECT_NE(renderer.take_notice().find("unavailable"), std::string::npos);
    renderer.draw(scene.frame);
    ASSERT_EQ(renderer.software_pixels().size(), scene.expected.size());
    EXPECT_TRUE(std::equal(scene.expected.begin(), scene.expected.end(), renderer.software_pixels().begin()));
}

}  // namespace
