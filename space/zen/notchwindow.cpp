#include "space/zen/notchwindow.h"

#include <algorithm>
#include <cmath>

#include "plat/popup.h"
#include "plat/present.h"
#include "render/canvas.h"

namespace zen {

std::optional<NotchWindow> open_layered_notch_window(NotchTime now, std::uint64_t seed) {
    auto window = plat::create_popup_window(plat::PopupKind::Notch);
    if (!window) return std::nullopt;
    NotchWindow notch;
    notch.layered = *window;
    notch.state = new_notch_state(now, seed);
    return notch;
}

std::optional<NotchWindow> open_notch_window(NotchTime now, std::uint64_t seed) {
    if (std::unique_ptr<plat::GpuNotch> gpu = plat::open_gpu_notch()) {
        NotchWindow notch;
        notch.gpu = std::move(gpu);
        notch.state = new_notch_state(now, seed);
        return notch;
    }
    return open_layered_notch_window(now, seed);
}

plat::NotchOutline notch_outline(const NotchLayout& l) {
    plat::NotchOutline o;
    o.capsule_left = l.capsule_left;
    o.capsule_width = l.capsule_width;
    o.capsule_height = l.capsule_height;
    o.radius = l.radius;
    o.shoulder = l.shoulder;
    o.card = l.card;
    o.card_left = l.card_left;
    o.card_top = l.card_top;
    o.card_width = l.card_width;
    o.card_height = l.card_height;
    o.card_radius = l.card_radius;
    o.bottom = l.bottom;
    return o;
}

NotchPoint notch_position(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                          std::int32_t width, std::int32_t height, bool bottom_edge) {
    return {(left + right) / 2 - width / 2, bottom_edge ? bottom - height : top};
}

void update_notch(NotchWindow& notch, std::span<const NotchCapsule> capsules, const NotchPreview* preview,
                  plat::WindowHandle main_window, NotchTime now) {
    NotchState& state = notch.state;
    const plat::WorkArea area =
        plat::popup_work_area(state.zen ? std::nullopt : std::optional<plat::WindowHandle>(main_window));
    const float scale = static_cast<float>(std::max<std::uint32_t>(area.dpi, 96)) / 96.0f;
    if (!notch.fonts || notch.fonts->scale != scale) notch.fonts = std::make_unique<NotchFonts>(load_notch_fonts(scale));
    // Other top-most windows (a video's full screen, another program's
    // overlay) can cover the notch in Zen mode: once a second it is put in
    // front again, its halo right below it.
    if (state.zen && !state.tray_menu_open && now - state.last_topmost >= std::chrono::seconds(1)) {
        state.last_topmost = now;
        if (notch.visible) {
            if (notch.halo.window && notch.halo.shown) plat::raise_popup(*notch.halo.window);
            if (notch.gpu) plat::raise_popup(notch.gpu->window());
            else if (notch.layered) plat::raise_popup(*notch.layered);
        }
    }

    advance_notch(state, capsules, preview != nullptr, now);

    NotchLayoutInput in;
    in.capsules = capsules.size();
    in.per_page = state.per_page;
    in.zen = state.zen;
    in.bottom = state.bottom;
    in.scale = scale;
    in.digit_width = notch_digit_width(*notch.fonts, capsule_number_digits(capsules.size()));
    in.work_width = area.rect.w;
    in.work_height = area.rect.h;
    if (preview && state.card_target) in.card = preview->size;
    in.eased_openness = ease_in_out(state.card_openness);
    notch.layout = notch_layout(in);
    const NotchLayout& l = notch.layout;

    const NotchPoint origin = notch_position(area.rect.x, area.rect.y, area.rect.right(), area.rect.bottom(),
                                             l.window_width, l.window_height, l.bottom);
    // The stored pointer keeps naming the same screen point when the window moves.
    if (state.pointer_inside && origin != notch.origin) {
        state.pointer.x -= origin.x - notch.origin.x;
        state.pointer.y -= origin.y - notch.origin.y;
    }
    notch.origin = origin;

    // The halo outlines the notch over a window behind it (Zen mode only).
    if (state.zen) {
        const HaloShape shape{l.capsule_width, l.capsule_height, l.radius, l.shoulder,
                              static_cast<std::int32_t>(std::ceil(scale)), l.bottom};
        update_halo(notch.halo, shape, origin.x + l.capsule_left, origin.y, origin.y + l.window_height);
    } else if (notch.halo.shown) {
        hide_halo(notch.halo);
    }

    std::vector<std::uint32_t> content(static_cast<std::size_t>(l.window_width) * l.window_height, 0);
    render::Canvas canvas = render::canvas_over(content.data(), l.window_width, l.window_height);
    paint_notch(state, canvas, l, capsules, *notch.fonts, preview, now, origin);
    plat::set_notch_hover_clickable(state.hand_cursor);
    const std::vector<std::uint32_t> image = notch_image(l, content);
    const plat::ScreenPoint at{origin.x, origin.y};
    if (notch.gpu) {
        if (notch.gpu->present(image, l.window_width, l.window_height, at, notch_outline(l))) {
            notch.visible = true;
            return;
        }
        // The GPU path failed: the layered window takes over for good, from this frame on.
        notch.gpu->hide();
        notch.gpu.reset();
        notch.visible = false;
        state.pointer_inside = false;
        state.dirty = true;
    }
    if (!notch.layered) notch.layered = plat::create_popup_window(plat::PopupKind::Notch);
    if (!notch.layered) return;
    // A layered popup stays hidden until it is shown: a frame presented to a
    // window that is not on screen (its first, the first after a hide or
    // after the GPU path gave up) shows it.
    if (plat::present_layered(*notch.layered, image, l.window_width, l.window_height, at)) {
        if (!plat::popup_shown(*notch.layered)) plat::show_popup(*notch.layered);
        notch.visible = true;
    }
}

NotchTime notch_window_next_wake(const NotchWindow& notch) {
    return notch_next_wake(notch.state, std::abs(notch.halo.target - notch.halo.opacity));
}

void hide_notch(NotchWindow& notch) {
    // Before the windows go, while the pointer may still be over the notch:
    // the hand it showed turns back into the arrow.
    plat::set_notch_hover_clickable(false);
    if (notch.gpu) notch.gpu->hide();
    if (notch.layered) plat::hide_popup(*notch.layered);
    hide_halo(notch.halo);
    notch.visible = false;
    NotchState& state = notch.state;
    state.hand_cursor = false;
    state.pointer_inside = false;
    state.hovered.reset();
    state.card_open.reset();
    state.card_target.reset();
    state.card_openness = 0;
    state.gesture.running = false;
    state.pending_card_close.reset();
    state.dirty = true;
}

}  // namespace zen
