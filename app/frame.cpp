#include "app/frame.h"

#include <cstdio>
#include <string>

#include "app/record.h"
#include "app/splash.h"
#include "plat/present.h"
#include "plat/window.h"

namespace app {

namespace {

constexpr auto stats_interval = std::chrono::seconds(1);

void apply(App& app, AppEvent& event) {
    if (auto* output = std::get_if<PaneOutput>(&event)) {
        ++app.output_chunks;
        record_pane_output(output->pane, output->bytes);
    }
    // Panes, dialogs and the Zen pipe apply their events here once they exist.
}

// Builds the main window's frame and puts it on the screen. This is where the
// UI library's frame and its software renderer take over from the splash.
void paint_and_present(App& app) {
    plat::ClientSize size = plat::client_size(app.main_window);
    app.frame_width = size.width;
    app.frame_height = size.height;
    const core::TerminalPalette& palette = app.palettes[static_cast<std::size_t>(app.theme)];
    paint_splash(app.frame, size.width, size.height, app.ui_scale,
                 {palette.ui_background, palette.header_background, palette.accent, palette.on_accent});
    if (!app.frame.empty())
        plat::present(app.main_window, app.frame, size.width, {0, 0, size.width, size.height});
    ++app.draws;
    app.needs_frame = false;
}

void write_stats_line(AppHost& host) {
    std::string line = "stats: " + std::to_string(host.app.draws) + " draws, " +
                       std::to_string(host.app.output_chunks) + " output chunks, animating=false\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    host.app.draws = 0;
    host.app.output_chunks = 0;
}

}  // namespace

void drain_app_events(AppHost& host) {
    while (std::optional<AppEvent> event = host.events.try_receive()) apply(host.app, *event);
}

plat::LoopControl frame_driver(AppHost& host, const plat::WindowEvent& event) {
    App& app = host.app;
    drain_app_events(host);
    if (std::holds_alternative<plat::ev::CloseRequested>(event) ||
        std::holds_alternative<plat::ev::SessionEnding>(event))
        return plat::LoopControl::exit();
    if (std::holds_alternative<plat::ev::ShowApp>(event)) {
        plat::show_window(app.main_window);
        app.needs_frame = true;
    }
    if (std::holds_alternative<plat::ev::Resized>(event) || std::holds_alternative<plat::ev::RedrawRequested>(event) ||
        std::holds_alternative<plat::ev::Focus>(event))
        app.needs_frame = true;

    if (std::holds_alternative<plat::ev::Idle>(event) && app.needs_frame) paint_and_present(app);

    if (!host.stats) return plat::LoopControl::wait();
    auto now = std::chrono::steady_clock::now();
    if (now - host.stats_stamp >= stats_interval) {
        write_stats_line(host);
        host.stats_stamp = now;
    }
    return plat::LoopControl::wait_until(host.stats_stamp + stats_interval);
}

}  // namespace app
