// One built frame of the space view: four canvas cards with their headers,
// the grid header, the strip, the status row and an open Log & Stats panel
// over a session log of 5,000 lines, in a main window of 1600 x 1000. Each
// iteration marks the overlay dirty so the whole frame is built again (the
// fingerprint alone would skip it). It must stay under 1 ms. Beside it, the
// same frame without the space view (the title bar only), the floor every
// built frame pays.
//
// Run: tools/bench --benchmark_filter=SpaceView

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "space/views/overlay.h"
#include "ui/quorl.h"

namespace {

views::FrameInput space_input(bool with_space) {
    views::FrameInput in;
    in.client_width = 1600;
    in.client_height = 1000;
    in.scale = 1;
    in.colours.ui_background = 0x1b1b1f;
    in.colours.ui_foreground = 0xe6e6e6;
    in.colours.accent = 0x4f8cff;
    in.flags.tabs = {{"tessaloo", 0, true}, {"site", 1, false}};
    if (!with_space) return in;
    views::SpaceInput& s = in.space.emplace();
    for (std::uint32_t i = 0; i < 4; ++i) {
        views::CardItem c;
        c.node = i + 1;
        c.kind = i == 3 ? views::CardKind::collapsed : views::CardKind::expanded;
        c.header = {static_cast<std::int32_t>(20 + i * 390), 90, 380, 34};
        c.name = "terminal " + std::to_string(i + 1);
        c.icon = "\xEE\x88\x8A";
        c.number = i + 1;
        c.activity = static_cast<views::Activity>(i % 4);
        c.focused = i == 0;
        s.cards.push_back(c);
    }
    s.grid_header = {{0, 40, 1600, 40}, 1, 1};
    s.strip = {0, 0, "Claude", "1-2 of 4", {0, 900, 1600, 30}, 0, 4};
    views::StatusModel status;
    status.row = {0, 970, 1600, 30};
    status.item = "4 terminals";
    status.languages = views::LanguageSummary{{{"C++", 900000, 0xf34b7d}, {"Shell", 20000, 0x89e051}}, 1200, 80, true};
    s.status = status;
    views::LogPanelModel log;
    log.rect = {1100, 500, 480, 380};
    log.open = true;
    log.working = 2;
    log.idle = 2;
    log.lines = std::make_shared<quorl::LogBuffer>(5000, 1 << 20);
    for (int i = 0; i < 5000; ++i)
        log.lines->push(quorl::LogLevel::info, "server: GET /api/items/" + std::to_string(i * 37) + " 200");
    s.log = log;
    return in;
}

void built_frames(benchmark::State& state, bool with_space) {
    const views::FrameInput input = space_input(with_space);
    quorl::Ctx ctx;
    views::Overlay overlay;
    auto now = views::Clock::now();
    for (int i = 0; i < 120; ++i) {
        now += std::chrono::milliseconds(16);
        views::overlay_frame(overlay, ctx, input, now);
    }
    for (auto _ : state) {
        now += std::chrono::milliseconds(16);
        overlay.dirty = true;
        benchmark::DoNotOptimize(views::overlay_frame(overlay, ctx, input, now));
        overlay.actions.clear();
    }
}

void BM_SpaceView_FourCardsAndLog(benchmark::State& state) { built_frames(state, true); }
void BM_SpaceView_TitleBarOnly(benchmark::State& state) { built_frames(state, false); }

BENCHMARK(BM_SpaceView_FourCardsAndLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpaceView_TitleBarOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
