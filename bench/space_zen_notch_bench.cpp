// One notch frame at 2x scale: the state step, the layout, the paint of
// face, chips and buttons (two of them glowing) and the layered image, over
// a window of eight terminals; the orb at the pill's size; and a whole pill
// frame, its orb and its phrase bubble, at 1x and 2x.

#include <benchmark/benchmark.h>

#include <vector>

#include "render/canvas.h"
#include "space/zen/notch.h"
#include "space/zen/notchlayout.h"
#include "space/zen/notchpaint.h"
#include "space/zen/orb.h"
#include "space/zen/pill.h"

namespace {

void notch_frame(benchmark::State& state) {
    const float scale = 2;
    zen::NotchFonts fonts = zen::load_notch_fonts(scale);
    zen::NotchTime now{std::chrono::seconds(10)};
    zen::NotchState notch = zen::new_notch_state(now, 99);
    notch.zen = true;
    notch.per_page = zen::kZenCapsulesPerPage;
    std::vector<zen::NotchCapsule> capsules;
    for (std::uint64_t i = 0; i < 8; ++i) capsules.push_back({i + 1, i == 2 || i == 6, false});
    for (auto _ : state) {
        now += zen::kNotchFrame;
        zen::advance_notch(notch, capsules, false, now);
        zen::NotchLayoutInput in;
        in.capsules = capsules.size();
        in.per_page = notch.per_page;
        in.zen = true;
        in.scale = scale;
        in.digit_width = zen::notch_digit_width(fonts, 2);
        in.work_width = 2560;
        in.work_height = 1400;
        const zen::NotchLayout layout = zen::notch_layout(in);
        std::vector<std::uint32_t> content(static_cast<std::size_t>(layout.window_width) * layout.window_height, 0);
        render::Canvas canvas = render::canvas_over(content.data(), layout.window_width, layout.window_height);
        zen::paint_notch(notch, canvas, layout, capsules, fonts, nullptr, now, {0, 0});
        benchmark::DoNotOptimize(zen::notch_image(layout, content));
    }
}
BENCHMARK(notch_frame)->Unit(benchmark::kMicrosecond);

// The pill's busy orb, lit, at 56 design pixels and 2x scale.
void pill_orb_frame(benchmark::State& state) {
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        benchmark::DoNotOptimize(zen::render_busy_orb(112, t, true, 2));
    }
}
BENCHMARK(pill_orb_frame)->Unit(benchmark::kMicrosecond);

// One pill frame while hovered: the orb and the phrase in its bubble.
void pill_frame(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0));
    const zen::PillGeometry geometry = zen::pill_geometry(scale);
    render::SizedFont font = zen::load_pill_font(scale);
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 30;
        benchmark::DoNotOptimize(zen::paint_pill(geometry, t, false, 0, 1.5 + t, font, scale));
    }
}
BENCHMARK(pill_frame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
