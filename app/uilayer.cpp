#include "app/uilayer.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/hosts/tasks.h"
#include "app/sinks.h"
#include "app/viewframe.h"
#include "core/file.h"
#include "plat/paths.h"
#include "plat/window.h"
#include "render/software.h"
#include "space/agents/rolesview.h"
#include "space/eco/card.h"
#include "space/views/input.h"
#include "space/views/palette.h"
#include "ui/quorl.h"
#include "ui/widgets/toasts.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// The layer's frames while something moves: at the display's pace.
constexpr auto layer_frame = std::chrono::nanoseconds(16'667'000);
// A resting layer that times something (a toast's stay) still gets a frame
// this often: quorl steps at most a quarter second per frame, so its clocks
// keep time only when frames come at least this often.
constexpr auto longest_rest = std::chrono::milliseconds(250);
// Wheel units (lines) a notch makes.
constexpr float wheel_units_per_notch = 3;

quorl::Ctx* layer(App& app) { return app.ui.view.ui.get(); }
const quorl::Ctx* layer(const App& app) { return app.ui.view.ui.get(); }

float safe_scale(const App& app) { return app.window.scale > 0 ? app.window.scale : 1.0f; }

// The overlay shares the window-request queue and the maximised cell with
// the context's platform hooks.
void connect(App& app) {
    if (app.ui.view.requests) app.ui.overlay.window_requests = app.ui.view.requests;
    if (app.ui.view.maximized) app.ui.overlay.maximised = app.ui.view.maximized;
}

// Presses on the title bar's controls are the window's; the rest of the
// band drags it. While a dialog or menu is open nothing drags.
void update_drag_areas(App& app) {
    if (!app.window.handle) return;
    std::vector<core::Rect> interactive;
    if (views::overlay_modal_open(app.ui.overlay)) {
        interactive.push_back({0, 0, app.screen.frame_width, app.screen.frame_height});
    } else {
        interactive = app.ui.overlay.drag_exclusions;
    }
    const auto caption = static_cast<std::int32_t>(40 * safe_scale(app));
    if (interactive == app.ui.drag_interactive && caption == app.ui.drag_caption) return;
    app.ui.drag_interactive = interactive;
    app.ui.drag_caption = caption;
    plat::set_drag_areas(app.window.handle,
                         plat::DragAreas{std::move(interactive), static_cast<std::int32_t>(5 * safe_scale(app)), caption});
}

// While TESSALOO_VIEW_DUMP names a file, each built frame of the views
// rewrites it with view_dump_text.
void dump_view_texts(const App& app, const quorl::Ctx& ctx) {
    static const std::optional<std::string> target = plat::env("TESSALOO_VIEW_DUMP");
    if (!target || target->empty()) return;
    (void)core::write_file_atomic(*target, view_dump_text(ctx, views::overlay_modal_open(app.ui.overlay)));
}

}  // namespace

std::string view_dump_text(const quorl::Ctx& ctx, bool modal_open) {
    std::string text, cut;
    // Where each text was painted, after the scales and moves of what holds
    // it (a zoomed map, a sliding panel), so a click there lands on it.
    const float scale = ctx.ui_scale > 0 ? ctx.ui_scale : 1.0f;
    for (const quorl::PaintedText& painted : ctx.painted_texts) {
        const std::string_view shown = quorl::painted_text(ctx, painted);
        if (shown.size() != painted.text_length) continue;  // out of its store
        const std::string at = std::to_string(static_cast<int>((painted.x + painted.width / 2) * scale)) + " " +
                               std::to_string(static_cast<int>((painted.y + painted.height / 2) * scale)) + " ";
        text += at;
        text.append(shown);
        text += '\n';
        if (painted.cut_width > 0)
            cut += "cut " + at + std::to_string(static_cast<int>(std::floor(painted.width * scale))) + " " +
                   std::to_string(static_cast<int>(std::ceil(painted.cut_width * scale))) + " \"" +
                   std::string(shown) + "\"\n";
    }
    text += "open " + std::string(modal_open ? "yes" : "no") + "\n";
    text += cut;
    return text;
}

views::KeyEvent key_event(const App& app, const std::variant<plat::KeyCode, std::string>& key) {
    views::KeyEvent event;
    event.shift = app.terminals.modifiers.shift;
    event.ctrl = app.terminals.modifiers.control;
    event.alt = app.terminals.modifiers.alt;
    if (const auto* text = std::get_if<std::string>(&key)) {
        event.key = *text;
    } else {
        const plat::KeyCode named = std::get<plat::KeyCode>(key);
        const auto code = static_cast<std::uint8_t>(named);
        // The views know F2 and F5 of the function keys; the others count as
        // Insert, which they ignore.
        if (named == plat::KeyCode::F2) event.key = views::PickerKey::F2;
        else if (named == plat::KeyCode::F5) event.key = views::PickerKey::F5;
        else event.key = code <= static_cast<std::uint8_t>(views::PickerKey::PageDown) ? static_cast<views::PickerKey>(code)
                                                                                     : views::PickerKey::Insert;
    }
    return event;
}

void show_toast(App& app, std::string_view title, std::string_view detail, int kind) {
    if (!layer(app)) {
        // Without a layer the message waits for the user on the App.
        app.ui.notice = detail.empty() ? std::string(title) : std::string(title) + ": " + std::string(detail);
        return;
    }
    views::queue_notice(app.ui.overlay, {std::string(title), std::string(detail), static_cast<std::uint8_t>(std::clamp(kind, 0, 4))});
}

bool run_ui_layer(App& app, Clock::time_point now) {
    quorl::Ctx* ctx = layer(app);
    app.ui.damage.reset();
    if (!ctx) return false;
    connect(app);
    // A message left on the App becomes a toast.
    if (app.ui.notice) {
        views::queue_notice(app.ui.overlay, {*app.ui.notice, "", 1});
        app.ui.notice.reset();
    }
    views::FrameInput input = frame_input(app);
    connect_feature_sinks(app, input);
    if (app.project.open)
        input.title_card = views::TitleCardDraw{
            [&app, raise = raise_into<eco::EcoAction>(app)](quorl::Ctx& card_ctx) {
                eco::eco_card(card_ctx, app.eco, raise, std::exchange(app.ui.eco_card_request, false));
            },
            app.eco.model.revision};
    input.page = tasks::task_page_draw(app.tasks.page, app.tasks.work, page_window(app), task_page_host(app));
    if (app.ui.roles_dialog)
        input.dialog = [&app](quorl::Ctx& dialog_ctx, float width, float height,
                              std::vector<views::OverlayAction>& actions) {
            return agents::roles_dialog_sheet(app.ui.roles_dialog, dialog_ctx, width, height, actions);
        };
    const std::uint64_t built = app.ui.overlay.frames_built;
    if (auto damage = views::overlay_frame(app.ui.overlay, *ctx, input, now))
        app.ui.damage = core::Rect{damage->x, damage->y, damage->w, damage->h};
    if (app.ui.overlay.frames_built != built) {
        app.ui.unseen_key_modifiers.reset();
        dump_view_texts(app, *ctx);
    }
    dispatch_view_actions(app);
    dispatch_page_actions(app);
    update_drag_areas(app);
    return true;
}

void take_ui_damage(App& app) {
    if (!app.ui.damage) return;
    const core::Rect d = *app.ui.damage;
    const core::Rect grown{d.x - 2, d.y - 2, d.w + 4, d.h + 4};
    app.screen.dirty = app.screen.dirty ? core::union_rect(*app.screen.dirty, grown) : grown;
    app.ui.damage.reset();
}

std::uint8_t key_modifier_bits(const App& app) {
    const auto& held = app.terminals.modifiers;
    return static_cast<std::uint8_t>((held.shift ? 1 : 0) | (held.control ? 2 : 0) | (held.alt ? 4 : 0));
}

void settle_ui_layer(App& app, Clock::time_point now) {
    const bool other_modifiers = app.ui.unseen_key_modifiers && *app.ui.unseen_key_modifiers != key_modifier_bits(app);
    if (!app.ui.input_unseen && !other_modifiers) return;
    app.ui.input_unseen = false;
    run_ui_layer(app, now);
    take_ui_damage(app);
}

void composite_ui_layer(App& app, core::Rect region) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx || !app.ui.view.textures) return;
    views::paint_overlay_software(app.ui.overlay, *ctx, *app.ui.view.textures, app.screen.frame.data(), app.screen.frame.size(),
                                  app.screen.frame_width, app.screen.frame_height, {region.x, region.y, region.w, region.h});
}

std::optional<Clock::time_point> ui_layer_deadline(const App& app, Clock::time_point now) {
    if (!layer(app)) return std::nullopt;
    if (app.ui.overlay.dirty) return now + layer_frame;
    if (app.ui.overlay.next_frame_at) return std::min(*app.ui.overlay.next_frame_at, now + longest_rest);
    return std::nullopt;
}

bool ui_layer_pointer_move(App& app, std::int32_t x, std::int32_t y) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx) return false;
    const bool inside = views::overlay_takes_point(app.ui.overlay, x, y);
    // The layer hears of the pointer while it is over it and once as it
    // leaves, so hovers end; elsewhere it is left at rest.
    if (inside || app.ui.pointer_inside) views::overlay_pointer_move(app.ui.overlay, *ctx, x, y, safe_scale(app));
    if (!inside && app.ui.pointer_inside) quorl::mouse_leave(*ctx);
    app.ui.pointer_inside = inside;
    return inside;
}

void ui_layer_pointer_leave(App& app) {
    quorl::Ctx* ctx = layer(app);
    app.ui.pointer_inside = false;
    if (!ctx || !ctx->mouse_inside) return;
    quorl::mouse_leave(*ctx);
    app.ui.overlay.dirty = true;
}

// Modifier keys pressed alone send no key event, yet Shift turns the wheel
// sideways and Ctrl or Shift with a click ticks rows: the layer takes them
// as they stand at the wheel step or the press.
void take_held_modifiers(const App& app, quorl::Ctx& ctx) {
    const auto& held = app.terminals.modifiers;
    ctx.modifiers = (held.shift ? quorl::kShift : 0u) | (held.control ? quorl::kCtrl : 0u) | (held.alt ? quorl::kAlt : 0u);
}

bool ui_layer_button(App& app, std::uint8_t button, bool released) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx || button > 2) return false;
    // A release is the layer's when the press was.
    if (released && !ctx->buttons_down[button]) return false;
    take_held_modifiers(app, *ctx);
    return views::overlay_mouse_button(app.ui.overlay, *ctx, button, !released, app.pointer.x, app.pointer.y,
                                       safe_scale(app));
}

bool ui_layer_wheel(App& app, float horizontal, float vertical) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx) return false;
    take_held_modifiers(app, *ctx);
    return views::overlay_wheel(app.ui.overlay, *ctx, horizontal * wheel_units_per_notch, vertical * wheel_units_per_notch,
                                app.pointer.x, app.pointer.y);
}

bool open_palette(App& app) {
    if (!layer(app) || app.ui.overlay.settings_window_mode) return false;
    views::open_command_palette(app.ui.overlay.palette);
    app.ui.overlay.dirty = true;
    return true;
}

bool ui_layer_key(App& app, const std::variant<plat::KeyCode, std::string>& key) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx) return false;
    if (!views::overlay_key(app.ui.overlay, *ctx, key_event(app, key))) return false;
    app.ui.unseen_key_modifiers = key_modifier_bits(app);
    return true;
}

}  // namespace app
