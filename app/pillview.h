#pragma once
// The Zen pill as the App uses it: with the `zen` setting on, the main
// window steps aside while every agent works and the pill's orb sits in
// the screen's corner; a chime sounds once when the agents stop, and a click
// on the pill then brings the window back.

#include <chrono>
#include <memory>
#include <optional>

#include "plat/window_handle.h"
#include "render/fonts.h"
#include "space/zen/pill.h"

namespace app {

struct App;

struct AppPill {
    std::optional<plat::WindowHandle> window;
    bool shown = false;  // the main window has stepped aside for the pill
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> idle_since, hover_since;
    std::unique_ptr<render::SizedFont> font;
    float font_scale = 0;
    std::optional<std::chrono::steady_clock::time_point> next_tick;
    // Alert mode: the orb alone, in the alert card's icon square.
    std::optional<zen::OrbAnchor> alert_anchor;
};

// After an agent's report: the window steps aside for the pill once every
// agent works (the `zen` setting on, the window shown); a shown pill is
// brought up to date.
void consider_zen_pill(App& app);
// Paints and places the pill.
void update_zen_pill(App& app);
// The window came back: the pill goes.
void hide_zen_pill(App& app);
// A click on the pill brings the window back once the agents stopped; on
// the orb in an alert it opens the alert's pane.
void apply_pill_click(App& app);
// The alert came up (or moved) with its icon square free for the orb.
void begin_pill_alert_mode(App& app, const zen::OrbAnchor& anchor);
// The alert went: the orb goes back to the pill's corner, or away.
void end_pill_alert_mode(App& app);
// About 30 frames a second while the pill or its orb is shown; its next frame.
std::optional<std::chrono::steady_clock::time_point> tick_zen_pill(App& app, std::chrono::steady_clock::time_point now);

}  // namespace app
