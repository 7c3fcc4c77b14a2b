#pragma once
// A bare frame context for one view at a time: each frame runs the view's
// calls between begin_frame and end_frame, and the pointer clicks texts the
// last frame drew.

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "space/views/overlay.h"
#include "ui/quorl.h"

namespace views::test {

struct Frames {
    quorl::Ctx ctx;
    std::function<void()> view;

    Frames() {
        ctx.window_width = 1000;
        ctx.window_height = 800;
        ctx.ui_scale = 1;
        load_ui_fonts(ctx);
    }
    void frame() {
        quorl::begin_frame(ctx, 1.0f / 60);
        if (view) view();
        quorl::end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    std::optional<std::pair<float, float>> where(std::string_view text) const {
        std::optional<std::pair<float, float>> at;
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                at = std::pair{n.x + n.w / 2, n.y + n.h / 2};
        return at;
    }
    bool shows(std::string_view text) const { return where(text).has_value(); }
    void click_at(float x, float y) {
        quorl::mouse_move(ctx, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1);
        frame();
        quorl::mouse_button(ctx, 0, true, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1);
        frame();
        quorl::mouse_button(ctx, 0, false, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1);
        frame();
    }
    bool click(std::string_view text) {
        auto at = where(text);
        if (!at) return false;
        click_at(at->first, at->second);
        return true;
    }
};

}  // namespace views::test
