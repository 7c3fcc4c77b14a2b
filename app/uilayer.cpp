#include "app/uilayer.h"

#include <algorithm>

#include "app/app.h"
#include "app/taskpage.h"
#include "app/viewframe.h"
#include "core/file.h"
#include "plat/paths.h"
#include "plat/window.h"
#include "render/software.h"
#include "space/views/input.h"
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

quorl::Ctx* layer(App& app) { return app.view.ui.get(); }
const quorl::Ctx* layer(const App& app) { return app.view.ui.get(); }

float safe_scale(const App& app) { return app.ui_scale > 0 ? app.ui_scale : 1.0f; }

// The overlay shares the window-request queue and the maximised cell with
// the context's platform hooks.
void connect(App& app) {
    if (app.view.requests) app.overlay.window_requests = app.view.requests;
    if (app.view.maximized) app.overlay.maximised = app.view.maximized;
}

// Presses on the title bar's controls are the window's; the rest of the
// band drags it. While a dialog or menu is open nothing drags.
void update_drag_areas(App& app) {
    if (!app.main_window) return;
    std::vector<core::Rect> interactive;
    if (views::overlay_modal_open(app.overlay)) {
        interactive.push_back({0, 0, app.frame_width, app.frame_height});
    } else {
        interactive = app.overlay.drag_exclusions;
    }
    const auto caption = static_cast<std::int32_t>(40 * safe_scale(app));
    if (interactive == app.drag_interactive && caption == app.drag_caption) return;
    app.drag_interactive = interactive;
    app.drag_caption = caption;
    plat::set_drag_areas(app.main_window,
                         plat::DragAreas{std::move(interactive), static_cast<std::int32_t>(5 * safe_scale(app)), caption});
}

// While TESSALOO_VIEW_DUMP names a file, each built frame of the views
// rewrites it with the texts they show, one a line after the centre of each
// in window pixels ("x y text"), so that a test can tell what the title bar,
// its menus and dialogs say and where to click.
void dump_view_texts(const App& app, const quorl::Ctx& ctx) {
    static const std::optional<std::string> target = plat::env("TESSALOO_VIEW_DUMP");
    if (!target || target->empty()) return;
    std::string text;
    for (const quorl::Node& n : ctx.nodes) {
        if (!(n.flags & quorl::kTextNode) || n.text_start + n.text_length > ctx.text_arena.size()) continue;
        const float scale = ctx.ui_scale > 0 ? ctx.ui_scale : 1.0f;
        text += std::to_string(static_cast<int>((n.x + n.w / 2) * scale)) + " " +
                std::to_string(static_cast<int>((n.y + n.h / 2) * scale)) + " ";
        text.append(ctx.text_arena, n.text_start, n.text_length);
        text += '\n';
    }
    text += "open " + std::string(views::overlay_modal_open(app.overlay) ? "yes" : "no") + "\n";
    (void)core::write_file_atomic(*target, text);
}

}  // namespace

views::KeyEvent key_event(const App& app, const std::variant<plat::KeyCode, std::string>& key) {
    views::KeyEvent event;
    event.shift = app.modifiers.shift;
    event.ctrl = app.modifiers.control;
    event.alt = app.modifiers.alt;
    if (const auto* text = std::get_if<std::string>(&key)) {
        event.key = *text;
    } else {
        const auto code = static_cast<std::uint8_t>(std::get<plat::KeyCode>(key));
        event.key = code <= static_cast<std::uint8_t>(views::PickerKey::PageDown) ? static_cast<views::PickerKey>(code)
                                                                                  : views::PickerKey::Insert;
    }
    return event;
}

void show_toast(App& app, std::string_view title, std::string_view detail, int kind) {
    if (!layer(app)) {
        // Without a layer the message waits for the user on the App.
        app.notice = detail.empty() ? std::string(title) : std::string(title) + ": " + std::string(detail);
        return;
    }
    views::queue_notice(app.overlay, {std::string(title), std::string(detail), static_cast<std::uint8_t>(std::clamp(kind, 0, 4))});
}

bool run_ui_layer(App& app, Clock::time_point now) {
    quorl::Ctx* ctx = layer(app);
    app.ui_damage.reset();
    if (!ctx) return false;
    connect(app);
    // A message left on the App becomes a toast.
    if (app.notice) {
        views::queue_notice(app.overlay, {*app.notice, "", 1});
        app.notice.reset();
    }
    views::FrameInput input = frame_input(app);
    input.page = task_page_draw(app);
    const std::uint64_t built = app.overlay.frames_built;
    if (auto damage = views::overlay_frame(app.overlay, *ctx, input, now))
        app.ui_damage = core::Rect{damage->x, damage->y, damage->w, damage->h};
    if (app.overlay.frames_built != built) dump_view_texts(app, *ctx);
    apply_overlay_actions(app);
    apply_page_actions(app);
    update_drag_areas(app);
    return true;
}

void take_ui_damage(App& app) {
    if (!app.ui_damage) return;
    const core::Rect d = *app.ui_damage;
    const core::Rect grown{d.x - 2, d.y - 2, d.w + 4, d.h + 4};
    app.dirty = app.dirty ? core::union_rect(*app.dirty, grown) : grown;
    app.ui_damage.reset();
}

void settle_ui_layer(App& app, Clock::time_point now) {
    if (!app.ui_input_unseen) return;
    app.ui_input_unseen = false;
    run_ui_layer(app, now);
    take_ui_damage(app);
}

bool ui_layer_shown(const App& app) { return layer(app) && app.overlay.content_box.has_value(); }

void composite_ui_layer(App& app, core::Rect region) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx || !app.view.textures) return;
    views::paint_overlay_software(app.overlay, *ctx, *app.view.textures, app.frame.data(), app.frame.size(),
                                  app.frame_width, app.frame_height, {region.x, region.y, region.w, region.h});
}

std::optional<Clock::time_point> ui_layer_deadline(const App& app, Clock::time_point now) {
    if (!layer(app)) return std::nullopt;
    if (app.overlay.dirty) return now + layer_frame;
    if (app.overlay.next_frame_at) return std::min(*app.overlay.next_frame_at, now + longest_rest);
    return std::nullopt;
}

bool ui_layer_pointer_move(App& app, std::int32_t x, std::int32_t y) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx) return false;
    const bool inside = views::overlay_takes_point(app.overlay, x, y);
    // The layer hears of the pointer while it is over it and once as it
    // leaves, so hovers end; elsewhere it is left at rest.
    if (inside || app.ui_pointer_inside) views::overlay_pointer_move(app.overlay, *ctx, x, y, safe_scale(app));
    if (!inside && app.ui_pointer_inside) quorl::mouse_leave(*ctx);
    app.ui_pointer_inside = inside;
    return inside;
}

bool ui_layer_button(App& app, std::uint8_t button, bool released) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx || button > 2) return false;
    // A release is the layer's when the press was.
    if (released && !ctx->buttons_down[button]) return false;
    return views::overlay_mouse_button(app.overlay, *ctx, button, !released, app.pointer_x, app.pointer_y,
                                       safe_scale(app));
}

bool ui_layer_wheel(App& app, float horizontal, float vertical) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx) return false;
    return views::overlay_wheel(app.overlay, *ctx, horizontal * wheel_units_per_notch, vertical * wheel_units_per_notch,
                                app.pointer_x, app.pointer_y);
}

bool ui_layer_key(App& app, const std::variant<plat::KeyCode, std::string>& key) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx) return false;
    return views::overlay_key(app.overlay, *ctx, key_event(app, key));
}

}  // namespace app
