#pragma once
// The frame driver: handles each window event on the UI thread, applies the
// background results, paints and presents the main window's frame, and says
// how the loop may sleep.

#include <chrono>

#include "app/app.h"
#include "plat/events.h"

namespace app {

plat::LoopControl frame_driver(AppHost& host, const plat::WindowEvent& event);

// Starts the hook and note relay and builds the fonts; the window opens on
// the start page.
void start_terminals(App& app);
// Puts the program's hooks into the coding agents' settings on a thread of
// its own; what could not be changed comes back as toasts.
void start_hook_install(const WakeHandle& wake);
// Starts showing frames on the GPU where the `gpu` setting allows and a
// device starts, else in software.
void start_presenting(App& app);

// Paints the main window into app.screen.frame at app.screen.frame_width x frame_height:
// the whole of it, or only what lies inside `region`.
void paint_frame(App& app, std::optional<core::Rect> region = std::nullopt);

// Takes every App event waiting in the channel and applies it.
void drain_app_events(AppHost& host);

// Parses the output waiting in the panes' buffers, a slice of each pane in
// turn, until none is left or `until` has passed. True when output is left
// for the next turn.
bool parse_waiting_output(App& app, std::chrono::steady_clock::time_point until);

}  // namespace app
