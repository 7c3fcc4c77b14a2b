#include "app/uilayer.h"

#include <algorithm>

#include "app/app.h"
#include "render/software.h"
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

quorl::Ctx* layer(App& app) { return app.view.ui.get(); }
const quorl::Ctx* layer(const App& app) { return app.view.ui.get(); }

bool over_part(const quorl::Ctx& ctx, std::int32_t x, std::int32_t y, float scale) {
    const float lx = static_cast<float>(x) / scale, ly = static_cast<float>(y) / scale;
    return std::any_of(ctx.hits.begin(), ctx.hits.end(), [&](const quorl::HitRect& hit) {
        return lx >= hit.x && lx < hit.x + hit.width && ly >= hit.y && ly < hit.y + hit.height;
    });
}

float safe_scale(const App& app) { return app.ui_scale > 0 ? app.ui_scale : 1.0f; }

}  // namespace

void show_toast(App& app, std::string_view title, std::string_view detail, int kind) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx) {
        // Without a layer the top bar carries the message.
        app.notice = detail.empty() ? std::string(title) : std::string(title) + ": " + std::string(detail);
        return;
    }
    quorl::ToastOptions options;
    if (!detail.empty()) options.body = std::string(detail);
    options.kind = static_cast<std::uint8_t>(std::clamp(kind, 0, 4));
    quorl::push_toast(*ctx, title, options);
    app.needs_frame = true;
}

bool run_ui_layer(App& app, Clock::time_point now) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx) return false;
    const float scale = safe_scale(app);
    ctx->ui_scale = scale;
    ctx->window_width = static_cast<float>(app.frame_width) / scale;
    ctx->window_height = static_cast<float>(app.frame_height) / scale;
    float dt = 0;
    if (app.ui_frame_at) dt = std::chrono::duration<float>(now - *app.ui_frame_at).count();
    app.ui_frame_at = now;
    app.ui_drawn_before = ui_layer_shown(app);
    quorl::begin_frame(*ctx, std::max(dt, 0.0f));
    // The views of the window join here; the frame end adds the toasts.
    quorl::end_frame(*ctx);
    return true;
}

bool ui_layer_shown(const App& app) {
    const quorl::Ctx* ctx = layer(app);
    return ctx && (!ctx->draw.batches.empty() || !ctx->hits.empty());
}

void composite_ui_layer(App& app, Rect region) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx || !app.view.textures || ctx->draw.batches.empty()) return;
    const Rect r = clamp_rect(region, app.frame_width, app.frame_height);
    if (r.w <= 0 || r.h <= 0) return;
    render::RenderTarget target;
    target.buffer = {reinterpret_cast<std::uint8_t*>(app.frame.data()), app.frame.size() * sizeof(std::uint32_t)};
    target.width = app.frame_width;
    target.height = app.frame_height;
    target.stride = static_cast<std::int64_t>(app.frame_width) * 4;
    target.bgra = true;
    target.clip = {r.x, r.y, r.w, r.h};
    app.view.textures->render(ctx->draw, ctx->atlas_texture, target);
}

std::optional<Clock::time_point> ui_layer_deadline(const App& app, Clock::time_point now) {
    const quorl::Ctx* ctx = layer(app);
    if (!ctx || !ui_layer_shown(app)) return std::nullopt;
    if (ctx->repaint_requested || ctx->repaint_frames > 0) return now + layer_frame;
    if (ctx->repaint_delay >= 0) {
        const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(ctx->repaint_delay));
        return now + std::min<Clock::duration>(delay, longest_rest);
    }
    return std::nullopt;
}

bool ui_layer_pointer_move(App& app, std::int32_t x, std::int32_t y) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx || !ui_layer_shown(app)) return false;
    quorl::mouse_move(*ctx, x, y, safe_scale(app));
    app.needs_frame = true;
    return ctx->active_id != 0 || over_part(*ctx, x, y, safe_scale(app));
}

bool ui_layer_button(App& app, std::uint8_t button, bool released) {
    quorl::Ctx* ctx = layer(app);
    if (!ctx || !ui_layer_shown(app)) return false;
    if (button > 2) return false;
    // A release is the layer's when the press was; a press, when it lands on a part.
    if (released ? !ctx->buttons_down[button] : !over_part(*ctx, app.pointer_x, app.pointer_y, safe_scale(app)))
        return false;
    quorl::mouse_button(*ctx, button, !released, app.pointer_x, app.pointer_y, safe_scale(app));
    app.needs_frame = true;
    return true;
}

}  // namespace app
