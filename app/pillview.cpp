/*
 * Runs the pill's popup window from what the agents report, with all its state in app.pill.
 * consider_zen_pill swaps the main window for the pill, tick_zen_pill repaints it frame by frame,
 * and both draw through update_zen_pill. The same popup window also serves an alert: while
 * alert_anchor is set it shows the orb alone, whether or not the pill is shown. idle_since links
 * the paints, as it records that the chime has sounded and how long the agents have been idle.
 */
#include "app/pillview.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/alertview.h"
#include "app/app.h"
#include "app/mainwindow.h"
#include "app/notchview.h"
#include "plat/popup.h"
#include "plat/present.h"
#include "plat/window.h"
#include "space/zen/chime.h"
#include "space/zen/orb.h"
#include "space/zen/pill.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPillFrame = std::chrono::nanoseconds(33'333'335);

// What the agents last said of each pane: a pane with a report has an
// agent session; busy as the report said.
std::vector<zen::PillPane> pill_panes(const App& app) {
    // A report outranks the pane's own flag: a pane reported as not busy counts as idle even while
    // pane.working is true. Without a report, pane.working and pane.agent_session decide.
    std::vector<zen::PillPane> panes;
    for (const Pane& pane : app.panes) {
        const auto state = app.zen_states.find(pane.id);
        const bool reported = state != app.zen_states.end();
        const bool session = reported || pane.agent_session.has_value();
        const bool busy = reported ? state->second : pane.working;
        panes.push_back({session, pane.closing, busy});
    }
    return panes;
}

bool working(const App& app) { return zen::agents_working(pill_panes(app)); }

// The agents at work, by the name the user knows them by.
std::string still_working(const App& app) {
    std::vector<std::string_view> agents;
    for (const Pane& pane : app.panes) {
        if (pane.closing) continue;
        const auto state = app.zen_states.find(pane.id);
        const bool busy = state != app.zen_states.end() ? state->second : pane.working && pane.agent_session;
        if (!busy) continue;
        agents.push_back(pane.agent == AgentCode::Codex        ? "Codex"
                         : pane.agent == AgentCode::ClaudeCode ? "Claude"
                                                               : "Your agent");
    }
    // Names cannot be listed beside an unnamed agent, so "Codex" with "Your agent" becomes the
    // general plural. A lone "Your agent" goes on to the phrase below.
    if (std::find(agents.begin(), agents.end(), std::string_view("Your agent")) != agents.end() && agents.size() > 1)
        return "Your agents are still working";
    return zen::still_working_phrase(agents);
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

void consider_zen_pill(App& app) {
    // Work that starts again makes the next stop chime, whether the pill
    // or only its orb in an alert shows it.
    if (working(app)) app.pill.idle_since.reset();
    if (app.pill.shown) {
        update_zen_pill(app);
        return;
    }
    if (!app.zen_setting || app.zen_mode || app.placement.stepped_aside || app.placement.hidden_to_tray) return;
    if (!working(app)) return;
    if (!app.pill.window) app.pill.window = plat::create_popup_window(plat::PopupKind::Zen);
    // Checked before the main window is hidden, so a popup that could not be created leaves the
    // user with a window.
    if (!app.pill.window) return;
    plat::hide_window(app.main_window);
    app.pill.shown = true;
    app.pill.idle_since.reset();
    app.pill.hover_since.reset();
    if (app.alert.pane) app.alert.dirty = true;
    update_zen_pill(app);
}

void update_zen_pill(App& app) {
    if ((!app.pill.shown && !app.pill.alert_anchor) || !app.pill.window) return;
    const Clock::time_point now = Clock::now();
    const double t = seconds(now - app.pill.started);
    const bool busy = working(app);
    double idle = 0;
    if (busy) {
        app.pill.idle_since.reset();
    } else {
        // The chime sounds once as the agents stop.
        if (!app.pill.idle_since) {
            zen::play_chime();
            // Setting idle_since is what keeps the chime to one per stop: later paints find it set
            // until work resets it. If the agents are first seen idle at 10.0 s, that paint gets
            // an idle time of 0 and one at 10.5 s gets 0.5.
            app.pill.idle_since = now;
        }
        idle = seconds(now - *app.pill.idle_since);
    }
    const float scale = app.ui_scale;
    // The alert comes first even when the pill is shown as well, because both share one window.
    // The popup is shown only once its pixels were presented.
    if (app.pill.alert_anchor) {
        const zen::OrbPlace place = zen::alert_orb_place(*app.pill.alert_anchor, scale);
        if (place.size > 0 &&
            plat::present_layered(*app.pill.window, zen::render_busy_orb(place.size, t, !busy, idle), place.size,
                                  place.size, plat::ScreenPoint{place.x, place.y}))
            plat::show_popup(*app.pill.window);
        app.pill.hover_since.reset();
        return;
    }
    const zen::PillGeometry geometry = zen::pill_geometry(scale);
    const plat::WorkArea area = plat::popup_work_area(app.main_window);
    const zen::PillPoint at = zen::pill_position(geometry, area.rect.right(), area.rect.bottom());
    const plat::ScreenPoint pointer = plat::pointer_on_screen();
    // Hovering counts only while agents work. The first moment over the orb is kept, so the time
    // passed to paint_pill grows until the pointer leaves or work stops.
    if (busy && zen::orb_hovered(geometry, at, pointer.x, pointer.y)) {
        if (!app.pill.hover_since) app.pill.hover_since = now;
    } else {
        app.pill.hover_since.reset();
    }
    // The font is loaded again only when the UI scale differs from the one it was loaded for.
    if (!app.pill.font || app.pill.font_scale != scale) {
        app.pill.font = std::make_unique<render::SizedFont>(zen::load_pill_font(scale));
        app.pill.font_scale = scale;
    }
    std::optional<double> hover;
    if (app.pill.hover_since) hover = seconds(now - *app.pill.hover_since);
    const std::vector<std::uint32_t> pixels =
        zen::paint_pill(geometry, t, !busy, idle, hover, *app.pill.font, scale, still_working(app));
    if (plat::present_layered(*app.pill.window, pixels, geometry.width(), geometry.orb, plat::ScreenPoint{at.x, at.y}))
        plat::show_popup(*app.pill.window);
}

void hide_zen_pill(App& app) {
    if (!app.pill.shown) return;
    if (app.pill.window) plat::hide_popup(*app.pill.window);
    app.pill.shown = false;
    app.pill.hover_since.reset();
    // Without a due time the next tick paints at once instead of waiting out an old frame.
    app.pill.next_tick.reset();
    if (app.alert.pane) app.alert.dirty = true;
}

void begin_pill_alert_mode(App& app, const zen::OrbAnchor& anchor) {
    if (!app.pill.window) app.pill.window = plat::create_popup_window(plat::PopupKind::Zen);
    if (!app.pill.window) return;
    // Set before the update, which would otherwise draw the corner pill or return early. A second
    // call with a moved anchor simply replaces the first.
    app.pill.alert_anchor = anchor;
    update_zen_pill(app);
    // The card was just shown again: the orb goes in front of it.
    plat::raise_popup(*app.pill.window);
}

void end_pill_alert_mode(App& app) {
    if (!app.pill.alert_anchor) return;
    // Cleared first so that the update below takes the corner pill's path.
    app.pill.alert_anchor.reset();
    if (app.pill.shown) {
        update_zen_pill(app);
    } else {
        if (app.pill.window) plat::hide_popup(*app.pill.window);
        app.pill.next_tick.reset();
    }
}

void apply_pill_click(App& app) {
    if (app.pill.alert_anchor && app.alert.pane) {
        apply_alert_click(app, plat::ev::AlertClick{true});
        return;
    }
    // While agents work, a click on the corner pill does nothing.
    if (!app.pill.shown || working(app)) return;
    show_main_window(app, app.placement, WindowHooks{[] { return true; }, [&app] { hide_app_notch(app); }, [] {}});
}

std::optional<Clock::time_point> tick_zen_pill(App& app, Clock::time_point now) {
    if (!app.pill.shown && !app.pill.alert_anchor) return std::nullopt;
    if (!app.pill.next_tick || now >= *app.pill.next_tick) {
        // The next frame counts from now, not from the missed due time, so a late tick causes no
        // burst of catch-up paints: due at 0 ms but run at 50 ms, the next falls at about 83 ms. A
        // call before the due time paints nothing and returns the same time again.
        app.pill.next_tick = now + kPillFrame;
        update_zen_pill(app);
    }
    return app.pill.next_tick;
}

}  // namespace app
