#include "space/views/overlay.h"

#include <algorithm>
#include <cmath>

#include "render/builtin.h"
#include "render/software.h"
#include "space/views/mainbuild.h"
#include "core/siphash.h"
#include "ui/colour.h"
#include "ui/quorl.h"
#include "space/views/fingerprint.h"

namespace views {

namespace {

constexpr float max_frame_seconds = 0.25f;

struct Bounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

void take(Bounds& b, bool& any, const quorl::DrawVertex& v) {
    if (!any) {
        b = {v.pos[0], v.pos[1], v.pos[0], v.pos[1]};
        any = true;
        return;
    }
    b.x0 = std::min(b.x0, v.pos[0]);
    b.y0 = std::min(b.y0, v.pos[1]);
    b.x1 = std::max(b.x1, v.pos[0]);
    b.y1 = std::max(b.y1, v.pos[1]);
}

bool range_ok(const quorl::DrawLists& lists, const quorl::Batch& batch) {
    return std::uint64_t{batch.first_index} + batch.index_count <= lists.indices.size();
}

// A batch's clip in whole pixels, when it applies.
std::optional<core::Rect> pixel_clip(const quorl::Batch& batch) {
    if (!(batch.clip[2] > 0 && batch.clip[3] > 0)) return std::nullopt;
    const auto x0 = static_cast<std::int32_t>(std::floor(batch.clip[0]));
    const auto y0 = static_cast<std::int32_t>(std::floor(batch.clip[1]));
    const auto x1 = x0 + static_cast<std::int32_t>(std::ceil(batch.clip[2])) + 1;
    const auto y1 = y0 + static_cast<std::int32_t>(std::ceil(batch.clip[3])) + 1;
    return core::Rect{x0, y0, x1 - x0, y1 - y0};
}

bool overlaps(const core::Rect& a, const core::Rect& b) { return !intersect(a, b).empty(); }

quorl::Colour opaque(std::uint32_t rgb, std::uint8_t a = 255) { return quorl::hex(rgb, a); }

std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t wa, std::uint32_t wb) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((wa * ca + wb * cb) / 255) << shift;
    }
    return out;
}

}  // namespace

std::optional<core::Rect> content_bounds(const quorl::DrawLists& lists) {
    Bounds b;
    bool any = false;
    for (const quorl::Batch& batch : lists.batches) {
        if (!range_ok(lists, batch)) continue;
        for (std::uint32_t i = 0; i < batch.index_count; ++i) {
            const std::uint32_t index = lists.indices[batch.first_index + i];
            if (index < lists.vertices.size()) take(b, any, lists.vertices[index]);
        }
    }
    if (!any) return std::nullopt;
    const float fx0 = std::floor(b.x0), fy0 = std::floor(b.y0);
    return core::Rect{static_cast<std::int32_t>(fx0) - 1, static_cast<std::int32_t>(fy0) - 1,
                     static_cast<std::int32_t>(std::ceil(b.x1) - fx0) + 2,
                     static_cast<std::int32_t>(std::ceil(b.y1) - fy0) + 2};
}

std::optional<core::Rect> frame_damage(Overlay& overlay, const quorl::DrawLists& lists, bool resized) {
    const std::optional<core::Rect> previous_box = overlay.content_box;
    std::optional<core::Rect> box = content_bounds(lists);
    for (const core::Rect& r : overlay.input_regions) join_into(box, r);
    overlay.content_box = box;

    std::vector<DamageItem> items;
    std::unordered_set<std::uint64_t> keys;
    for (const quorl::Batch& batch : lists.batches) {
        if (!range_ok(lists, batch)) continue;
        const std::optional<core::Rect> clip = pixel_clip(batch);
        for (std::uint32_t t = 0; t + 3 <= batch.index_count; t += 3) {
            core::SipHasher h;
            h.write_u64(batch.texture);
            h.write(batch.clip, sizeof batch.clip);
            h.write(batch.param, sizeof batch.param);
            Bounds b;
            bool any = false, whole = true;
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t index = lists.indices[batch.first_index + t + k];
                if (index >= lists.vertices.size()) {
                    whole = false;
                    break;
                }
                const quorl::DrawVertex& v = lists.vertices[index];
                h.write(&v, sizeof v);
                take(b, any, v);
            }
            if (!whole) continue;
            core::Rect r{static_cast<std::int32_t>(std::floor(b.x0)) - 1, static_cast<std::int32_t>(std::floor(b.y0)) - 1,
                        0, 0};
            r.w = static_cast<std::int32_t>(std::ceil(b.x1)) + 1 - r.x;
            r.h = static_cast<std::int32_t>(std::ceil(b.y1)) + 1 - r.y;
            if (clip) r = intersect(r, *clip);
            if (r.w < 1 || r.h < 1) continue;
            const std::uint64_t key = h.finish();
            items.push_back({key, r});
            keys.insert(key);
        }
    }

    std::optional<core::Rect> damage;
    for (const DamageItem& item : items)
        if (!overlay.previous_keys.contains(item.key)) join_into(damage, item.rect);
    for (const DamageItem& item : overlay.previous_items)
        if (!keys.contains(item.key)) join_into(damage, item.rect);
    overlay.previous_items = std::move(items);
    overlay.previous_keys = std::move(keys);

    // A blur shows what lies under it: a change under it redraws all of it.
    if (damage) {
        for (const quorl::Batch& batch : lists.batches) {
            if (!(batch.param[0] > 0)) continue;
            if (auto clip = pixel_clip(batch); clip && overlaps(*clip, *damage)) join_into(damage, *clip);
        }
    }
    if (resized || !previous_box) {
        damage.reset();
        if (previous_box) join_into(damage, *previous_box);
        if (box) join_into(damage, *box);
    }
    return damage;
}

void apply_theme(quorl::Ctx& ctx, const UiColours& c) {
    const auto r = static_cast<float>((c.ui_background >> 16) & 0xFF), g = static_cast<float>((c.ui_background >> 8) & 0xFF),
               b = static_cast<float>(c.ui_background & 0xFF);
    const bool dark = (0.2126f * r + 0.7152f * g + 0.0722f * b) / 255.0f < 0.5f;
    if (dark != ctx.dark) quorl::set_dark(ctx, dark);
    auto set = [&](int index, quorl::Colour colour) {
        ctx.theme.palette[index] = colour;
        ctx.theme_target.palette[index] = colour;
    };
    for (int i : {1, 2, 3}) set(i, opaque(c.ui_background));
    set(4, opaque(c.header_background));
    set(5, opaque(c.ui_foreground));
    set(6, opaque(mix(c.muted, c.ui_foreground, 141, 114)));
    set(7, opaque(c.muted));
    for (int i : {8, 9}) set(i, opaque(c.border));
    set(10, opaque(mix(c.border, c.ui_foreground, 192, 63)));
    for (int i : {11, 12, 19}) set(i, opaque(c.accent));
    set(13, opaque(c.accent, dark ? 56 : 36));
    for (int i : {14, 20}) set(i, opaque(c.on_accent));
    set(15, opaque(c.green));
    set(17, dark ? quorl::rgba(236, 106, 109) : quorl::rgba(201, 55, 59));
    set(28, opaque(c.accent, 200));
}

int load_ui_fonts(quorl::Ctx& ctx) {
    auto bytes = [](std::span<const std::uint8_t> s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    const std::int32_t regular = quorl::add_font(ctx, bytes(render::builtin::jetbrainsmono_regular_ttf()));
    if (regular < 0) return -1;
    const std::int32_t medium = quorl::add_font(ctx, bytes(render::builtin::jetbrainsmono_medium_ttf()));
    if (medium < 0) return -1;
    quorl::set_font_role(ctx, 0, regular);
    quorl::set_font_role(ctx, 1, medium);
    quorl::set_font_role(ctx, 2, medium);
    quorl::set_font_role(ctx, 3, regular);
    return 0;
}

void queue_notice(Overlay& overlay, Notice notice) {
    overlay.notices.push_back(std::move(notice));
    overlay.dirty = true;
}

std::optional<core::Rect> overlay_frame(Overlay& overlay, quorl::Ctx& ctx, const FrameInput& input, Clock::time_point now) {
    // A frame the context asked for by time is due at that time; while one is
    // awaited, frames come at least every quarter second, the most the
    // context's clock steps in one frame, so its clocks keep time.
    if (overlay.next_frame_at && (now >= *overlay.next_frame_at ||
                                  (overlay.last_frame_at && now - *overlay.last_frame_at >= std::chrono::milliseconds(250))))
        overlay.dirty = true;
    const std::uint64_t print = fingerprint(input);
    if (overlay.fingerprint == print && !overlay.dirty && overlay.content_box) return std::nullopt;
    if (overlay.fingerprint != print) {
        overlay.fingerprint = print;
        overlay.dirty = true;
    }
    float dt = 0;
    if (overlay.last_frame_at) dt = std::min(std::chrono::duration<float>(now - *overlay.last_frame_at).count(), max_frame_seconds);
    overlay.last_frame_at = now;
    const bool resized = static_cast<std::uint32_t>(std::max(input.client_width, 0)) != overlay.drawn_width ||
                         static_cast<std::uint32_t>(std::max(input.client_height, 0)) != overlay.drawn_height;
    if (overlay.settings_window_mode) settings_window_frame(overlay, ctx, input, std::max(dt, 0.0f), now);
    else main_build(overlay, ctx, input, std::max(dt, 0.0f), now);
    overlay.drawn_width = static_cast<std::uint32_t>(std::max(input.client_width, 0));
    overlay.drawn_height = static_cast<std::uint32_t>(std::max(input.client_height, 0));
    ++overlay.frames_built;
    return frame_damage(overlay, ctx.draw, resized);
}

void paint_overlay_software(const Overlay& overlay, const quorl::Ctx& ctx, render::SoftwareRenderer& renderer,
                            std::uint32_t* pixels, std::size_t pixel_count, std::int32_t width, std::int32_t height,
                            core::Rect area) {
    if (!overlay.content_box || width <= 0 || height <= 0) return;
    if (static_cast<std::uint32_t>(width) != overlay.drawn_width || static_cast<std::uint32_t>(height) != overlay.drawn_height)
        return;
    if (pixel_count < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
    const core::Rect region = intersect(intersect(*overlay.content_box, area), core::Rect{0, 0, width, height});
    if (region.empty()) return;
    paint_lists_opaque(ctx.draw, ctx.atlas_texture, renderer, pixels, width, height, region);
}

void paint_lists_opaque(const quorl::DrawLists& lists, std::uint64_t atlas_texture, render::SoftwareRenderer& renderer,
                        std::uint32_t* pixels, std::int32_t width, std::int32_t height, core::Rect region) {
    render::RenderTarget target;
    target.buffer = {reinterpret_cast<std::uint8_t*>(pixels), static_cast<std::size_t>(width) * height * 4};
    target.width = width;
    target.height = height;
    target.stride = static_cast<std::int64_t>(width) * 4;
    target.bgra = true;
    target.clip = {region.x, region.y, region.w, region.h};
    renderer.render(lists, atlas_texture, target);
    for (std::int32_t y = region.y; y < region.y + region.h; ++y) {
        std::uint32_t* line = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (std::int32_t x = region.x; x < region.x + region.w; ++x) line[x] &= 0x00FFFFFFu;
    }
}

}  // namespace views
