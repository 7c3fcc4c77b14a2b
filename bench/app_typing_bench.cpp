// Typing latency on the software path: a key is encoded and written to a
// pane's pseudo-console, the echo is read back, applied to the pane's grid,
// and the pane's card is painted (everything but the copy to the screen).
// The pane runs `cat`, so the echo comes from the terminal line discipline
// as it does for a shell reading a line.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/app.h"
#include "app/frame.h"
#include "app/layout.h"
#include "term/keys.h"
#include "app/panes/pane.h"
#include "core/palette.h"
#include "plat/pty.h"

namespace {

void BM_KeyToPaintedFrame(benchmark::State& state) {
    plat::PaneLaunch launch;
    launch.program = "cat";
    launch.cols = 151;
    launch.rows = 34;
    auto process = plat::open_pseudo_console(launch);
    if (!process) {
        state.SkipWithError(process.error().c_str());
        return;
    }
    app::App app;
    app.settings.palettes = core::builtin_palettes();
    app.screen.frame_width = 1280;
    app.screen.frame_height = 800;
    app.terminals.pane_fonts.current.pane = std::make_unique<render::SizedFont>(app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1));
    app::Pane pane;
    pane.grid = term::new_terminal(151, 34);
    app.terminals.panes.push_back(std::move(pane));
    const core::Rect card = app::app_pane_cards(app).at(0).card;
    app::paint_frame(app);

    char buffer[8192];
    std::int64_t typed = 0;
    for (auto _ : state) {
        // A line's worth of keys, then Enter, keeps the line discipline's buffer small.
        const bool enter = ++typed % 60 == 0;
        const std::string bytes =
            term::encode_key(enter ? std::variant<plat::KeyCode, std::string>(plat::KeyCode::Enter)
                                  : std::variant<plat::KeyCode, std::string>(std::string("x")),
                            {}, false);
        if (!process->input.write(bytes)) {
            state.SkipWithError("the pane's program went away");
            break;
        }
        std::size_t got = process->output.read(buffer, sizeof buffer);
        if (got == 0) {
            state.SkipWithError("no echo");
            break;
        }
        app::apply_pane_output(app.terminals.panes[0], std::string_view(buffer, got));
        app::paint_frame(app, card);
        benchmark::ClobberMemory();
    }
    process->input.close();
    process->console.close();
    process->process.wait();
}
BENCHMARK(BM_KeyToPaintedFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
