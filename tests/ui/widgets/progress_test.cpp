// Progress bars, skeletons and spinners: what the bar paints for small,
// full and over-full values, the percentage, indeterminate bars, separate
// animation of unlabelled bars and static skeletons without motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/progress.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

// Rounded boxes drawn in a colour: (centre x offset from left, width).
std::vector<Rect> boxes_in(const Ctx& ctx, Colour colour) {
    std::vector<Rect> out;
    const auto& v = ctx.draw.vertices;
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        if (v[i].colour == colour && v[i].params[1] == float(DrawKind::RoundedBox)) {
            float cx = (v[i].pos[0] + v[i + 2].pos[0]) / 2, cy = (v[i].pos[1] + v[i + 2].pos[1]) / 2;
            out.push_back({cx - v[i].half[0], cy - v[i].half[1], 2 * v[i].half[0], 2 * v[i].half[1]});
        }
    return out;
}

TEST(Progress, fill_width_by_value) {
    struct Case {
        float value;
        int fills;
        float width; // of a 200-unit bar
    } cases[] = {{0, 0, 0}, {0.01f, 1, 6}, {0.5f, 1, 100}, {1, 1, 200}, {1.5f, 1, 200}, {-1, 0, 0}};
    for (const Case& c : cases) {
        std::int32_t bar = -1;
        ProgressOptions o;
        o.width = 200;
        o.width_kind = 2;
        WidgetScreen s([&](Ctx& ctx) { bar = progress_bar(ctx, c.value, o); });
        s.frame();
        const Node& n = s.ctx.nodes[bar];
        EXPECT_FLOAT_EQ(n.w, 200);
        EXPECT_FLOAT_EQ(n.h, 6);
        const auto& p = s.ctx.theme.palette;
        ASSERT_EQ(boxes_in(s.ctx, p[kTrack]).size(), 1u);
        std::vector<Rect> fills = boxes_in(s.ctx, p[kSolid]);
        ASSERT_EQ(int(fills.size()), c.fills) << c.value;
        if (c.fills) {
            EXPECT_NEAR(fills[0].width, c.width, 0.01f) << c.value;
            EXPECT_NEAR(fills[0].x, n.x, 0.01f);
        }
    }
}

TEST(Progress, percentage_and_label_above_the_bar) {
    struct Case {
        float value;
        bool indeterminate;
        const char* percent; // nullptr: none shown
    } cases[] = {{0.5f, false, "50%"}, {1.5f, false, "150%"}, {0.333f, false, "33%"}, {0.5f, true, nullptr}};
    for (const Case& c : cases) {
        ProgressOptions o;
        o.label = "Upload##files";
        o.show_percent = true;
        o.indeterminate = c.indeterminate;
        std::int32_t bar = -1;
        WidgetScreen s([&](Ctx& ctx) { bar = progress_bar(ctx, c.value, o); });
        s.frame();
        const Node* label = s.text_node("Upload");
        ASSERT_NE(label, nullptr);
        const Node& n = s.ctx.nodes[bar];
        EXPECT_GE(n.y, label->y + label->h + 8 - 0.01f);
        if (c.percent) {
            const Node* percent = s.text_node(c.percent);
            ASSERT_NE(percent, nullptr) << c.percent;
            EXPECT_FLOAT_EQ(percent->x + percent->w, n.x + n.w); // right-aligned over the bar
        } else {
            EXPECT_EQ(s.text_nodes(), 1u);
        }
    }
    EXPECT_EQ(percent_text(0.999f), "100%");
}

TEST(Progress, indeterminate_segment_slides_and_keeps_frames_coming) {
    ProgressOptions o;
    o.indeterminate = true;
    o.width = 200;
    o.width_kind = 2;
    WidgetScreen s([&](Ctx& ctx) { progress_bar(ctx, 0, o); });
    s.frame();
    EXPECT_TRUE(s.ctx.repaint_requested);
    std::vector<Rect> first = boxes_in(s.ctx, s.ctx.theme.palette[kSolid]);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0].width, 70);
    s.frame(0.3f);
    std::vector<Rect> later = boxes_in(s.ctx, s.ctx.theme.palette[kSolid]);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_GT(later[0].x, first[0].x);
}

TEST(Progress, unlabelled_bars_animate_apart_and_glide_to_new_values) {
    float a = 0.2f, b = 0.8f;
    std::int32_t bar_a = -1, bar_b = -1;
    WidgetScreen s([&](Ctx& ctx) {
        bar_a = progress_bar(ctx, a);
        bar_b = progress_bar(ctx, b);
    });
    s.frames(2);
    const auto& p = s.ctx.theme.palette;
    std::vector<Rect> fills = boxes_in(s.ctx, p[kSolid]);
    ASSERT_EQ(fills.size(), 2u);
    float width = s.ctx.nodes[bar_a].w;
    EXPECT_NEAR(fills[0].width, 0.2f * width, 0.01f); // a new bar shows its value at once
    EXPECT_NEAR(fills[1].width, 0.8f * width, 0.01f);
    a = 1;
    s.frame();
    fills = boxes_in(s.ctx, p[kSolid]);
    EXPECT_GT(fills[0].width, 0.2f * width);
    EXPECT_LT(fills[0].width, width);
    EXPECT_NEAR(fills[1].width, 0.8f * width, 0.01f);
    s.frames(60);
    fills = boxes_in(s.ctx, p[kSolid]);
    EXPECT_NEAR(fills[0].width, width, 0.01f);
}

TEST(Skeleton, shimmers_with_motion_and_is_static_without) {
    for (float motion : {1.0f, 0.0f}) {
        std::int32_t node = -1;
        WidgetScreen s([&](Ctx& ctx) { node = skeleton(ctx, 0, 0, 0); });
        s.ctx.theme.motion_scale = motion;
        s.frame();
        const Node& n = s.ctx.nodes[node];
        EXPECT_FLOAT_EQ(n.w, 380);
        EXPECT_FLOAT_EQ(n.h, 14);
        EXPECT_FLOAT_EQ(n.radii[0], 7);
        std::size_t flat = 0;
        for (const DrawVertex& v : s.ctx.draw.vertices) flat += v.params[1] == float(DrawKind::Flat);
        EXPECT_EQ(s.ctx.repaint_requested, motion > 0);
        EXPECT_EQ(flat > 0, motion > 0);
    }
    std::int32_t fixed_node = -1;
    WidgetScreen s([&](Ctx& ctx) { fixed_node = skeleton(ctx, 120, 2, 40); });
    s.frame();
    EXPECT_FLOAT_EQ(s.ctx.nodes[fixed_node].w, 120);
    EXPECT_FLOAT_EQ(s.ctx.nodes[fixed_node].radii[0], 8);
}

TEST(Spinner, busy_spinner_is_a_square_that_asks_for_frames) {
    std::int32_t node = -1;
    WidgetScreen s([&](Ctx& ctx) { node = busy_spinner(ctx); });
    s.frame();
    EXPECT_FLOAT_EQ(s.ctx.nodes[node].w, 20);
    EXPECT_FLOAT_EQ(s.ctx.nodes[node].h, 20);
    EXPECT_TRUE(s.ctx.repaint_requested);
    EXPECT_FALSE(s.ctx.draw.vertices.empty());
}

} // namespace
} // namespace quorl
