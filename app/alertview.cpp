#include "app/alertview.h"

#include <cmath>

#include "app/app.h"
#include "app/mainwindow.h"
#include "app/notchview.h"
#include "app/views.h"
#include "plat/present.h"
#include "plat/window.h"
#include "space/zen/sprites.h"

namespace app {

namespace {

constexpr std::uint32_t kCloseFill = 0xFF3A3A3C;

std::string agent_name(AgentCode agent) {
    if (agent == AgentCode::Codex) return "Codex";
    if (agent == AgentCode::ClaudeCode) return "Claude";
    return "Your agent";
}

const Pane* alert_pane(const App& app) {
    if (!app.alert.pane) return nullptr;
    for (const Pane& pane : app.panes)
        if (pane.id == *app.alert.pane && !pane.closing) return &pane;
    return nullptr;
}

bool waiting(const App& app, const Pane& pane) {
    const auto state = app.zen_states.find(pane.id);
    return pane.attention || (state != app.zen_states.end() && !state->second);
}

// A dark round button with a white cross, `size` pixels square.
std::vector<std::uint32_t> close_button_image(std::int32_t size, float scale) {
    const double c = size / 2.0, m = 3.5 * scale;
    const zen::Sprite cross = zen::stroke_icon(size, {c - m, c - m, c + m, c + m}, {c - m, c + m, c + m, c - m},
                                               1.7 * scale, 0xFFFFFF);
    std::vector<std::uint32_t> pixels(cross.pixels.size(), 0);
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x) {
            const double d = std::sqrt((x + 0.5 - c) * (x + 0.5 - c) + (y + 0.5 - c) * (y + 0.5 - c));
            const double cover = std::clamp(c - 0.5 - d + 0.5, 0.0, 1.0);
            const std::uint32_t a = static_cast<std::uint32_t>(cover * 255);
            const std::uint32_t over = cross.pixels[static_cast<std::size_t>(y) * size + x];
            const std::uint32_t cross_a = over >> 24;
            std::uint32_t out = 0;
            for (int shift : {0, 8, 16}) {
                const std::uint32_t under = ((kCloseFill >> shift) & 0xFF) * a / 255;
                out |= (((over >> shift) & 0xFF) + under * (255 - cross_a) / 255) << shift;
            }
            pixels[static_cast<std::size_t>(y) * size + x] = out | (std::max(a, cross_a) << 24);
        }
    return pixels;
}

}  // namespace

void raise_alert(App& app, std::uint64_t pane, zen::AlertKind kind) {
    app.alert.pane = pane;
    app.alert.kind = kind;
    app.alert.dirty = true;
}

void dismiss_alert(App& app) {
    if (app.alert.window) plat::hide_popup(app.alert.window->window);
    if (app.alert.close_button) plat::hide_popup(*app.alert.close_button);
    app.alert.pane.reset();
    app.alert.dirty = false;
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
    const zen::AlertTexts texts = zen::alert_texts(app.alert.kind, agent_name(pane->agent), pane_title(*pane), std::nullopt,
                                                   others);
    if (!app.alert.window) app.alert.window = plat::create_alert_window();
    if (!app.alert.close_button) app.alert.close_button = plat::create_popup_window(plat::PopupKind::AlertClose);
    if (!app.alert.window) return;
    const float s = app.ui_scale;
    if (!app.alert.faces || app.alert.faces->scale != s)
        app.alert.faces = std::make_unique<zen::AlertFaces>(zen::load_alert_faces(s));
    const bool light = plat::system_uses_light_theme();  // the alert follows the system, not the app
    const zen::AlertCard card = zen::paint_alert_card(*app.alert.faces, texts, app.alert.kind, light, app.zen_mode);

    const plat::WorkArea area = plat::popup_work_area(app.main_window);
    const auto margin = static_cast<std::int32_t>(std::lround(16 * s));
    const std::int32_t x = area.rect.right - (card.width + margin), y = area.rect.bottom - (card.height + margin);
    plat::set_alert_theme(*app.alert.window, light);
    plat::set_alert_frame(card.pixels, card.width, card.height);
    plat::present_layered(app.alert.window->window, card.pixels, card.width, card.height, plat::ScreenPoint{x, y});
    if (app.alert.close_button) {
        const std::int32_t size = static_cast<std::int32_t>(std::lround(20 * s)) + 2;
        const std::int32_t cx = x + static_cast<std::int32_t>(std::lround(4 * s));
        const std::int32_t cy = y + static_cast<std::int32_t>(std::lround(4 * s));
        plat::present_layered(*app.alert.close_button, close_button_image(size, s), size, size,
                              plat::ScreenPoint{cx - size / 2, cy - size / 2});
    }
}

void apply_alert_click(App& app, const plat::ev::AlertClick& click) {
    const std::optional<std::uint64_t> pane = app.alert.pane;
    dismiss_alert(app);
    if (!click.open || !pane) return;
    // Opening the alert brings the window back to its pane.
    app.zen_mode = false;
    show_main_window(app, app.placement, WindowHooks{[] { return true; }, [&app] { hide_app_notch(app); }, [] {}});
    for (std::size_t i = 0; i < app.panes.size(); ++i)
        if (app.panes[i].id == *pane && !app.panes[i].closing) focus_pane(app, app.views, i);
}

}  // namespace app
