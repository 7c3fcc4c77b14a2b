// A headless window whose view sits in a padded page column: runs frames
// around the view, moves the pointer, clicks, presses keys and finds text.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "ui/quorl.h"

namespace quorl::testing {

struct PageScreen {
    static constexpr float kDt = 1.0f / 60;

    Ctx ctx;
    std::function<void(Ctx&)> build;

    explicit PageScreen(int width = 600, int height = 400) {
        ctx.window_width = width;
        ctx.window_height = height;
    }
    void frame() {
        begin_frame(ctx, kDt);
        Style page;
        page.padding = 10;
        page.gap = 8;
        page.width = fill();
        page.height = fill();
        column(ctx, page);
        build(ctx);
        end_container(ctx);
        end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Moves the pointer; the next frame sees it.
    void move(float x, float y) { mouse_move(ctx, std::int32_t(x), std::int32_t(y), 1); }
    // Press and release at a point, one frame each after a frame to hover.
    void click(float x, float y) {
        auto px = std::int32_t(x), py = std::int32_t(y);
        mouse_move(ctx, px, py, 1);
        frame();
        mouse_button(ctx, 0, true, px, py, 1);
        frame();
        mouse_button(ctx, 0, false, px, py, 1);
        frame();
    }
    void click(Rect r) { click(r.x + r.width / 2, r.y + r.height / 2); }
    void key(Key k) {
        key_press(ctx, k, 0);
        frame();
    }
};

inline const Node* find_text(const Ctx& ctx, std::string_view t) {
    for (const Node& n : ctx.nodes)
        if ((n.flags & kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == t)
            return &n;
    return nullptr;
}

}  // namespace quorl::testing
