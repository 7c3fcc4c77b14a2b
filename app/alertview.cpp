/*
 * Takes the one alert card from its raising to its dismissal. raise_alert only records what to
 * show and until when; update_alert paints it when it is marked dirty, and tick_alert dismisses it
 * at the deadline. An alert counts as up while its pane id is set, and the functions here clear
 * that id through dismiss_alert. The windows and faces outlive the alert and serve the next one.
 */
#include "app/alertview.h"

#include <cmath>

#include "app/app.h"
#include "app/mainwindow.h"
#include "app/notchview.h"
#include "app/pillview.h"
#include "app/views.h"
#include "plat/present.h"
#include "plat/window.h"
#include "space/zen/pill.h"

namespace app {

namespace {

std::string agent_name(AgentCode agent) {
    if (agent == AgentCode::Codex) return "Codex";
    if (agent == AgentCode::ClaudeCode) return "Claude";
    return "Your agent";
}

// A closing pane counts as gone, so its alert ends while the pane is still fading out.
const Pane* alert_pane(const App& app) {
    if (!app.alert.pane) return nullptr;
    for (const Pane& pane : app.panes)
        if (pane.id == *app.alert.pane && !pane.closing) return &pane;
    return nullptr;
}

bool waiting(const App& app, const Pane& pane) {
    const auto state = app.zen_states.find(pane.id);
    // A recorded state of false counts as waiting; a pane with no record does not, unless it asks
    // for attention.
    return pane.attention || (state != app.zen_states.end() && !state->second);
}

// The orb stands in the card's icon square while the pill serves the
// agents or Zen mode is on; the card then leaves the square empty.
bool orb_in_card(const App& app) { return app.zen_mode || app.pill.shown; }

std::optional<std::string> space_name(App& app, const Pane& pane) {
    if (!pane.group.space) return std::nullopt;
    if (const OpenSpace* space = find_space(app.views, *pane.group.space)) return space->name;
    return std::nullopt;
}

}  // namespace

// There is one card, so a second alert takes the place of the first and its lifetime starts anew.
void raise_alert(App& app, std::uint64_t pane, zen::AlertKind kind) {
    app.alert.pane = pane;
    app.alert.kind = kind;
    app.alert.dirty = true;
    app.alert.deadline = std::chrono::steady_clock::now() + alert_lifetime;
}

// The windows are hidden, not destroyed, and the pill's alert mode is ended whether or not the orb
// stood in the card.
void dismiss_alert(App& app) {
    if (app.alert.window) plat::hide_popup(app.alert.window->window);
    if (app.alert.close_button) plat::hide_popup(*app.alert.close_button);
    app.alert.pane.reset();
    app.alert.dirty = false;
    app.alert.close_hovered = false;
    app.alert.deadline.reset();
    app.alert.orb_square.reset();
    end_pill_alert_mode(app);
}

void update_alert(App& app) {
    if (!app.alert.pane) return;
    const Pane* pane = alert_pane(app);
    if (!pane) {
        dismiss_alert(app);  // its pane has gone
        return;
    }
    if (!app.alert.dirty) return;
    app.alert.dirty = false;
    std::size_t others = 0;
    for (const Pane& other : app.panes)
        if (other.id != pane->id && !other.closing && waiting(app, other)) ++others;
    // Held in a local because alert_texts gets only a view of the name, and the string must
    // outlive that call.
    const std::optional<std::string> space = space_name(app, *pane);
    const zen::AlertTexts texts = zen::alert_texts(app.alert.kind, agent_name(pane->agent), pane_title(*pane),
                                                   space ? std::optional<std::string_view>(*space) : std::nullopt, others);
    if (!app.alert.window) app.alert.window = plat::create_alert_window();
    if (!app.alert.close_button) app.alert.close_button = plat::create_popup_window(plat::PopupKind::AlertClose);
    // The card cannot do without its window, but it is shown without a close button when only that
    // one could not be made.
    if (!app.alert.window) return;
    const float s = app.ui_scale;
    // The faces fit one scale only, so they are loaded again when the scale changes and reused
    // otherwise.
    if (!app.alert.faces || app.alert.faces->scale != s)
        app.alert.faces = std::make_unique<zen::AlertFaces>(zen::load_alert_faces(s));
    const bool light = plat::system_uses_light_theme();  // the alert follows the system, not the app
    const bool orb = orb_in_card(app);
    const zen::AlertCard card = zen::paint_alert_card(*app.alert.faces, texts, app.alert.kind, light, orb);

    const plat::WorkArea area = plat::popup_work_area(app.main_window);
    const auto margin = static_cast<std::int32_t>(std::lround(16 * s));
    // At a scale of 1.5 the margin is 24, so a card of 480 by 150 in a work area ending at 1920
    // and 1040 has its corner at 1416, 866.
    const std::int32_t x = area.rect.right() - (card.width + margin), y = area.rect.bottom() - (card.height + margin);
    plat::set_alert_theme(*app.alert.window, light);
    plat::set_alert_frame(card.pixels, card.width, card.height);
    plat::present_layered(app.alert.window->window, card.pixels, card.width, card.height, plat::ScreenPoint{x, y});
    if (app.alert.close_button) {
        // The button is centred on a point just inside the card's top left corner. At scale 1 it
        // is 22 wide and starts at x + 4 - 11, so it juts 7 out of the card.
        const std::int32_t size = static_cast<std::int32_t>(std::lround(20 * s)) + 2;
        const std::int32_t cx = x + static_cast<std::int32_t>(std::lround(4 * s));
        const std::int32_t cy = y + static_cast<std::int32_t>(std::lround(4 * s));
        plat::present_layered(*app.alert.close_button,
                              zen::paint_alert_close_button(*app.alert.faces, app.alert.close_hovered, light), size,
                              size, plat::ScreenPoint{cx - size / 2, cy - size / 2});
    }
    if (orb) {
        const core::Rect square{x + card.icon_x, y + card.icon_y, card.icon_size, card.icon_size};
        app.alert.orb_square = square;
        begin_pill_alert_mode(app, zen::alert_icon_anchor(square.x, square.y, card.icon_size, s));
    } else {
        app.alert.orb_square.reset();
        end_pill_alert_mode(app);
    }
}

void apply_alert_close_hover(App& app, bool hovered) {
    if (!app.alert.pane || app.alert.close_hovered == hovered) return;
    app.alert.close_hovered = hovered;
    // The button is painted by update_alert, so a hover needs a repaint. The deadline is left
    // alone: hovering does not keep the alert up longer.
    app.alert.dirty = true;
}

// Returns when to look again: the deadline while it is still ahead, none without an alert or once
// it has been dismissed.
std::optional<std::chrono::steady_clock::time_point> tick_alert(App& app, std::chrono::steady_clock::time_point now) {
    if (!app.alert.pane || !app.alert.deadline) return std::nullopt;
    if (now < *app.alert.deadline) return app.alert.deadline;
    dismiss_alert(app);
    return std::nullopt;
}

void apply_alert_click(App& app, const plat::ev::AlertClick& click) {
    // Copied first, since dismiss_alert clears the id that the search below needs.
    const std::optional<std::uint64_t> pane = app.alert.pane;
    dismiss_alert(app);
    if (!click.open || !pane) return;
    // Opening the alert brings the window back to its pane.
    app.zen_mode = false;
    show_main_window(app, app.placement, WindowHooks{[] { return true; }, [&app] { hide_app_notch(app); }, [] {}});
    // The pane is found by id only now; if it has closed meanwhile, the window is shown and the
    // focus stays.
    for (std::size_t i = 0; i < app.panes.size(); ++i)
        if (app.panes[i].id == *pane && !app.panes[i].closing) focus_pane(app, app.views, i);
}

}  // namespace app
