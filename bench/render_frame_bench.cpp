// A full 1920 x 1080 frame of a typical UI through the software renderer:
// a few thousand boxes and fills, a few thousand glyph quads from the atlas,
// two large shadows and one backdrop blur, on 1 and on 8 band threads. The
// CPU column is the process's CPU time summed over all its threads, so that
// what threads cost beside the wall time shows. The renderer keeps shapes'
// shaded edges from frame to frame, so the steady frame is what full_frame
// times; first_two_frames times a new renderer's first two.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/typical_frame.h"
#include "render/software.h"

namespace {
using namespace bench;

void full_frame(benchmark::State& state) {
    render::SoftwareRenderer renderer(static_cast<std::uint32_t>(state.range(0)));
    std::vector<std::uint8_t> atlas(kAtlasSide * kAtlasSide);
    std::mt19937 rng(3);
    for (auto& b : atlas) b = (rng() % 3 == 0) ? 0 : std::uint8_t(rng());
    const std::uint64_t atlas_id = renderer.create_texture(kAtlasSide, kAtlasSide, 1, atlas.data(), atlas.size());
    const quorl::DrawLists lists = typical_frame();
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    const render::RenderTarget target{pixels, kWidth, kHeight, kWidth * 4, true, {0, 0, kWidth, kHeight}};
    for (auto _ : state) {
        renderer.render(lists, atlas_id, target);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(full_frame)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The first two frames of a new renderer on one thread: the shapes are
// shaded as they are drawn in the first and their edges kept in the second,
// which later frames then draw from.
void first_two_frames(benchmark::State& state) {
    std::vector<std::uint8_t> atlas(kAtlasSide * kAtlasSide);
    std::mt19937 rng(3);
    for (auto& b : atlas) b = (rng() % 3 == 0) ? 0 : std::uint8_t(rng());
    const quorl::DrawLists lists = typical_frame();
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    const render::RenderTarget target{pixels, kWidth, kHeight, kWidth * 4, true, {0, 0, kWidth, kHeight}};
    for (auto _ : state) {
        render::SoftwareRenderer renderer(1);
        const std::uint64_t atlas_id = renderer.create_texture(kAtlasSide, kAtlasSide, 1, atlas.data(), atlas.size());
        renderer.render(lists, atlas_id, target);
        renderer.render(lists, atlas_id, target);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(first_two_frames)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
