// The toast stack drawn by the frame end: stacking, expanding under the
// pointer, timers, swipes and the card buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/quorl.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/toasts.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr std::uint32_t kStack = kToastQueueKey;

struct Desk {
    Ctx ctx;
    Desk() {
        ctx.window_width = 800;
        ctx.window_height = 600;
        ctx.theme.motion_scale = 0;
    }
    void frame(float dt = kDt) {
        begin_frame(ctx, dt);
        end_frame(ctx);
    }
    const Node* stack() const {
        for (const Node& n : ctx.nodes)
            if ((n.flags & kLayerRoot) && n.layer_id == kStack) return &n;
        return nullptr;
    }
    // Card nodes in queue order.
    std::vector<const Node*> cards() const {
        std::vector<const Node*> out;
        const Node* s = stack();
        if (!s) return out;
        for (std::int32_t c = s->first_absolute; c >= 0; c = ctx.nodes[c].next_sibling) out.push_back(&ctx.nodes[c]);
        return out;
    }
    ToastQueue& queue() { return toast_queue(ctx); }
    void move_to(float x, float y) { mouse_move(ctx, std::int32_t(x), std::int32_t(y), 1); }
};

TEST(ToastStack, one_card_fills_the_layer_and_three_peek_collapsed) {
    Desk d;
    push_toast(d.ctx, "Saved");
    d.frame();
    d.frame();
    const Node* s = d.stack();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(d.cards().size(), 1u);
    float h = d.cards()[0]->h;
    EXPECT_FLOAT_EQ(s->h, h);
    EXPECT_FLOAT_EQ(d.cards()[0]->y, s->y);
    EXPECT_FLOAT_EQ(s->x + s->w, 800 - 16);
    EXPECT_FLOAT_EQ(s->y + s->h, 600 - 16);

    push_toast(d.ctx, "Saved");
    push_toast(d.ctx, "Saved");
    d.frame();
    d.frame();
    s = d.stack();
    auto cards = d.cards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_FLOAT_EQ(s->h, h + 20);
    EXPECT_FLOAT_EQ(cards[2]->y, s->y + 20); // the newest in front
    EXPECT_FLOAT_EQ(cards[1]->y, s->y + 10);
    EXPECT_FLOAT_EQ(cards[0]->y, s->y);
    EXPECT_FLOAT_EQ(cards[2]->scale, 1.0f);
    EXPECT_FLOAT_EQ(cards[1]->scale, 0.95f);
    EXPECT_FLOAT_EQ(cards[0]->scale, 0.90f);
}

TEST(ToastStack, hovering_expands_and_stops_the_clock) {
    Desk d;
    for (int i = 0; i < 3; ++i) push_toast(d.ctx, "Note");
    d.frame();
    d.frame();
    const Node* s = d.stack();
    float h = d.cards()[0]->h;
    d.move_to(s->x + s->w / 2, s->y + s->h - 5);
    d.frame();
    d.frame();
    s = d.stack();
    EXPECT_FLOAT_EQ(s->h, 3 * h + 2 * 8);
    for (int i = 0; i < 400; ++i) d.frame(0.02f); // 8 s under the pointer
    EXPECT_EQ(d.queue().toasts.size(), 3u);
    EXPECT_FALSE(d.queue().toasts[0].dismissed);

    d.move_to(10, 10);
    for (int i = 0; i < 210; ++i) d.frame(0.02f); // 4.2 s away from it
    EXPECT_TRUE(d.queue().toasts.empty());
    EXPECT_EQ(d.stack(), nullptr);
}

TEST(ToastStack, times_out_and_wakes_the_window_in_time) {
    Desk d;
    ToastOptions o;
    o.duration = 4;
    push_toast(d.ctx, "Done", o);
    float elapsed = 0;
    while (elapsed < 3.9f) {
        d.frame(0.1f);
        elapsed += 0.1f;
        ASSERT_FALSE(d.queue().toasts.empty());
        EXPECT_LE(d.ctx.repaint_delay, 4 - d.queue().toasts[0].elapsed + 0.0101f);
    }
    d.frame(0.1f);
    d.frame(0.1f);
    EXPECT_TRUE(d.queue().toasts.empty());
}

TEST(ToastStack, a_swipe_flies_out_past_a_third_and_springs_back_below) {
    struct Case {
        float fraction;
        bool gone;
    };
    const Case cases[] = {{0.36f, true}, {0.3f, false}};
    for (const Case& c : cases) {
        Desk d;
        push_toast(d.ctx, "Swipe me");
        d.frame();
        d.frame();
        const Node* card = d.cards()[0];
        float x = card->x + 40, y = card->y + card->h / 2, w = card->w;
        d.move_to(x, y);
        d.frame();
        mouse_button(d.ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
        d.frame(0.5f);
        // Slow steps, so the release speed stays below a flick.
        for (int i = 1; i <= 10; ++i) {
            d.move_to(x + c.fraction * w * float(i) / 10, y);
            d.frame(0.5f);
        }
        mouse_button(d.ctx, 0, false, std::int32_t(x + c.fraction * w), std::int32_t(y), 1);
        d.frame(0.5f);
        EXPECT_EQ(d.queue().toasts.empty() || d.queue().toasts[0].dismissed, c.gone) << c.fraction;
        if (!c.gone) {
            EXPECT_FLOAT_EQ(d.queue().toasts[0].offset, 0);
        }
    }

    // To the left the card meets growing resistance.
    Desk d;
    push_toast(d.ctx, "Swipe me");
    d.frame();
    d.frame();
    const Node* card = d.cards()[0];
    float x = card->x + card->w - 40, y = card->y + card->h / 2, w = card->w;
    d.move_to(x, y);
    d.frame();
    mouse_button(d.ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
    d.frame();
    d.move_to(x - 700, y);
    d.frame();
    float offset = d.queue().toasts[0].offset;
    EXPECT_LT(offset, 0);
    EXPECT_GT(offset, -0.35f * w);
}

TEST(ToastStack, action_and_close_buttons) {
    Desk d;
    ToastOptions o;
    o.has_action = true;
    o.action_label = "Undo";
    std::uint32_t acted = push_toast(d.ctx, "Deleted", o);
    d.frame();
    d.frame();
    // The action button is the card's first button: the first clickable
    // node after the card.
    const Node* card = d.cards()[0];
    const Node* action = nullptr;
    for (const Node& n : d.ctx.nodes)
        if (&n > card && (n.flags & kClick) && !action) action = &n;
    ASSERT_NE(action, nullptr);
    float x = action->x + action->w / 2, y = action->y + action->h / 2;
    d.move_to(x, y);
    d.frame();
    mouse_button(d.ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
    d.frame();
    mouse_button(d.ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
    d.frame();
    Toast* t = find_toast(d.queue(), acted);
    ASSERT_NE(t, nullptr) << "an acted-on toast stays until it has faded";
    EXPECT_TRUE(t->action_clicked);
    EXPECT_TRUE(t->dismissed);
}


TEST(ToastStack, keeps_clear_of_an_open_sheet) {
    struct Case {
        const char* what;
        float window_width, sheet_width;
        bool beside;  // else at the top, clear of the sheet's foot
    };
    const Case cases[] = {
        {"room on the right", 1280, 680, true},
        {"no room beside it", 800, 680, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        d.ctx.window_width = c.window_width;
        d.ctx.window_height = 800;
        bool open = true;
        auto frame = [&] {
            begin_frame(d.ctx, kDt);
            SheetOptions options;
            options.width = c.sheet_width;
            if (sheet(d.ctx, "Review", open, options)) {
                // A tall sheet: its buttons sit low, where toasts go.
                Style body;
                body.height = fixed(700);
                column(d.ctx, body);
                end_container(d.ctx);
                end_sheet(d.ctx);
            }
            end_frame(d.ctx);
        };
        push_toast(d.ctx, "Needs review");
        for (int i = 0; i < 4; ++i) frame();
        const Node* s = d.stack();
        ASSERT_NE(s, nullptr);
        const Rect panel = rect_of(d.ctx, (id_from_label(d.ctx, "Review") ^ kSheetKey) ^ kSheetPanelKey);
        ASSERT_GT(panel.width, 0);
        const bool overlaps = s->x < panel.x + panel.width && panel.x < s->x + s->w && s->y < panel.y + panel.height &&
                              panel.y < s->y + s->h;
        if (c.beside) {
            EXPECT_FALSE(overlaps) << "stack " << s->x << "+" << s->w << ", panel " << panel.x << "+" << panel.width;
            EXPECT_FLOAT_EQ(s->y + s->h, 800 - 16);
        } else {
            EXPECT_FLOAT_EQ(s->y, 16);
            EXPECT_LT(s->y + s->h, panel.y + panel.height / 2) << "the buttons at the sheet's foot stay clear";
        }
        // Closed, the sheet gives the corner back.
        open = false;
        for (int i = 0; i < 4; ++i) frame();
        ASSERT_NE(d.stack(), nullptr);
        EXPECT_FLOAT_EQ(d.stack()->y + d.stack()->h, 800 - 16);
    }
}

} // namespace
} // namespace quorl
