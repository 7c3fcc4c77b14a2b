#pragma once
// The Zen pill's window: with the `zen` setting on, the main window steps
// aside while every agent works and the pill's orb sits in the screen's
// corner; a chime sounds once when the agents stop, and a click on the pill
// then brings the window back.

#include <chrono>
#include <memory>
#include <optional>

#include "plat/window_handle.h"
#include "render/fonts.h"
#include "space/zen/host.h"
#include "space/zen/pill.h"

namespace zen {

struct ZenState;

struct Pill {
    std::optional<plat::WindowHandle> window;
    bool shown = false;  // the main window has stepped aside for the pill
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> idle_since, hover_since;
    std::unique_ptr<render::SizedFont> font;
    float font_scale = 0;
    std::optional<std::chrono::steady_clock::time_point> next_tick;
    // Alert mode: the orb alone, in the alert card's icon square.
    std::optional<OrbAnchor> alert_anchor;
};

// After an agent's report: the window steps aside for the pill once every
// agent works (the `zen` setting on, the window shown); a shown pill is
// brought up to date.
void consider_pill(ZenState& zen, const ZenHost& host);
// Paints and places the pill.
void update_pill(ZenState& zen, const ZenHost& host);
// The window came back: the pill goes.
void hide_pill(ZenState& zen);
// A click on the pill brings the window back once the agents stopped; on
// the orb in an alert it opens the alert's terminal.
void apply_pill_click(ZenState& zen, const ZenHost& host);
// The alert came up (or moved) with its icon square free for the orb.
void begin_pill_alert_mode(ZenState& zen, const OrbAnchor& anchor, const ZenHost& host);
// The alert went: the orb goes back to the pill's corner, or away.
void end_pill_alert_mode(ZenState& zen, const ZenHost& host);
// About 30 frames a second while the pill or its orb is shown; its next frame.
std::optional<std::chrono::steady_clock::time_point> tick_pill(ZenState& zen, std::chrono::steady_clock::time_point now,
                                                               const ZenHost& host);

}  // namespace zen
