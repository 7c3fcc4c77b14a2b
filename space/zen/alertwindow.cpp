/*
 * Runs the one alert held in ZenState from its raising to its end. raise_alert only records it and
 * marks it dirty; update_alert then paints and places it, and does so again after each change that
 * sets the mark. The deadline in tick_alert, a click, or the loss of the terminal all end it
 * through dismiss_alert, which also releases the pill. The windows and fonts are made on first
 * need and kept for later alerts.
 */
#include "space/zen/alertwindow.h"

#include <cmath>
#include <string>
#include <vector>

#include "plat/present.h"
#include "plat/window.h"
#include "space/zen/pill.h"
#include "space/zen/pillwindow.h"
#include "space/zen/state.h"

namespace zen {

namespace {

std::string agent_name(agents::AgentKind agent) {
    if (agent == agents::AgentKind::Codex) return "Codex";
    if (agent == agents::AgentKind::ClaudeCode) return "Claude";
    return "Your agent";
}

// The orb stands in the card's icon square while the pill serves the
// agents or Zen mode is on; the card then leaves the square empty.
bool orb_in_card(const ZenState& zen) { return zen.mode || zen.pill.shown; }

}  // namespace

std::size_t other_agents_waiting(const std::map<std::uint64_t, bool>& agent_busy,
                                 const std::vector<TerminalFacts>& terminals, std::uint64_t shown) {
    // An agent that reported itself busy counts only if it also wants attention; one that reported
    // itself idle counts at once. A terminal with no report, session or known agent is skipped
    // even when its bell rang.
    std::size_t count = 0;
    for (const TerminalFacts& t : terminals) {
        if (t.id == shown || t.closing) continue;
        const auto report = agent_busy.find(t.id);
        const bool reported = report != agent_busy.end();
        const bool agent = reported || t.session || t.agent != agents::AgentKind::None;
        if (agent && (t.attention || (reported && !report->second))) ++count;
    }
    return count;
}

// Replaces an alert that is already up, and its eight seconds start anew.
void raise_alert(ZenState& zen, std::uint64_t terminal, AlertKind kind, const ZenHost& host) {
    zen.alert.terminal = terminal;
    zen.alert.kind = kind;
    zen.alert.dirty = true;
    zen.alert.deadline = host.now() + alert_lifetime;
}

// The popups are hidden, not given up, so the next alert can use them again. An unset terminal is
// what marks the alert as down for the other functions.
void dismiss_alert(ZenState& zen, const ZenHost& host) {
    Alert& alert = zen.alert;
    if (alert.window) plat::hide_popup(alert.window->window);
    if (alert.close_button) plat::hide_popup(*alert.close_button);
    alert.terminal.reset();
    alert.dirty = false;
    alert.close_hovered = false;
    alert.deadline.reset();
    alert.orb_square.reset();
    end_pill_alert_mode(zen, host);
}

void update_alert(ZenState& zen, const ZenHost& host) {
    Alert& alert = zen.alert;
    if (!alert.terminal) return;
    const std::vector<TerminalFacts> terminals = host.terminals();
    const TerminalFacts* terminal = nullptr;
    // Looked up before the dirty check, so that an alert whose terminal closes goes away even when
    // nothing else has changed.
    for (const TerminalFacts& facts : terminals)
        if (facts.id == *alert.terminal && !facts.closing) {
            terminal = &facts;
            break;
        }
    if (!terminal) {
        dismiss_alert(zen, host);  // its terminal has gone
        return;
    }
    if (!alert.dirty) return;
    alert.dirty = false;
    const std::size_t others = other_agents_waiting(zen.agent_busy, terminals, terminal->id);
    const std::optional<std::string> space = host.space_name(terminal->id);
    const AlertTexts texts = alert_texts(alert.kind, agent_name(terminal->agent), host.title(terminal->id),
                                         space ? std::optional<std::string_view>(*space) : std::nullopt, others);
    if (!alert.window) alert.window = plat::create_alert_window();
    if (!alert.close_button) alert.close_button = plat::create_popup_window(plat::PopupKind::AlertClose);
    if (!alert.window) return;
    const float s = host.ui_scale();
    // Glyphs are built for one scale, so a changed interface scale needs new faces.
    if (!alert.faces || alert.faces->scale != s) alert.faces = std::make_unique<AlertFaces>(load_alert_faces(s));
    const bool light = plat::system_uses_light_theme();  // the alert follows the system, not the app
    const bool orb = orb_in_card(zen);
    const AlertCard card = paint_alert_card(*alert.faces, texts, alert.kind, light, orb);

    const plat::WorkArea area = plat::popup_work_area(host.main_window());
    const auto margin = static_cast<std::int32_t>(std::lround(16 * s));
    // Sets the card 16 scaled units in from the work area's right and bottom edges: at scale 1 a
    // card 340 wide starts 356 left of the right edge.
    const std::int32_t x = area.rect.right() - (card.width + margin), y = area.rect.bottom() - (card.height + margin);
    plat::set_alert_theme(*alert.window, light);
    plat::set_alert_frame(card.pixels, card.width, card.height);
    plat::present_layered(alert.window->window, card.pixels, card.width, card.height, plat::ScreenPoint{x, y});
    if (alert.close_button) {
        // Must be the same sum as in paint_alert_close_button, as it tells the window the size of
        // that buffer. The button's centre lies 4 units inside the card's corner, so at scale 1
        // its 22 pixels start 7 above and 7 left of the card.
        const std::int32_t size = static_cast<std::int32_t>(std::lround(20 * s)) + 2;
        const std::int32_t cx = x + static_cast<std::int32_t>(std::lround(4 * s));
        const std::int32_t cy = y + static_cast<std::int32_t>(std::lround(4 * s));
        plat::present_layered(*alert.close_button, paint_alert_close_button(*alert.faces, alert.close_hovered, light),
                              size, size, plat::ScreenPoint{cx - size / 2, cy - size / 2});
    }
    if (orb) {
        // The card gives the square in its own pixels; the pill needs it on the screen.
        const core::Rect square{x + card.icon_x, y + card.icon_y, card.icon_size, card.icon_size};
        alert.orb_square = square;
        begin_pill_alert_mode(zen, alert_icon_anchor(square.x, square.y, card.icon_size, s), host);
    } else {
        alert.orb_square.reset();
        end_pill_alert_mode(zen, host);
    }
}

void apply_alert_close_hover(ZenState& zen, bool hovered) {
    // An unchanged hover is dropped, so pointer moves over the button don't repaint the card; a
    // changed one is painted by the next update_alert.
    if (!zen.alert.terminal || zen.alert.close_hovered == hovered) return;
    zen.alert.close_hovered = hovered;
    zen.alert.dirty = true;
}

std::optional<std::chrono::steady_clock::time_point> tick_alert(ZenState& zen, std::chrono::steady_clock::time_point now,
                                                                const ZenHost& host) {
    if (!zen.alert.terminal || !zen.alert.deadline) return std::nullopt;
    // Hands back the deadline so the caller knows when to call again. The alert ends at the
    // deadline itself, not after it.
    if (now < *zen.alert.deadline) return zen.alert.deadline;
    dismiss_alert(zen, host);
    return std::nullopt;
}

void apply_alert_click(ZenState& zen, const plat::ev::AlertClick& click, const ZenHost& host) {
    // Copied first, because dismiss_alert clears it and the focus below still needs it.
    const std::optional<std::uint64_t> terminal = zen.alert.terminal;
    dismiss_alert(zen, host);
    if (!click.open || !terminal) return;
    // Opening the alert brings the window back to its terminal.
    end_zen_mode(zen);
    host.ask(ShowWindow{});
    host.focus(*terminal);
}

}  // namespace zen
