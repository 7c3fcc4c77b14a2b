// The same 1920 x 1080 frame as the software renderer's benchmark, drawn by
// the GPU path (SDL's OpenGL renderer where it starts; SDL's off-screen video
// without a display) beside the software renderer on one thread. The GPU
// path composes rounded boxes, shadows and the blur from band-rasterised
// patches, so this measures what that costs over plain textured triangles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "plat/gpu.h"
#include "plat/window.h"
#include "render/gpu.h"
#include "render/software.h"

namespace {

constexpr std::int32_t kWidth = 1920, kHeight = 1080;
constexpr std::uint32_t kAtlasSide = 512;
constexpr int kGlyphSide = 8;

std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

struct FrameBuilder {
    quorl::DrawLists lists;

    void quad(float x0, float y0, float x1, float y1, std::uint32_t colour, float mode, float radius, float border,
              float sigma, const float uv[4] = nullptr) {
        const auto base = std::uint32_t(lists.vertices.size());
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i) {
            quorl::DrawVertex v{};
            v.pos[0] = corners[i][0];
            v.pos[1] = corners[i][1];
            if (uv) {
                v.uv[0] = i == 1 || i == 2 ? uv[2] : uv[0];
                v.uv[1] = i >= 2 ? uv[3] : uv[1];
            }
            v.local[0] = corners[i][0] - cx;
            v.local[1] = corners[i][1] - cy;
            v.half[0] = (x1 - x0) / 2 - (mode == 2 ? 3 * sigma : 0);
            v.half[1] = (y1 - y0) / 2 - (mode == 2 ? 3 * sigma : 0);
            for (float& r : v.radii) r = radius;
            v.params[0] = mode == 2 ? sigma : border;
            v.params[1] = mode;
            v.colour = colour;
            v.border_colour = rgba(90, 90, 110, 255);
            lists.vertices.push_back(v);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) lists.indices.push_back(base + i);
    }
    void batch(std::uint32_t first, std::uint64_t texture = 0, float blur = 0) {
        lists.batches.push_back({{0, 0, float(kWidth), float(kHeight)}, texture, first,
                                 std::uint32_t(lists.indices.size()) - first, {blur, blur > 0 ? 14.0f : 0.0f}});
    }
};

quorl::DrawLists typical_frame() {
    std::mt19937 rng(42);
    FrameBuilder f;
    // Window background, two shadowed panels.
    f.quad(0, 0, kWidth, kHeight, rgba(24, 26, 30, 255), 4, 0, 0, 0);
    f.quad(80, 80, 980, 780, rgba(0, 0, 0, 140), 2, 12, 0, 16);
    f.quad(1000, 120, 1860, 900, rgba(0, 0, 0, 140), 2, 12, 0, 16);
    f.batch(0);
    // A frosted panel over what is drawn so far.
    f.batch(std::uint32_t(f.lists.indices.size()), 0, 24);
    // Boxes with borders, rounded fills and solid rows: a few thousand, the
    // sizes of buttons, fields and list rows, about one screen's area in all.
    std::uint32_t first = std::uint32_t(f.lists.indices.size());
    for (int i = 0; i < 3000; ++i) {
        const float x = float(rng() % (kWidth - 200)), y = float(rng() % (kHeight - 40));
        const float w = 16 + float(rng() % 100), h = 12 + float(rng() % 16);
        const int kind = i % 3;
        f.quad(x, y, x + w, y + h, rgba(40 + rng() % 60, 44 + rng() % 60, 52 + rng() % 60, kind == 2 ? 255 : 230),
               kind == 0 ? 1.0f : kind == 1 ? 3.0f : 4.0f, 6, 1, 0);
    }
    f.batch(first);
    // Text: glyph quads at one texel per pixel, in lines of 80 characters
    // spread over the window as paragraphs and labels are.
    first = std::uint32_t(f.lists.indices.size());
    const float texel = 1.0f / kAtlasSide;
    for (int i = 0; i < 6000; ++i) {
        const int line = i / 80, column = i % 80;
        const float x = 40 + float((line % 2) * 960 + column * kGlyphSide);
        const float y = 40 + float((line / 2) * 3 * kGlyphSide);
        const float gx = float(rng() % (kAtlasSide / kGlyphSide)) * kGlyphSide * texel;
        const float gy = float(rng() % (kAtlasSide / kGlyphSide)) * kGlyphSide * texel;
        const float uv[4] = {gx, gy, gx + kGlyphSide * texel, gy + kGlyphSide * texel};
        f.quad(x, y, x + kGlyphSide, y + kGlyphSide, rgba(220, 222, 228, 255), 0, 0, 0, 0, uv);
    }
    f.batch(first);
    f.lists.batches[1].clip[0] = 300;
    f.lists.batches[1].clip[1] = 200;
    f.lists.batches[1].clip[2] = 600;
    f.lists.batches[1].clip[3] = 400;
    return f.lists;
}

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
