#pragma once
// A main window's overlay driven frame by frame at 60 frames a second, with
// the pointer and keys of a test.

#include <optional>
#include <string_view>

#include "space/views/input.h"
#include "space/views/overlay.h"
#include "ui/quorl.h"

namespace views::test {

struct Screen {
    quorl::Ctx ctx;
    Overlay overlay;
    FrameInput input;
    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
    std::optional<core::Rect> damage;

    Screen() {
        input.client_width = 1280;
        input.client_height = 800;
        input.scale = 1;
        input.colours.ui_background = 0x1b1b1f;
        input.colours.header_background = 0x141417;
        input.colours.ui_foreground = 0xe6e6e6;
        input.colours.border = 0x333338;
        input.colours.accent = 0x4f8cff;
        input.colours.on_accent = 0xffffff;
        input.colours.muted = 0x8a8a90;
        input.colours.green = 0x3fb950;
    }

    // One turn of the frame driver; the damage when a frame was built.
    std::optional<core::Rect> frame() {
        now += std::chrono::microseconds(16'667);
        damage = overlay_frame(overlay, ctx, input, now);
        return damage;
    }
    // Frames until the overlay is at rest (at most 10 s of them); the
    // joined damage of those frames.
    std::optional<core::Rect> settle() {
        std::optional<core::Rect> all;
        for (int i = 0; i < 600; ++i) {
            if (auto d = frame()) join_into(all, *d);
            if (!overlay.dirty && !overlay.next_frame_at) break;
            if (overlay.next_frame_at && !overlay.dirty) now = std::max(now, *overlay.next_frame_at - std::chrono::microseconds(16'667));
        }
        return all;
    }
    std::vector<OverlayAction> take_actions() { return std::exchange(overlay.actions, {}); }

    void move(float x, float y) { overlay_pointer_move(overlay, ctx, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), input.scale); }
    void press(float x, float y) { overlay_mouse_button(overlay, ctx, 0, true, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), input.scale); }
    void release(float x, float y) { overlay_mouse_button(overlay, ctx, 0, false, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), input.scale); }
    void click(float x, float y) {
        move(x, y);
        frame();
        press(x, y);
        frame();
        release(x, y);
        frame();
    }
    // The centre of a widget of the last frame, in window pixels.
    std::pair<float, float> centre(std::uint32_t id) const {
        const quorl::Rect r = quorl::rect_of(ctx, id);
        return {(r.x + r.width / 2) * input.scale, (r.y + r.height / 2) * input.scale};
    }
    bool shows(std::string_view text) const {
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                return true;
        return false;
    }
    // The centre of the first text node showing `text`, in window pixels.
    std::optional<std::pair<float, float>> where(std::string_view text) const {
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                return std::pair{(n.x + n.w / 2) * input.scale, (n.y + n.h / 2) * input.scale};
        return std::nullopt;
    }
    // The same for the last one drawn (the space view draws after the title bar).
    std::optional<std::pair<float, float>> where_last(std::string_view text) const {
        std::optional<std::pair<float, float>> at;
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                at = std::pair{(n.x + n.w / 2) * input.scale, (n.y + n.h / 2) * input.scale};
        return at;
    }
    void key(KeyInput k, bool ctrl = false) { overlay_key(overlay, ctx, KeyEvent{std::move(k), false, ctrl, false}); }
};

template <class T>
const T* find_action(const std::vector<OverlayAction>& actions) {
    for (const OverlayAction& a : actions)
        if (const T* t = std::get_if<T>(&a)) return t;
    return nullptr;
}

// The first action of a kind among those the screen's overlay holds, taken
// out with all the others.
template <class T>
std::optional<T> take_action(Screen& s) {
    for (const OverlayAction& a : s.take_actions())
        if (const T* t = std::get_if<T>(&a)) return *t;
    return std::nullopt;
}

}  // namespace views::test
