#include <algorithm>
#include <cmath>
#include <ctime>

#include "ui/internal.h"
#include "ui/wheel.h"
#include "ui/quorl.h"
#include "ui/typing.h"

namespace quorl {
namespace {

constexpr std::uint32_t kLabelSeed = 0x1F2BE47C;
constexpr std::uint32_t kAutoSeed = 0xD0F1BACE;
constexpr std::uint32_t kFnvBasis = 0x811C9DC5;
constexpr std::uint32_t kFnvPrime = 0x01000193;
constexpr double kDoubleClickSeconds = 0.4;
constexpr float kDoubleClickDistanceSquared = 25.0f;
constexpr float kMaxFrameSeconds = 0.25f;
constexpr float kWheelUnitsPerStep = 44.0f;

std::uint32_t fnv_byte(std::uint32_t h, std::uint8_t b) { return (h ^ b) * kFnvPrime; }

std::uint32_t fnv_u32(std::uint32_t h, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h = fnv_byte(h, std::uint8_t(v >> (8 * i)));
    return h;
}

std::uint32_t seed_under(const Ctx& ctx, std::uint32_t empty_seed) {
    return ctx.id_count == 0 ? empty_seed : kFnvBasis ^ ctx.id_stack[ctx.id_count - 1];
}

std::uint32_t nonzero(std::uint32_t h) { return h == 0 ? 1 : h; }

void raise_repaint_frames(Ctx& ctx) {
    ctx.repaint_frames = std::max(ctx.repaint_frames, 2);
    ctx.input_received = true;
}

} // namespace

std::uint32_t finalise_hash(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

void lower_repaint_delay(Ctx& ctx, float delay) {
    if (ctx.repaint_delay < 0 || ctx.repaint_delay > delay) ctx.repaint_delay = delay;
}

Ctx::Ctx(CtxConfig config) : dark(config.dark), accent_preset(config.accent_preset) {
    text_arena.reserve(kTextArenaCapacity);
    previous_text_arena.reserve(kTextArenaCapacity);
    parent_stack.reserve(kMaxOpenContainers);
    atlas.image.assign(std::size_t(kAtlasStartSide) * kAtlasStartSide, 0);
    atlas.buckets.fill(-1);
    theme = derive_theme(config.dark, config.accent_preset);
    theme_target = theme;
    theme_start = theme;
    if (!config.skip_fonts) load_builtin_fonts(*this);
}

// ---- ids ------------------------------------------------------------------------

std::uint32_t id_from_label(const Ctx& ctx, std::string_view label) {
    std::size_t marker = label.find("###");
    if (marker != std::string_view::npos) label = label.substr(marker);
    std::uint32_t h = seed_under(ctx, kLabelSeed);
    for (char c : label) h = fnv_byte(h, std::uint8_t(c));
    return nonzero(finalise_hash(h));
}

std::string_view visible_label(std::string_view label) {
    return label.substr(0, std::min(label.find("##"), label.size()));
}

void push_id(Ctx& ctx, std::uint32_t n) {
    if (ctx.id_count >= kMaxIds) return;
    std::uint32_t id = nonzero(finalise_hash(fnv_u32(seed_under(ctx, kLabelSeed), n)));
    ctx.auto_id_counters[ctx.id_count] = 0;
    ctx.id_stack[ctx.id_count++] = id;
}

std::uint32_t push_label_id(Ctx& ctx, std::string_view label) {
    std::uint32_t id = id_from_label(ctx, label);
    if (ctx.id_count < kMaxIds) {
        ctx.auto_id_counters[ctx.id_count] = 0;
        ctx.id_stack[ctx.id_count++] = id;
    }
    return id;
}

void pop_id(Ctx& ctx) {
    if (ctx.id_count > 0) --ctx.id_count;
}

std::uint32_t auto_id(Ctx& ctx) {
    int depth = std::min(ctx.id_count, kMaxIds - 1);
    std::uint32_t counter = ctx.auto_id_counters[depth]++;
    std::uint32_t container = 0;
    if (!ctx.parent_stack.empty()) container = ctx.nodes[ctx.parent_stack.back()].id;
    std::uint32_t h = fnv_u32(fnv_u32(seed_under(ctx, kAutoSeed), counter), container);
    return nonzero(finalise_hash(h));
}

// ---- per-id memory --------------------------------------------------------------

StateEntry& state_entry(Ctx& ctx, std::uint32_t id) {
    auto [it, inserted] = ctx.memory.try_emplace(id);
    it->second.last_seen = ctx.frame;
    return it->second;
}

Rect rect_of(const Ctx& ctx, std::uint32_t id) {
    auto it = ctx.memory.find(id);
    if (it == ctx.memory.end() || !it->second.rect_valid) return {};
    const StateEntry& e = it->second;
    return {e.x, e.y, e.width, e.height};
}

// ---- hooks, theme, small helpers ------------------------------------------------

void set_platform_hook(Ctx& ctx, std::unique_ptr<PlatformHook> hook) {
    ctx.platform_hook = std::move(hook);
    // The old hook's texture went with it: the next frame end creates the
    // atlas texture anew from the whole image.
    ctx.atlas_texture = 0;
    ctx.atlas.changed = true;
    ctx.atlas.changed_x0 = 0;
    ctx.atlas.changed_y0 = 0;
    ctx.atlas.changed_x1 = ctx.atlas.width;
    ctx.atlas.changed_y1 = ctx.atlas.height;
}

void set_clipboard_hook(Ctx& ctx, std::unique_ptr<ClipboardHook> hook) {
    ctx.clipboard_hook = std::move(hook);
}

const std::array<Colour, 35>& default_palette(bool dark) {
    static const auto make = [](bool d) {
        Ctx ctx(CtxConfig{d, true, 0});
        std::array<Colour, 35> out{};
        std::copy_n(ctx.theme.palette.begin(), 35, out.begin());
        return out;
    };
    static const std::array<Colour, 35> light = make(false);
    static const std::array<Colour, 35> dark_palette = make(true);
    return dark ? dark_palette : light;
}

void set_dark(Ctx& ctx, bool dark) {
    if (dark == ctx.dark) return;
    ctx.dark = dark;
    ctx.theme_start = ctx.theme;
    ctx.theme_target = theme_for_mode_change(ctx.theme, dark, ctx.accent_preset);
    ctx.theme_fade = 0;
}

void theme_fade_step(Ctx& ctx) {
    if (ctx.theme_fade >= 1.0f) return;
    float scale = ctx.theme.motion_scale > 0 ? ctx.theme.motion_scale : 0.0f;
    float duration = kThemeFadeSeconds * scale;
    if (duration > 0)
        ctx.theme_fade = std::min(1.0f, ctx.theme_fade + ctx.dt / duration);
    else
        ctx.theme_fade = 1.0f;
    float inverse = 1.0f - ctx.theme_fade;
    float eased = 1.0f - inverse * inverse * inverse;
    for (int i = 0; i < kPaletteSize; ++i)
        ctx.theme.palette[i] = mix(ctx.theme_start.palette[i], ctx.theme_target.palette[i], eased);
    ctx.theme.shadows = ctx.theme_target.shadows;
    if (ctx.theme_fade < 1.0f) ctx.repaint_requested = true;
}

CalendarDate today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (const std::tm* t = std::localtime(&now)) local = *t;
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string truncate_text(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    std::size_t end = max_bytes;
    while (end > 0 && (std::uint8_t(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

// ---- smooth scrolling ----------------------------------------------------------
//
// Each frame's wheel movement goes through the wheel smoother (ui/wheel.h):
// fine input is eased and carries on with momentum, a notch after a pause
// becomes a short fling. While either still moves, frames keep coming.

namespace {
bool wheel_moving(const WheelSmoother& w) {
    return w.fling_active || std::fabs(w.pending) > 0.01f || std::fabs(w.velocity) > 0.5f;
}
} // namespace

// ---- frame start ----------------------------------------------------------------

void begin_frame(Ctx& ctx, float dt) {
    if (ctx.frame_open) end_frame(ctx);
    ctx.frame_open = true;
    ctx.repaint_requested = false;

    if (!(dt > 0)) dt = 0;
    ctx.dt = std::min(dt, kMaxFrameSeconds);
    ctx.time += ctx.dt;
    ctx.frame += 1;
    ctx.repaint_delay = -1;
    if (ctx.repaint_frames > 0) --ctx.repaint_frames;
    ctx.cursor_code = 0;

    carry_typed_text(ctx);

    std::swap(ctx.text_arena, ctx.previous_text_arena);
    ctx.text_arena.clear();
    std::swap(ctx.measured_texts, ctx.previous_measured_texts);
    ctx.measured_texts.clear();
    std::swap(ctx.hits, ctx.previous_hits);
    ctx.hits.clear();
    ctx.painted_texts.clear();
    ctx.painted_own_text.clear();
    std::swap(ctx.focusables, ctx.previous_focusables);
    ctx.focusables.clear();
    std::swap(ctx.focusable_layers, ctx.previous_focusable_layers);
    ctx.focusable_layers.clear();
    ctx.previous_focus_scope = ctx.focus_scope;
    ctx.focus_scope = 0;
    ctx.caret_shown = false;

    float wx = ctx.wheel_x, wy = ctx.wheel_y;
    ctx.wheel_x = ctx.wheel_y = 0;
    ctx.scroll_dx += smooth_wheel(ctx.wheel_smoother_x, ctx.time, wx);
    ctx.scroll_dy += smooth_wheel(ctx.wheel_smoother_y, ctx.time, wy);
    if (wheel_moving(ctx.wheel_smoother_x) || wheel_moving(ctx.wheel_smoother_y)) {
        if (!(ctx.repaint_delay >= 0 && ctx.repaint_delay <= 0.008f)) ctx.repaint_delay = 0.008f;
    }

    resolve_hover(ctx);

    bool left_used = ctx.buttons_pressed[0] || ctx.buttons_down[0] || ctx.buttons_released[0];
    // A new press belongs to what lies under it, even when the last release
    // came only one frame earlier and left the old widget active.
    if (!left_used || ctx.buttons_pressed[0]) ctx.active_id = 0;

    move_focus_by_tab(ctx);

    if (ctx.buttons_pressed[0] && ctx.hovered_id == 0) ctx.focused_id = 0;

    theme_fade_step(ctx);

    if (ctx.atlas.full) {
        reset_glyph_atlas(ctx);
        ctx.repaint_frames = std::max(ctx.repaint_frames, 1);
    }

    reset_draw_state(ctx);

    ctx.nodes.clear();
    ctx.wrapped_lines.clear();
    ctx.paint_callbacks.clear();
    ctx.text_paint_callbacks.clear();
    ctx.parent_stack.clear();
    ctx.layer_roots.clear();
    ctx.id_count = 0;
    ctx.disabled_depth = 0;
    ctx.toolbar_depth = 0;
    ctx.disabled_scopes.clear();
    ctx.tables.clear();
    ctx.layer_id_stack.clear();
    ctx.auto_id_counters[0] = 0;
    ctx.last_node = -1;
    ctx.last_interactive_id = 0;
    ctx.disabled_ids.clear();
    ctx.hot_id = 0;
    ctx.current_layer = 0;

    std::int32_t root = new_node(ctx, kRootId);
    Node& r = ctx.nodes[root];
    r.width = fixed(ctx.window_width);
    r.height = fixed(ctx.window_height);
    r.direction = Direction::Column;
    r.flags |= kClip;
    ctx.parent_stack.push_back(root);

    ctx.shown_popups.clear();
}

std::uint32_t end_popup(Ctx& ctx) {
    if (ctx.shown_popups.empty()) return 0;
    ShownPopup entry = ctx.shown_popups.back();
    ctx.shown_popups.pop_back();
    pop_id(ctx);
    end_container(ctx, entry.closing); // a closing popup pushed a disabling scope
    if (ctx.layer_id_stack.empty()) return 0;
    ctx.current_layer = ctx.layer_id_stack.back();
    ctx.layer_id_stack.pop_back();
    return ctx.current_layer;
}

FrameDrawData frame_draw_data(const Ctx& ctx) {
    return {&ctx.draw, ctx.atlas_texture, ctx.pixel_width, ctx.pixel_height, ctx.clear_colour};
}

// ---- input -----------------------------------------------------------------------

void mouse_move(Ctx& ctx, std::int32_t x, std::int32_t y, float scale) {
    float s = scale > 0 ? scale : 1.0f;
    ctx.mouse_x = float(x) / s;
    ctx.mouse_y = float(y) / s;
    ctx.mouse_inside = true;
    raise_repaint_frames(ctx);
}

void mouse_leave(Ctx& ctx) {
    ctx.mouse_inside = false;
    raise_repaint_frames(ctx);
}

void mouse_button(Ctx& ctx, int button, bool down, std::int32_t x, std::int32_t y, float scale) {
    if (button < 0 || button > 2) return;
    mouse_move(ctx, x, y, scale);
    bool was_down = ctx.buttons_down[button];
    if (down && !was_down) {
        ctx.buttons_pressed[button] = true;
        if (button == 0) {
            float dx = ctx.mouse_x - ctx.last_press_x, dy = ctx.mouse_y - ctx.last_press_y;
            bool repeat = ctx.time - ctx.last_press_time < kDoubleClickSeconds &&
                          dx * dx + dy * dy < kDoubleClickDistanceSquared;
            ctx.click_count = repeat ? ctx.click_count + 1 : 1;
            ctx.last_press_time = ctx.time;
            ctx.last_press_x = ctx.mouse_x;
            ctx.last_press_y = ctx.mouse_y;
        }
    } else if (!down && was_down) {
        ctx.buttons_released[button] = true;
    }
    ctx.buttons_down[button] = down;
}

void mouse_wheel(Ctx& ctx, float dx, float dy) {
    ctx.wheel_x += dx * kWheelUnitsPerStep;
    ctx.wheel_y += dy * kWheelUnitsPerStep;
    raise_repaint_frames(ctx);
}

void key_press(Ctx& ctx, Key key, std::uint32_t modifiers) {
    ctx.modifiers = modifiers;
    raise_repaint_frames(ctx);
    if (key == kKeyNone || key >= kKeyCount) return;
    if (ctx.key_presses[key] < 255) ++ctx.key_presses[key];
    ctx.keys_down[key] = true;
    if (key == kKeySpace && !(modifiers & kCtrl)) push_text_input(ctx, " ");
}

void key_release(Ctx& ctx, Key key, std::uint32_t modifiers) {
    ctx.modifiers = modifiers;
    raise_repaint_frames(ctx);
    if (key != kKeyNone && key < kKeyCount) ctx.keys_down[key] = false;
}

void text_typed(Ctx& ctx, std::string_view text, std::uint32_t modifiers) {
    raise_repaint_frames(ctx);
    if (text == " " && !(modifiers & (kCtrl | kAlt))) {
        if (ctx.key_presses[kKeySpace] < 255) ++ctx.key_presses[kKeySpace];
    }
    // Shortcuts become key presses; AltGr's characters stay text; text that
    // does not fit this frame's buffer waits for the next frames.
    type_text(ctx, text, modifiers);
}

void push_text_input(Ctx& ctx, std::string_view bytes) {
    if (ctx.text_input.size() + bytes.size() > kMaxTextInput) return;
    for (char c : bytes) {
        auto b = std::uint8_t(c);
        if (b > 31 && b != 127) ctx.text_input.push_back(c);
    }
    raise_repaint_frames(ctx);
}

void set_cursor(Ctx& ctx, Cursor cursor) { ctx.cursor_code = cursor; }

} // namespace quorl
