// Resolves a screenful of terminal cell colours against a palette, with and
// without snapping exact colours to the theme, and reads the default
// config.toml. No other library does this work, so there is no comparison.
//
// Run: tools/bench --benchmark_filter='Resolve|Settings'

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/config.h"
#include "core/palette.h"

namespace {

// 200 x 60 cells: a mix of default, ANSI and exact colours like a busy
// program's output.
std::vector<core::CellColour> screen_colours() {
    std::mt19937 random(7);
    std::vector<core::CellColour> cells(200 * 60);
    for (auto& cell : cells) {
        switch (random() % 4) {
            case 0: cell = random() % 2; break;
            case 1: cell = (static_cast<core::CellColour>(random() % 16) << 8) | 2; break;
            default: cell = (static_cast<core::CellColour>(random() & 0xFFFFFF) << 32) | 3; break;
        }
    }
    return cells;
}

void resolve_screen(benchmark::State& state, bool snap) {
    core::TerminalPalette palette = core::builtin_palettes()[core::kThemeDark];
    palette.theme_colors = snap;
    auto cells = screen_colours();
    for (auto _ : state) {
        core::TermColour sum = 0;
        for (auto cell : cells) sum += core::resolve_colour(palette, cell);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cells.size()));
}

void BM_ResolveExact(benchmark::State& state) { resolve_screen(state, false); }
void BM_ResolveSnapped(benchmark::State& state) { resolve_screen(state, true); }

void BM_SettingsFromDefaultText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core::parse_settings(core::kDefaultConfigText));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * core::kDefaultConfigText.size()));
}

}  // namespace

BENCHMARK(BM_ResolveExact);
BENCHMARK(BM_ResolveSnapped);
BENCHMARK(BM_SettingsFromDefaultText);
BENCHMARK_MAIN();
