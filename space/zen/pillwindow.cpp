/*
 * Drives one popup that shows the orb either in the screen's corner or in an alert's icon square.
 * consider_pill and begin_pill_alert_mode create the popup on first need, and tick_pill then calls
 * update_pill for each frame, which places, paints and chimes. The pill's `shown` and
 * `alert_anchor` are independent: either one keeps the frames coming, and the anchor wins when
 * both are set. The popup is hidden rather than destroyed, so later showings reuse it.
 */
#include "space/zen/pillwindow.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "plat/popup.h"
#include "plat/present.h"
#include "plat/window.h"
#include "space/zen/alertwindow.h"
#include "space/zen/chime.h"
#include "space/zen/orb.h"
#include "space/zen/state.h"

namespace zen {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPillFrame = std::chrono::nanoseconds(33'333'335);

// What the agents last said of each terminal: a terminal with a report
// has an agent session; busy as the report said.
std::vector<PillPane> pill_panes(const ZenState& zen, const ZenHost& host) {
    std::vector<PillPane> panes;
    for (const TerminalFacts& terminal : host.terminals()) {
        const auto state = zen.agent_busy.find(terminal.id);
        const bool reported = state != zen.agent_busy.end();
        // A report outranks the host's own facts: a terminal reported as not busy counts as idle
        // even if its `working` is true.
        const bool session = reported || terminal.session;
        const bool busy = reported ? state->second : terminal.working;
        panes.push_back({session, terminal.closing, busy});
    }
    return panes;
}

bool working(const ZenState& zen, const ZenHost& host) { return agents_working(pill_panes(zen, host)); }

// The agents at work, by the name the user knows them by.
std::string still_working(const ZenState& zen, const ZenHost& host) {
    std::vector<std::string_view> names;
    for (const TerminalFacts& terminal : host.terminals()) {
        if (terminal.closing) continue;
        const auto state = zen.agent_busy.find(terminal.id);
        // The && binds tighter than the conditional, so the fallback needs both `working` and
        // `session`. That matches pill_panes, where a terminal without a session has no say.
        const bool busy = state != zen.agent_busy.end() ? state->second : terminal.working && terminal.session;
        if (!busy) continue;
        names.push_back(terminal.agent == agents::AgentKind::Codex        ? "Codex"
                         : terminal.agent == agents::AgentKind::ClaudeCode ? "Claude"
                                                                           : "Your agent");
    }
    // Two agents of no known kind share one name, which still_working_phrase would read as a
    // single agent. Any second name beside "Your agent" therefore gives the plural here.
    if (std::find(names.begin(), names.end(), std::string_view("Your agent")) != names.end() && names.size() > 1)
        return "Your agents are still working";
    return still_working_phrase(names);
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

void consider_pill(ZenState& zen, const ZenHost& host) {
    // Work that starts again makes the next stop chime, whether the pill
    // or only its orb in an alert shows it.
    if (working(zen, host)) zen.pill.idle_since.reset();
    if (zen.pill.shown) {
        update_pill(zen, host);
        return;
    }
    const WindowPlace place = host.window_place();
    if (!zen.setting || zen.mode || place.stepped_aside || place.hidden_to_tray) return;
    if (!working(zen, host)) return;
    // The popup is made before the main window is hidden, so a failure here leaves the user with
    // the window still in place.
    if (!zen.pill.window) zen.pill.window = plat::create_popup_window(plat::PopupKind::Zen);
    if (!zen.pill.window) return;
    host.hide_window();
    zen.pill.shown = true;
    zen.pill.idle_since.reset();
    zen.pill.hover_since.reset();
    // An alert that is up is marked dirty whenever `shown` changes, here and in hide_pill.
    if (zen.alert.terminal) zen.alert.dirty = true;
    update_pill(zen, host);
}

// Does nothing unless the pill or the alert's orb is wanted and the popup exists, so callers need
// not check first.
void update_pill(ZenState& zen, const ZenHost& host) {
    Pill& pill = zen.pill;
    if ((!pill.shown && !pill.alert_anchor) || !pill.window) return;
    const Clock::time_point now = host.now();
    const double t = seconds(now - pill.started);
    const bool busy = working(zen, host);
    double idle = 0;
    if (busy) {
        pill.idle_since.reset();
    } else {
        // The chime sounds once as the agents stop.
        if (!pill.idle_since) {
            // An empty idle_since means this stop has not chimed yet. Setting it silences the
            // following frames and starts the idle time at 0, from which the lit orb fades in.
            play_chime();
            pill.idle_since = now;
        }
        idle = seconds(now - *pill.idle_since);
    }
    const float scale = host.ui_scale();
    if (pill.alert_anchor) {
        const OrbPlace place = alert_orb_place(*pill.alert_anchor, scale);
        // The popup is shown only after a picture was presented.
        if (place.size > 0 &&
            plat::present_layered(*pill.window, render_busy_orb(place.size, t, !busy, idle), place.size, place.size,
                                  plat::ScreenPoint{place.x, place.y}))
            plat::show_popup(*pill.window);
        // Hovering belongs to the corner pill; clearing it makes the phrases start from the first
        // one when the orb returns there.
        pill.hover_since.reset();
        return;
    }
    const PillGeometry geometry = pill_geometry(scale);
    const plat::WorkArea area = plat::popup_work_area(host.main_window());
    const PillPoint at = pill_position(geometry, area.rect.right(), area.rect.bottom());
    const plat::ScreenPoint pointer = plat::pointer_on_screen();
    // Once the agents stop, the hover is dropped even with the pointer still on the orb, so the
    // phrase goes. While they work, hover_since keeps the moment the pointer arrived, which lets
    // the phrases advance from frame to frame.
    if (busy && orb_hovered(geometry, at, pointer.x, pointer.y)) {
        if (!pill.hover_since) pill.hover_since = now;
    } else {
        pill.hover_since.reset();
    }
    // The font is parsed again only when the scale changes, not on each frame.
    if (!pill.font || pill.font_scale != scale) {
        pill.font = std::make_unique<render::SizedFont>(load_pill_font(scale));
        pill.font_scale = scale;
    }
    std::optional<double> hover;
    if (pill.hover_since) hover = seconds(now - *pill.hover_since);
    // The string from still_working is a temporary that lives until this statement ends. That is
    // long enough, as the result holds pixels and no view of the text.
    const std::vector<std::uint32_t> pixels =
        paint_pill(geometry, t, !busy, idle, hover, *pill.font, scale, still_working(zen, host));
    if (plat::present_layered(*pill.window, pixels, geometry.width(), geometry.orb, plat::ScreenPoint{at.x, at.y}))
        plat::show_popup(*pill.window);
}

void hide_pill(ZenState& zen) {
    if (!zen.pill.shown) return;
    if (zen.pill.window) plat::hide_popup(*zen.pill.window);
    zen.pill.shown = false;
    zen.pill.hover_since.reset();
    // If an alert still holds the orb, the empty next_tick makes the next tick_pill repaint at
    // once, which brings the popup back.
    zen.pill.next_tick.reset();
    if (zen.alert.terminal) zen.alert.dirty = true;
}

void begin_pill_alert_mode(ZenState& zen, const OrbAnchor& anchor, const ZenHost& host) {
    if (!zen.pill.window) zen.pill.window = plat::create_popup_window(plat::PopupKind::Zen);
    if (!zen.pill.window) return;
    // Set before update_pill, which uses it to choose the alert's square over the corner. A call
    // for a moved card simply replaces it.
    zen.pill.alert_anchor = anchor;
    update_pill(zen, host);
    // The card was just shown again: the orb goes in front of it.
    plat::raise_popup(*zen.pill.window);
}

void end_pill_alert_mode(ZenState& zen, const ZenHost& host) {
    if (!zen.pill.alert_anchor) return;
    // Cleared first, so that update_pill below paints the corner pill again.
    zen.pill.alert_anchor.reset();
    if (zen.pill.shown) {
        update_pill(zen, host);
    } else {
        if (zen.pill.window) plat::hide_popup(*zen.pill.window);
        zen.pill.next_tick.reset();
    }
}

void apply_pill_click(ZenState& zen, const ZenHost& host) {
    // The alert comes first, even while agents work. Otherwise a click counts only when the pill
    // is shown and the agents have stopped.
    if (zen.pill.alert_anchor && zen.alert.terminal) {
        apply_alert_click(zen, plat::ev::AlertClick{true}, host);
        return;
    }
    if (!zen.pill.shown || working(zen, host)) return;
    host.ask(ShowWindow{});
}

std::optional<Clock::time_point> tick_pill(ZenState& zen, Clock::time_point now, const ZenHost& host) {
    if (!zen.pill.shown && !zen.pill.alert_anchor) return std::nullopt;
    if (!zen.pill.next_tick || now >= *zen.pill.next_tick) {
        // Counted from `now`, not from the missed time, so a late call is not followed by a burst:
        // a frame due at 100 ms but run at 180 ms puts the next at about 213 ms.
        zen.pill.next_tick = now + kPillFrame;
        update_pill(zen, host);
    }
    return zen.pill.next_tick;
}

}  // namespace zen
