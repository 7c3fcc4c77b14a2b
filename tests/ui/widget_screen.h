// A headless window for widget tests: runs one frame around a view, moves
// the pointer, presses and releases, and finds text nodes and paint output.
#pragma once

#include <functional>
#include <string_view>

#include "ui/quorl.h"

namespace quorl::testing {

constexpr float kFrameDt = 1.0f / 60;

struct WidgetScreen {
    Ctx ctx;
    std::function<void(Ctx&)> view;

    explicit WidgetScreen(std::function<void(Ctx&)> v, CtxConfig config = {}) : ctx(config), view(std::move(v)) {
        ctx.window_width = 400;
        ctx.window_height = 300;
    }

    void frame(float dt = kFrameDt) {
        begin_frame(ctx, dt);
        Style page;
        page.padding = 10;
        page.width = fill();
        page.height = fill();
        column(ctx, page);
        view(ctx);
        end_container(ctx);
        end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void move(float x, float y) {
        mouse_move(ctx, std::int32_t(x), std::int32_t(y), 1);
        frame();
    }
    // Press and release at a point, one frame each.
    void click(float x, float y) {
        mouse_move(ctx, std::int32_t(x), std::int32_t(y), 1);
        frame();
        mouse_button(ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
        frame();
        mouse_button(ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
        frame();
    }
    void click_centre(Rect r) { click(r.x + r.width / 2, r.y + r.height / 2); }

    const Node* text_node(std::string_view t) const {
        for (const Node& n : ctx.nodes)
            if ((n.flags & kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == t)
                return &n;
        return nullptr;
    }
    std::size_t text_nodes() const {
        std::size_t count = 0;
        for (const Node& n : ctx.nodes) count += (n.flags & kTextNode) ? 1 : 0;
        return count;
    }
};

inline Rect rect(const Node& n) { return {n.x, n.y, n.w, n.h}; }

} // namespace quorl::testing
