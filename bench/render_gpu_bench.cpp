// The same 1920 x 1080 frame as the software renderer's benchmark, drawn by
// the GPU path (SDL's OpenGL renderer where it starts; SDL's off-screen video
// without a display) beside the software renderer on one thread. The GPU
// path composes rounded boxes, shadows and the blur from band-rasterised
// patches, so this measures what that costs over plain textured triangles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "bench/typical_frame.h"
#include "plat/gpu.h"
#include "plat/window.h"
#include "render/gpu.h"
#include "render/software.h"

namespace {
using namespace bench;

struct Scene {
    render::SoftwareRenderer store{1};
    std::uint64_t atlas = 0;
    quorl::DrawLists lists = typical_frame();
    quorl::FrameDrawData frame;

    Scene() {
        std::vector<std::uint8_t> pixels(kAtlasSide * kAtlasSide);
        std::mt19937 rng(3);
        for (auto& b : pixels) b = (rng() % 3 == 0) ? 0 : std::uint8_t(rng());
        atlas = store.create_texture(kAtlasSide, kAtlasSide, 1, pixels.data(), pixels.size());
        frame.lists = &lists;
        frame.atlas_texture = atlas;
        frame.pixel_width = kWidth;
        frame.pixel_height = kHeight;
        frame.clear_colour = rgba(0, 0, 0, 255);
    }
};

plat::WindowHandle bench_window() {
    static const plat::WindowHandle window = [] {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        return plat::create_main_window("gpu bench", kWidth, kHeight, 1, 1, false).window;
    }();
    return window;
}

void gpu_frame(benchmark::State& state) {
    auto device = plat::open_gpu(bench_window(), {true});
    if (!device) {
        state.SkipWithError(device.error().c_str());
        return;
    }
    state.SetLabel((*device)->description());
    Scene scene;
    render::GpuFrameDrawer drawer(**device);
    for (auto _ : state) {
        drawer.draw(scene.frame, scene.store.slots());
        // Waits for the device to finish the frame.
        benchmark::DoNotOptimize((*device)->read_pixels({0, 0, 1, 1}));
    }
}
BENCHMARK(gpu_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void software_frame(benchmark::State& state) {
    Scene scene;
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    const render::RenderTarget target{pixels, kWidth, kHeight, kWidth * 4, true, {0, 0, kWidth, kHeight}};
    for (auto _ : state) {
        scene.store.render(scene.lists, scene.atlas, target);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(software_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
