// The main window's frame on the software path: a full 240 x 60 pane of
// coloured text painted from its grid, and one line of pane output applied
// and the whole 1280 x 800 window painted again (everything but the copy to
// the screen).

#include <benchmark/benchmark.h>

#include <string>

#include "app/app.h"
#include "app/frame.h"
#include "app/layout.h"
#include "app/panes/pane.h"
#include "app/panes/termpaint.h"
#include "core/palette.h"
#include "term/vt.h"

namespace {

// Rows of words in the sixteen colours, some on coloured backgrounds.
std::string coloured_screen(int cols, int rows) {
    std::string out;
    for (int r = 0; r < rows; ++r) {
        int col = 0;
        for (int w = 0; col + 8 <= cols; ++w, col += 8) {
            out += "\x1b[" + std::to_string(30 + (r + w) % 8) + (w % 5 == 0 ? ";44" : "") + "m";
            out += "word" + std::to_string(w % 10) + "  ";
            out += "\x1b[0m";
        }
        if (r + 1 < rows) out += "\r\n";
    }
    return out;
}

void BM_FullPane240x60(benchmark::State& state) {
    render::SizedFont font = app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1);
    const core::TerminalPalette palette = core::builtin_palettes()[core::kThemeDark];
    term::Terminal grid = term::new_terminal(240, 60);
    term::vt_parse(grid, coloured_screen(240, 60));
    const std::int32_t width = 240 * font.cell_width, height = 60 * font.line_height;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    app::PaneLook look;
    look.palette = &palette;
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), palette.background);
        render::Canvas canvas = render::canvas_over(pixels.data(), width, height);
        benchmark::DoNotOptimize(app::paint_pane(canvas, font, grid, look, 0, 0));
        benchmark::ClobberMemory();
    }
    state.counters["width"] = width;
    state.counters["height"] = height;
}
BENCHMARK(BM_FullPane240x60)->Unit(benchmark::kMillisecond);

void BM_OutputLineToFrame(benchmark::State& state) {
    app::App app;
    app.settings.palettes = core::builtin_palettes();
    app.screen.frame_width = 1280;
    app.screen.frame_height = 800;
    app.terminals.pane_fonts.current.pane = std::make_unique<render::SizedFont>(app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1));
    app.ui.font = std::make_unique<render::SizedFont>(render::load_ui_font(13, false, false));
    app::Pane pane;
    pane.grid = term::new_terminal(151, 34);
    term::vt_parse(pane.grid, coloured_screen(151, 34));
    app.terminals.panes.push_back(std::move(pane));
    const std::string line = "\r\n\x1b[32mok\x1b[0m  build step finished in 12 ms";
    // Range 0: the whole window is painted; 1: only the pane's card, as pane output does.
    const std::optional<core::Rect> region =
        state.range(0) == 1 ? std::optional(app::app_pane_cards(app).at(0).card) : std::nullopt;
    app::paint_frame(app);
    for (auto _ : state) {
        app::apply_pane_output(app.terminals.panes[0], line);
        app::paint_frame(app, region);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OutputLineToFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
